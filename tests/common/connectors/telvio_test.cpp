// The Telvio client: its signed queries, encodings, upload body and replies,
// against a loopback HTTP server that records each request as it came; the
// error log; the statistics report over SOAP with its support e-mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/connectors/telvio.h"
#include "common/connectors/telviotables.h"
#include "common/data/globals.h"
#include "platform/net/http.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "tests/support/httpserver.h"
#include "tests/support/smtpserver.h"

namespace {

using plat::text::cp;
using xbase::Value;

// Opened in binary so CR LF pairs reach the comparisons as written. A missing or unreadable file
// gives an empty string, not an error.
std::string lire(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test its own temporary dossier, data and program folders, open tables and a fresh
// client, so a flag such as pbPaperDisabled set in one test does not reach the next.
class Telvio : public ::testing::Test {
  protected:
    // The globals are copied before anything changes them, so TearDown can put them back whole.
    // Work areas are closed first because aliases left open by an earlier test would clash with
    // the ones opened here.
    void SetUp() override {
        saved = zd::globals();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zd-telvio-XXXXXX";
        dir = mkdtemp(tmpl);
        xbase::workAreas().closeAll();
        auto& g = zd::globals();
        g.gvekdossier = (dir / "dossier").string() + "/";
        g.gvekdata = (dir / "data").string() + "/";
        g.gvekprg = (dir / "prg").string() + "/";
        g.gsys2023 = dir.string();
        std::filesystem::create_directories(dir / "dossier");
        std::filesystem::create_directories(dir / "data" / "D01");
        std::filesystem::create_directories(dir / "prg");
        // Pins the clock, the random number, the random text and the log's date. The golden values
        // below follow from these: timestamp 1700000000, nonce 50ABC1234 (0.5 shows as 50, then
        // the text), and log lines opening with 02/01/2025 10:11:12.
        zd::setTelvioAleas({[] { return int64_t(1700000000); }, [] { return 0.5; },
                            [] { return std::string("ABC1234"); },
                            [] { return std::string("02/01/2025 10:11:12"); }});
        // These two calls leave the order and recipient tables open under the aliases
        // FicCmdeTelvio and FicDestMaileva, which the tests and the client then reach by name.
        zd::creerFicCmdeTelvio((dir / "ficcmde").string(), false);
        zd::creerFicDestMaileva((dir / "ficdest").string(), false, false);
        batiments();
        // A placeholder address for tests that only build queries. Tests that send requests
        // replace pURL with the loopback server's address.
        client.pURL = "http://127.0.0.1:1";
        client.pCleAppli = "appkey";
        // With PLAINTEXT the signature is just the two secrets joined by an ampersand, so the
        // expected queries can spell it out without computing a hash.
        client.pSignature = "PLAINTEXT";
        client.pOAuth = "1.0";
        client.pAccesToken = "tok123";
        client.pCleSecrete = "consumer-secret";
        client.pAccesSecret = "token-secret";
    }
    // Tables are closed before their folder is deleted. The fixed clock and random values are
    // cleared too, since they are set process-wide and would otherwise carry over to later tests.
    void TearDown() override {
        xbase::workAreas().closeAll();
        zd::setTelvioAleas({});
        zd::globals() = saved;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Creates the building table that orders refer to through AT_IMM. The three rows cover a full
    // French address, a foreign country with an accented city, and a country written " fr " with
    // stray blanks and no address.
    void batiments() {
        using T = xbase::Type;
        const std::string stem = (dir / "hkimm").string();
        xbase::Table::create(stem + ".dbf",
                             {{"NUM", T::Character, 6, 0},     {"IM_NOM", T::Character, 40, 0},
                              {"IM_ADR1", T::Character, 38, 0}, {"IM_ADR2", T::Character, 38, 0},
                              {"IM_CP", T::Character, 5, 0},    {"IM_VIL", T::Character, 38, 0},
                              {"IM_PAYS", T::Character, 30, 0}});
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.alias = "hkimm";
        o.exclusive = true;
        xbase::workAreas().use(stem, o);
        xbase::Cursor& c = xbase::workAreas().cursor("hkimm");
        // Values must come in column order, each padded to its column's width. IM_ADR2 is blank in
        // every row. The parameter is cp_ because cp is the code page 1252 conversion used just
        // below.
        const auto row = [&](const char* num, std::string nom, std::string adr1, const char* cp_,
                             std::string vil, std::string pays) {
            c.appendRecord({Value::text(xbase::padRight(num, 6)), Value::text(xbase::padRight(nom, 40)),
                            Value::text(xbase::padRight(adr1, 38)), Value::text(std::string(38, ' ')),
                            Value::text(xbase::padRight(cp_, 5)), Value::text(xbase::padRight(vil, 38)),
                            Value::text(xbase::padRight(pays, 30))});
        };
        row("000123", cp("Résidence Les Pins"), cp("12 rue de l'Église"), "69001", "Lyon", "France");
        row("000200", "Les Tilleuls", "", "", cp("Liège"), "Belgique");
        row("000300", "Le Parc", "", "", "", " fr ");
        // Indexed on NUM once the three rows are in, which gives the table an order by building
        // number.
        xbase::indexOn({"NUM", "NUM", "", false, false}, "hkimm");
    }

    // One order in FicCmdeTelvio, made current; fields given override the
    // worked example's.
    void commande(const std::map<std::string, Value>& autres = {}) {
        // appendBlank leaves the new record current, and minitparam takes no order argument: it
        // reads whichever record is current. Call this before building a query.
        xbase::Cursor& c = xbase::workAreas().cursor("FicCmdeTelvio");
        c.appendBlank();
        // Fixed-width texts keep their padding, as in "JD    ", so the golden query also shows
        // that trailing blanks are trimmed. AT_COMPTE is filled in but appears nowhere in that
        // query.
        const std::map<std::string, Value> base = {
            {"AT_NOCMDE", Value::number(1, 15, 0)},
            {"AT_TYPCMDE", Value::text("3")},
            {"AT_TYPENV", Value::text("1")},
            {"AT_DLA", Value::dateYmd(2025, 3, 31)},
            {"AT_PAPIER", Value::text("1")},
            {"AT_TIMBRE", Value::text("2")},
            {"AT_INITM", Value::text("JD    ")},
            {"AT_EMAILM", Value::text(cp("jérôme@agence.fr"))},
            {"AT_NBP", Value::number(0, 3, 0)},
            {"AT_IMM", Value::text("000123")},
            {"AT_CMT", Value::text("Appel T2", true)},
            {"AT_COMPTE", Value::text(xbase::padRight("Compte A", 100))},
        };
        // A base value is written only when the caller gives none for that field. The second loop
        // also writes fields that base lacks, such as AT_NOMGAR.
        for (const auto& [k, v] : base)
            if (!autres.count(k)) c.put(k, v);
        for (const auto& [k, v] : autres) c.put(k, v);
    }

    // The query's parameters by name.
    static std::map<std::string, std::string> parametres(const std::string& query) {
        // Expects the leading ampersand that minitparam puts before every parameter. For
        // "&a=1&b=2", p is 0 and amp 4, giving "a=1"; then p is 4 and no further ampersand is
        // found, giving "b=2" and ending the loop. Values stay percent-encoded, and a repeated
        // name keeps its last value.
        std::map<std::string, std::string> out;
        size_t p = 0;
        while (p < query.size()) {
            const size_t amp = query.find('&', p + 1);
            const std::string piece = query.substr(p + 1, amp == std::string::npos ? std::string::npos : amp - p - 1);
            // Splits at the first equals sign only, so one inside a value would survive.
            const size_t eq = piece.find('=');
            out[piece.substr(0, eq)] = piece.substr(eq + 1);
            if (amp == std::string::npos) break;
            p = amp;
        }
        return out;
    }

    // State of the process-wide globals before the test, restored in TearDown.
    zd::Globals saved;
    std::filesystem::path dir;
    zd::http client;
};

}  // namespace

TEST_F(Telvio, TheWorkedOrderGivesItsGoldenQuery) {
    commande();
    EXPECT_EQ(client.minitparam("CreateCmd"),
              "&building_address_1=R%C3%A9sidence%20Les%20Pins"
              "&building_address_2=12%20rue%20de%20l%27%C3%89glise"
              "&building_city=Lyon"
              "&building_number=000123"
              "&building_zip_code=69001"
              "&delivery_type=all-post"
              "&dla=2025-03-31T00%3A00%3A00"
              "&manager_email=j%C3%A9r%C3%B4me@agence.fr"
              "&manager_initials=JD"
              "&nbr_pages=0"
              "&notes=Appel%20T2"
              "&oauth_consumer_key=appkey"
              "&oauth_nonce=50ABC1234"
              "&oauth_signature_method=PLAINTEXT"
              "&oauth_timestamp=1700000000"
              "&oauth_token=tok123"
              "&oauth_version=1.0"
              "&paper=white_paper"
              "&send_type=funds-call"
              "&stamp=eco_mail_stamp"
              "&oauth_signature=consumer-secret%26token-secret");
    // Other actions carry no order fields, even with an order current. ForwardCmd adds only
    // status, which sorts after oauth_version.
    EXPECT_EQ(client.minitparam("ForwardCmd"),
              "&oauth_consumer_key=appkey&oauth_nonce=50ABC1234&oauth_signature_method=PLAINTEXT"
              "&oauth_timestamp=1700000000&oauth_token=tok123&oauth_version=1.0&status=Forwarded"
              "&oauth_signature=consumer-secret%26token-secret");
    // Without an access token, oauth_token is still sent with an empty value, and the signature
    // keeps its separator: "consumer-secret" followed by %26. Using at() rather than count() makes
    // a missing parameter fail here.
    client.pAccesToken.clear();
    client.pAccesSecret.clear();
    const auto p = parametres(client.minitparam("StateCmd"));
    EXPECT_EQ(p.at("oauth_token"), "");
    EXPECT_EQ(p.at("oauth_signature"), "consumer-secret%26");
}

TEST_F(Telvio, WhatAnOrderSendsAndWhen) {
    // Each case overrides some order fields and lists only the parameters it cares about. Times
    // are in milliseconds since midnight: (14 * 3600 + 5 * 60) * 1000 is 50,700,000, or 14:05:00.
    // Janitor dates go out as day/month/year, event_date in ISO form. The @ of a janitor name is
    // encoded as %40, unlike the one in manager_email.
    struct Case {
        const char* what;
        std::map<std::string, Value> fields;
        std::map<std::string, std::string> sent;  // "" value: must be absent
    } cases[] = {
        {"blank optional fields send nothing",
         {{"AT_INITM", Value::text("      ")}, {"AT_CMT", Value::text("   ", true)}, {"AT_IMM", Value::text("      ")}},
         {{"manager_initials", ""}, {"notes", ""}, {"building_number", ""}, {"building_city", ""}, {"nbr_pages", "0"}}},
        {"a Belgian building sends its country",
         {{"AT_IMM", Value::text("000200")}},
         {{"building_country", "Belgique"}, {"building_city", "Li%C3%A8ge"}, {"building_address_2", ""}}},
        {"France in any case is no country", {{"AT_IMM", Value::text("000300")}}, {{"building_country", ""}}},
        {"an unknown building sends its number alone",
         {{"AT_IMM", Value::text("999999")}},
         {{"building_number", "999999"}, {"building_address_1", ""}}},
        {"janitor fields need delivery type 3",
         {{"AT_TYPENV", Value::text("2")}, {"AT_NOMGAR", Value::text("Martin")}, {"AT_DEPSEUL", Value::text("1")}},
         {{"delivery_type", "signature"}, {"janitor_name", ""}, {"deposit_only", ""}}},
        {"janitor fields of type 3",
         {{"AT_TYPENV", Value::text("3")},
          {"AT_NOMGAR", Value::text("M@rtin")},
          {"AT_ADRGAR", Value::text("1 rue A\r\nBat B", true)},
          {"AT_DATGAR", Value::dateYmd(2025, 4, 2)},
          {"AT_DATREC", Value::dateTime(xbase::julianFromYmd(2025, 4, 3), (14 * 3600 + 5 * 60) * 1000)},
          {"AT_DEPSEUL", Value::text("0")}},
         {{"delivery_type", "delivered-to-janitor"},
          {"janitor_name", "M%40rtin"},
          {"janitor_address", "1%20rue%20A%250D%0ABat%20B"},
          {"janitor_delivered_date", "02%2F04%2F2025"},
          {"janitor_return_date", "03%2F04%2F2025%2014%3A05%3A00"},
          {"deposit_only", "0"}}},
        {"an assembly date in ISO form",
         {{"AT_DATIMAG", Value::dateTime(xbase::julianFromYmd(2025, 6, 1), (18 * 3600 + 30 * 60) * 1000)}},
         {{"event_date", "2025-06-01T18%3A30%3A00"}}},
    };
    for (const auto& c : cases) {
        // Emptied so that the order appended next is the only record in the table.
        xbase::workAreas().table("FicCmdeTelvio")->zap();
        commande(c.fields);
        const auto p = parametres(client.minitparam("CreateCmd"));
        for (const auto& [name, value] : c.sent) {
            // An empty expected value is the marker for absence, so this table cannot express a
            // parameter sent with an empty value. In the other branch, "<absent>" turns a missing
            // parameter into a readable mismatch instead of an exception from at().
            if (value.empty())
                EXPECT_EQ(p.count(name), 0u) << c.what << ": " << name;
            else
                EXPECT_EQ(p.count(name) ? p.at(name) : "<absent>", value) << c.what << ": " << name;
        }
    }
}

TEST_F(Telvio, ARefusedPaperIsSentNoMore) {
    commande();
    // The flag drops paper although the order still has AT_PAPIER set. The stamp is checked as
    // well, to show that nothing else goes with it.
    client.pbPaperDisabled = true;
    const auto p = parametres(client.minitparam("CreateCmd"));
    EXPECT_EQ(p.count("paper"), 0u);
    EXPECT_EQ(p.at("stamp"), "eco_mail_stamp");
}

TEST(TelvioEncodings, ComponentAndByteEncodings) {
    // composant leaves the same characters alone as JavaScript's encodeURIComponent. It takes code
    // page 1252 text and encodes its UTF-8 bytes, so the single byte for é comes out as two
    // escapes.
    EXPECT_EQ(zd::http::composant("aZ09-_.!~*'()"), "aZ09-_.!~*'()");
    EXPECT_EQ(zd::http::composant(cp("é @/&=+ ")), "%C3%A9%20%40%2F%26%3D%2B%20");
    // murlencode works byte by byte and does no conversion itself, so mconv must run first to turn
    // é into its two UTF-8 bytes. The @ passes through, which is why manager_email shows it bare.
    EXPECT_EQ(zd::http::murlencode(zd::http::mconv(cp("é@a.fr"))), "%C3%A9@a.fr");
    // The eight the service names, the blank, control bytes and 127 and up.
    EXPECT_EQ(zd::http::murlencode("\"%&'+,=` \x01\x7f"), "%22%25%26%27%2B%2C%3D%60%20%01%7F");
    // And what would cut or bend the query address.
    EXPECT_EQ(zd::http::murlencode("#\\^{|}[]<>"), "%23%5C%5E%7B%7C%7D%5B%5D%3C%3E");
    EXPECT_EQ(zd::http::murlencode("a!b~c"), "a!b~c");
}

TEST(TelvioReplies, WhatEachBodyBecomes) {
    // erreur() follows the code member, not success: a null code is no error, and neither is
    // "success":"false". Member names match in any case, so "MESSAGE" is read as message. A body
    // that is not JSON becomes an error whose message quotes it, and valid JSON that is not an
    // object is an error with code 0.
    struct Case {
        const char* body;
        bool erreur;
        const char* member;
        std::string value;
    } cases[] = {
        {R"({"order_id":7})", false, "order_id", "7"},
        {R"({"Code":400,"MESSAGE":"paper missing"})", true, "message", "paper missing"},
        {R"({"code":null,"document_id":12})", false, "document_id", "12"},
        {R"({"success":"false"})", false, "success", "false"},
        {"<html>Bad gateway</html>", true, "message",
         cp("Impossible de traduire le message d'erreur : ") + "\r\n<html>Bad gateway</html>"},
        {"", true, "message", cp("Impossible de traduire le message d'erreur : ") + "\r\n"},
        {"[1,2]", true, "code", "0"},
    };
    for (const auto& c : cases) {
        const zd::TelvioReponse r = zd::TelvioReponse::fromBody(c.body);
        EXPECT_EQ(r.erreur(), c.erreur) << c.body;
        EXPECT_EQ(r.text(c.member), c.value) << c.body;
    }
    // A null member is treated as if it had not been sent, which is why the "code":null reply
    // above is no error.
    EXPECT_FALSE(zd::TelvioReponse::fromBody(R"({"code":null})").has("code"));
    EXPECT_EQ(zd::TelvioReponse::sansReponse().number("code"), 0);
}

TEST_F(Telvio, EachRequestGoesOutAsTheServiceExpects) {
    zdtest::HttpServer server;
    // The last route answers the five calls that are not creations with an empty object. Both POST
    // routes return an id so the parsing of a real reply is checked too.
    server.routes(nlohmann::json::parse(R"([
        {"method": "POST", "prefix": "/api/orders/", "replies": [{"body": "{\"order_id\": 77}"}]},
        {"method": "POST", "prefix": "/api/documents/", "replies": [{"body": "{\"document_id\": 5}"}]},
        {"prefix": "/api/", "replies": [{"body": "{}"}]}
    ])"));
    client.pURL = server.base();
    // AT_IDCMDE is the order number that the upload sends back as its order_id part.
    commande({{"AT_IDCMDE", Value::number(77, 15, 0)}});
    // A document holding CR LF and NUL bytes, and a name with a quote.
    const std::filesystem::path fichier = dir / "appel \"T2\".pdf";
    // The length is passed explicitly because a string built from a bare literal would stop at the
    // NUL byte.
    const std::string octets = std::string("%PDF\r\n\0\x01\xff--fin", 13);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before it is uploaded.
    std::ofstream(fichier, std::ios::binary) << octets;
    xbase::Cursor& d = xbase::workAreas().cursor("FicDestMaileva");
    d.appendRecord({});
    // Padded to the field's full width, so the client has to trim the blanks before it can open
    // the file.
    d.put("QP_FICPJ", Value::text(xbase::padRight(fichier.string(), 200)));
    d.put("AT_TYPDOC", Value::text("nominative"));

    // The order of these seven calls must match the expected array below, which is compared by
    // position.
    EXPECT_EQ(client.mcreatecmd().number("order_id"), 77);
    EXPECT_EQ(client.mcreatedoc().number("document_id"), 5);
    client.mstatecmd("77");
    client.mstatedoc("5");
    client.mforwardcmd("77");
    client.mdeletedoc("5");
    client.mdeletecmd(77);
    const auto requests = server.requests();
    // An ASSERT, because the loop and the direct indexes below would run past the end if the count
    // were wrong.
    ASSERT_EQ(requests.size(), 7u);
    struct Expected {
        const char* method;
        // Every path ends in "?&" because the query already begins with its own ampersand.
        const char* path;
    } expected[] = {{"POST", "/api/orders/?&"},      {"POST", "/api/documents/?&"},
                    {"GET", "/api/orders/77/?&"},    {"GET", "/api/documents/5/?&"},
                    {"PUT", "/api/orders/77/?&"},    {"DELETE", "/api/documents/5/?&"},
                    {"DELETE", "/api/orders/77/?&"}};
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        EXPECT_EQ(r.method, expected[i].method) << i;
        // rfind with position 0 is a starts-with test: it can match only at the very beginning.
        EXPECT_EQ(r.target.rfind(expected[i].path, 0), 0u) << r.target;
        // The signature closes every query, outside the sort.
        const size_t sig = r.target.rfind("&oauth_signature=");
        EXPECT_EQ(r.target.substr(sig), "&oauth_signature=consumer-secret%26token-secret") << i;
        // Request 1 is the document upload, whose multipart content type is checked separately
        // below.
        if (i != 1) {
            EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8") << i;
        }
    }
    // The ampersands on both sides show that status sits among the sorted parameters, before the
    // signature.
    EXPECT_NE(requests[4].target.find("&status=Forwarded&"), std::string::npos);

    const auto& up = requests[1];
    // Ten dashes, then "50" ten times: the pinned 0.5 shows up here as it does at the start of the
    // nonce.
    const std::string b = "----------50505050505050505050";
    EXPECT_EQ(up.header("Content-Type"), "multipart/form-data; boundary=" + b);
    // Compared byte for byte. Each part opens with two dashes and the boundary, and the last line
    // adds two more at its end. The file goes out raw, with CR LF and NUL intact. Only its base
    // name is sent, with each quote replaced by an underscore, since a quote would end the
    // filename attribute early.
    const std::string body =
        "--" + b + "\r\nContent-Disposition: form-data; name=\"order_id\"\r\nContent-Type: text/plain\r\n\r\n77\r\n" +
        "--" + b + "\r\nContent-Disposition: form-data; name=\"document_type\"\r\nContent-Type: text/plain\r\n\r\nnominative\r\n" +
        "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"appel _T2_.pdf\"\r\n" +
        "Content-Type: application/octet-stream\r\n\r\n" + octets + "\r\n--" + b + "--\r\n";
    EXPECT_EQ(up.body, body);
    EXPECT_EQ(up.header("Content-Length"), std::to_string(body.size()));
}

TEST_F(Telvio, AClosedPortIsATransportFailure) {
    client.pURL = "http://127.0.0.1:9";
    // A failed connection surfaces as an exception, not as an error reply, so callers have to
    // handle both. The test relies on nothing listening on port 9 of the loopback.
    EXPECT_THROW(client.mstatecmd("1"), plat::net::TransportError);
}

TEST_F(Telvio, TheErrorLogInBothPlacesWithoutSecrets) {
    zd::TelvioReponse r;
    r.set("code", 400);
    // Holds the secrets twice: inside an oauth_signature parameter and as a bare word. The first
    // is masked up to the next ampersand, giving "oauth_signature=***&x", and the second becomes
    // "***". The outer blanks are trimmed.
    r.set("message", " refused: oauth_signature=consumer-secret%26token-secret&x token-secret ");
    client.mlog(r, "Create commande", "000123", "77", "C:\\DOCS\\appel.pdf", "D01");
    // An empty last argument sends the entry to the current dossier's log instead of a named
    // dossier under data. The blank building number drops its line, " 78 " is trimmed, and the
    // Document line stays even with nothing to show.
    client.mlog(zd::TelvioReponse::fromBody(std::string(5000, 'x')), "Forward commande", "      ", " 78 ", "", "");
    const std::string dossier = lire(dir / "data" / "D01" / "Telvio.log");
    // Only the file name remains of the Windows path, so backslashes count as separators on this
    // platform too. A row of 41 dashes closes the entry.
    EXPECT_EQ(dossier, "02/01/2025 10:11:12 Create commande\r\n" + cp("Copropriété : ") +
                           "000123\r\nCommande : 77\r\nDocument : appel.pdf\r\nCode : 400\r\n"
                           "Message : refused: oauth_signature=***&x ***\r\n" +
                           std::string(41, '-') + "\r\n");
    const std::string courant = lire(dir / "dossier" / "Telvio.log");
    EXPECT_EQ(courant.rfind("02/01/2025 10:11:12 Forward commande\r\nCommande : 78\r\nDocument : \r\nCode : 0\r\n", 0), 0u);
    // The reply held 5000 characters, so staying under 2300 bytes shows that the message was
    // shortened.
    EXPECT_LT(courant.size(), 2300u);  // the body is cut
    for (const std::string& log : {dossier, courant}) {
        EXPECT_EQ(log.find("consumer-secret"), std::string::npos);
        EXPECT_EQ(log.find("token-secret"), std::string::npos);
    }
}

namespace {

// Writes the service description the client loads from its program folder. The SOAP address is a
// parameter because the loopback server's address is known only at run time. The declared order of
// the elements is the order expected in the request body.
void wsdl(const std::filesystem::path& folder, const std::string& address) {
    std::ofstream(folder / "WSDL_TelvioInfo.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:s="http://www.w3.org/2001/XMLSchema" targetNamespace="http://stats.zelbor.fr/">
  <wsdl:types><s:schema targetNamespace="http://stats.zelbor.fr/">
    <s:element name="SetTelvioData"><s:complexType><s:sequence>
      <s:element name="client" type="s:string"/><s:element name="metier" type="s:string"/>
      <s:element name="typecmd" type="s:string"/><s:element name="nbdoc" type="s:int"/>
      <s:element name="nbcop" type="s:int"/><s:element name="nbanonyme" type="s:int"/>
      <s:element name="nbnominatif" type="s:int"/><s:element name="idcmd" type="s:string"/>
    </s:sequence></s:complexType></s:element>
  </s:schema></wsdl:types>
  <wsdl:portType name="P"><wsdl:operation name="SetTelvioData"/></wsdl:portType>
  <wsdl:binding name="B"><wsdl:operation name="SetTelvioData">
    <soap:operation soapAction="http://stats.zelbor.fr/SetTelvioData"/></wsdl:operation></wsdl:binding>
  <wsdl:service name="S"><wsdl:port name="PS" binding="B"><soap:address location=")" +
                                                    address + R"("/></wsdl:port></wsdl:service>
</wsdl:definitions>)";
}

// One route with one canned reply and no method given, so it also answers the client's POST. The
// status can be changed for replies that come with an HTTP error.
nlohmann::json soapRoute(const std::string& body, int status = 200) {
    return nlohmann::json::array(
        {{{"prefix", "/stats"}, {"replies", {{{"status", status}, {"type", "text/xml"}, {"body", body}}}}}});
}

// Wraps a result such as "OK" or "KO" in the envelope of a successful call. A fault has another
// shape and is written out in the test.
std::string soapReply(const std::string& result) {
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><SetTelvioDataResponse xmlns=\"http://stats.zelbor.fr/\"><SetTelvioDataResult>" +
           result + "</SetTelvioDataResult></SetTelvioDataResponse></soap:Body></soap:Envelope>";
}

}  // namespace

TEST_F(Telvio, TheStatisticsReportAndItsSupportMail) {
    zdtest::HttpServer soap;
    zdtest::SmtpServer smtp;
    auto& g = zd::globals();
    g.glogiciel = "K";
    g.gcmailsupporttelvio = "support@zelbor.fr";
    g.gsrepuser = (dir / "kprofil").string() + "/";
    std::filesystem::create_directories(dir / "kprofil");
    // The client is never handed the mail server directly: the loopback SMTP address reaches it
    // through this profile file.
    std::ofstream(dir / "kprofil" / "Kprofile.ini", std::ios::binary)
        << "[EMAIL]\r\nClientMessagerie=" << smtp.address() << "\r\n";
    std::ofstream(dir / "dossier" / "quilvana.ini", std::ios::binary)
        << "[SOCIETE]\r\nSocieteemail=agence@exemple.fr\r\n";
    // Scripted boxes stand in for real dialogs and record each message, so the end of the test can
    // check that none was shown.
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped(boxes);

    wsdl(dir / "prg", soap.base() + "/stats.asmx");
    soap.routes(soapRoute(soapReply("OK")));
    // The counts differ from one another, so two swapped arguments would show up in the request: 4
    // documents, 2 owners, 1 anonymous, 3 named.
    client.menvoiinfostelvio("C042", "Syndic", "3", 4, 2, 1, 3, "77");
    const auto calls = soap.requests();
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls[0];
    // The quotes are part of the header's value, as SOAP 1.1 requires.
    EXPECT_EQ(call.header("SOAPAction"), "\"http://stats.zelbor.fr/SetTelvioData\"");
    // Searched for as a fragment, so the envelope around it is left open. The names, their order
    // and their namespace are fixed.
    EXPECT_NE(call.body.find("<SetTelvioData xmlns=\"http://stats.zelbor.fr/\"><client>C042</client>"
                             "<metier>Syndic</metier><typecmd>3</typecmd><nbdoc>4</nbdoc><nbcop>2</nbcop>"
                             "<nbanonyme>1</nbanonyme><nbnominatif>3</nbnominatif><idcmd>77</idcmd>"),
              std::string::npos);
    EXPECT_TRUE(smtp.messages().empty());

    // "KO", a fault and a missing WSDL each mail the support.
    soap.routes(soapRoute(soapReply("KO")));
    client.menvoiinfostelvio("C042", "Syndic", "3", 4, 2, 1, 3, "77");
    // Faults come with HTTP status 500, yet the mail must quote the faultstring. The client
    // therefore has to read the body of a failed response too.
    soap.routes(soapRoute(
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>base indisponible</faultstring>"
        "</soap:Fault></soap:Body></soap:Envelope>",
        500));
    client.menvoiinfostelvio("C042", "Syndic", "3", 4, 2, 1, 3, "78");
    // Removed last because the earlier calls need it. The error expected for the next call also
    // means that the description is read again on each call, not kept from the first.
    std::filesystem::remove(dir / "prg" / "WSDL_TelvioInfo.xml");
    client.menvoiinfostelvio("C042", "Syndic", "3", 4, 2, 1, 3, "79");
    const auto mails = smtp.messages();
    ASSERT_EQ(mails.size(), 3u);
    for (const auto& m : mails) {
        EXPECT_EQ(m["subject"], "TELVIO : Erreur webservice - client C042");
        EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"support@zelbor.fr"}));
    }
    std::string corps = mails[0]["body"];
    // Mail lines end in CR LF, while the expected text uses LF alone. Each pass shortens the
    // string by one character, so the loop ends.
    for (size_t p; (p = corps.find("\r\n")) != std::string::npos;) corps.replace(p, 2, "\n");
    // The accents are plain UTF-8 here, without cp(), unlike the expected log text. Exact equality
    // also shows that a "KO" answer adds no Err_numero line, while the two failures below do.
    EXPECT_EQ(corps,
              "N° client : C042\nMétier : Syndic\nN° de commande : 77\nType de commande : 3\n"
              "Nombre de documents : 4\nNombre de copropriétaires : 2\nNombre de documents anonymes : 1\n"
              "Nombre de documents nominatifs : 3\n\nErr_message : KO");
    EXPECT_NE(mails[1]["body"].get<std::string>().find("Err_message : base indisponible"), std::string::npos);
    EXPECT_NE(mails[1]["body"].get<std::string>().find("Err_numero : 4"), std::string::npos);
    EXPECT_NE(mails[2]["body"].get<std::string>().find("Err_numero : 1"), std::string::npos);
    EXPECT_TRUE(boxes->messages().empty());  // the user is told nothing
}

TEST_F(Telvio, TheOlderCopyOfTheClient) {
    // Only the application key is set. The paper and stamp values that commande() puts in the
    // order are still left out of this client's query.
    zd::httpmetiervek old;
    old.pCleAppli = "appkey";
    commande({{"AT_EMAILM", Value::text("a&b@agence.fr")}, {"AT_CMT", Value::text("R&D", true)}});
    const auto p = parametres(old.minitparam("CreateCmd"));
    EXPECT_EQ(p.count("paper"), 0u);
    EXPECT_EQ(p.count("stamp"), 0u);
    // This client writes an ampersand as an XML entity before percent-encoding it: "a&b" becomes
    // "a&amp;b", then "a%26amp;b". The semicolon is left as it is.
    EXPECT_EQ(p.at("manager_email"), "a%26amp;b@agence.fr");
    EXPECT_EQ(p.at("notes"), "R%26amp;D");
    // The second argument selects this client's own wording, which does not quote the body it
    // failed to read.
    EXPECT_EQ(zd::TelvioReponse::fromBody("<html/>", true).text("message"),
              cp("Impossible de récupérer le message d'erreur"));
    // A send type beyond 4 is unknown to it.
    xbase::workAreas().table("FicCmdeTelvio")->zap();
    commande({{"AT_TYPCMDE", Value::text("5")}});
    // The refusal comes back as an error reply and not as an exception. No server is started and
    // no pURL is set in this test.
    const zd::TelvioReponse r = old.mcreatecmd();
    EXPECT_TRUE(r.erreur());
    // Its log is always the current dossier's.
    old.mlog(r, "Create commande", "", "", "", "D01");
    EXPECT_TRUE(std::filesystem::exists(dir / "dossier" / "Telvio.log"));
    // SetUp created the D01 folder, so the missing log shows that the dossier argument was
    // ignored, not that the path could not be written.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "D01" / "Telvio.log"));
}
