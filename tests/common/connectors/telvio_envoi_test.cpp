// The Telvio sending run over a loopback service: creation, uploads,
// forwarding with its retries, deletion on failure, numbering, deferral, and
// the statistics report once per forwarded order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/connectors/telvio.h"
#include "common/connectors/telviotables.h"
#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "tests/support/httpserver.h"

namespace {

using plat::text::cp;
using xbase::Value;
using nlohmann::json;

// A missing file reads as an empty string, so a log that was never written counts zero
// occurrences.
std::string lire(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The search resumes one character after each match, so overlapping matches are counted: "aa"
// occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

json reply(const std::string& body) {
    return {{"body", body}};
}

// Stands apart from the shared connector fixture and works with host paths directly. SetUp creates
// the folders, the two work tables, the history and the accounts, then points the client at the
// loopback server. That server is a member, so it exists before SetUp asks for its address.
class Envoi : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::globals();
        char tmpl[] = "/tmp/zd-envoi-XXXXXX";
        dir = mkdtemp(tmpl);
        xbase::workAreas().closeAll();
        auto& g = zd::globals();
        g.glogiciel = "J";
        g.gcsql = "N";
        g.gvekdossier = (dir / "dossier").string() + "/";
        g.gvekdata = (dir / "data").string() + "/";
        g.gvekprg = (dir / "prg").string() + "/";
        g.gsys2023 = dir.string();
        for (const char* f : {"dossier", "data", "prg", "docs"}) std::filesystem::create_directories(dir / f);
        // The blanks around C042 are deliberate input: the statistics request is expected to carry
        // the value trimmed.
        std::ofstream(dir / "prg" / "version.ini") << "[VERSION]\r\ngtneilcon= C042 \r\n";
        // Time, random number, identifier and date text are replaced by constants, so the values
        // that depend on them are the same on each run. TearDown passes an empty set to drop these
        // lambdas.
        zd::setTelvioAleas({[] { return int64_t(1700000000); }, [] { return 0.25; },
                            [] { return std::string("XYZ0001"); },
                            [] { return std::string("02/01/2025 10:11:12"); }});
        zd::creerFicCmdeTelvio((dir / "ficcmde").string(), false);
        zd::creerFicDestMaileva((dir / "ficdest").string(), false, false);
        // With 3 as the highest number in the history, the next order must become 4, which several
        // tests check.
        historique(3);
        comptes();
        // This parent selects the mode in which orders are renumbered from the history; the
        // standalone test replaces it with "aucun" and expects the numbers to stay.
        fenetre.pFormParent = "KMAIN";
        zd::enregistrerFenetreTelvio("MailevaEnvoi", &fenetre);
        plat::ui::setBoxes(boxes);
        client.pURL = server.base();
        client.pCleSecrete = "cs";
        wsdl();
    }
    void TearDown() override {
        plat::ui::setBoxes(nullptr);
        // The registration holds a pointer to the member fenetre, so it is withdrawn before the
        // fixture goes away.
        zd::oublierFenetreTelvio("MailevaEnvoi");
        xbase::workAreas().closeAll();
        zd::setTelvioAleas({});
        zd::globals() = saved;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The dossier's order history, its highest number n.
    void historique(int n) {
        const std::string stem = (dir / "dossier" / "kCmdTelvio").string();
        xbase::Table::create(stem + ".dbf", {{"AT_NOCMDE", xbase::Type::Numeric, 15, 0}});
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.alias = "kCmdTelvio";
        xbase::workAreas().use(stem, o);
        // Records are added from n down to 1, so the last one holds the lowest number. Code that
        // took the last record as the highest would get 1 instead of n; the index built below
        // gives the right order.
        for (int i = n; i >= 1; --i)
            xbase::workAreas().cursor("kCmdTelvio").appendRecord({Value::number(i, 15, 0)});
        xbase::indexOn({"INOCMDK", "AT_NOCMDE", "", false, false}, "kCmdTelvio");
    }
    void comptes() {
        const std::string stem = (dir / "dossier" / "kCptTelvio").string();
        using T = xbase::Type;
        xbase::Table::create(stem + ".dbf", {{"NOM", T::Character, 100, 0},
                                             {"TOKEN", T::Character, 60, 0},
                                             {"TOKENS", T::Character, 60, 0}});
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.alias = "kCptTelvio";
        xbase::workAreas().use(stem, o);
        // The name is padded to the full field width, the same form commande stores in AT_COMPTE,
        // so the two values match when compared in full.
        xbase::workAreas().cursor("kCptTelvio").appendRecord(
            {Value::text(xbase::padRight("Compte A", 100)), Value::text("tokA"), Value::text("secA")});
        xbase::indexOn({"nom", "NOM", "", false, false}, "kCptTelvio");
    }
    // Describes a single operation with eight parameters, a1 to a8, which are the tags the
    // statistics check looks for in the request body. The service address is the test server's own
    // /stats path, so the report goes over the loopback as well.
    void wsdl() {
        std::ofstream(dir / "prg" / "WSDL_TelvioInfo.xml")
            << "<definitions xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
               "xmlns:s=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:stats\">"
               "<types><s:schema targetNamespace=\"urn:stats\"><s:element name=\"SetTelvioData\">"
               "<s:complexType><s:sequence><s:element name=\"a1\"/><s:element name=\"a2\"/>"
               "<s:element name=\"a3\"/><s:element name=\"a4\"/><s:element name=\"a5\"/>"
               "<s:element name=\"a6\"/><s:element name=\"a7\"/><s:element name=\"a8\"/>"
               "</s:sequence></s:complexType></s:element></s:schema></types>"
               "<portType><operation name=\"SetTelvioData\"/></portType>"
               "<service><port><soap:address location=\""
            << server.base() << "/stats\"/></port></service></definitions>";
    }
    // Appends an order for the account "Compte A". The default state is a blank; a test passes "D"
    // to start from a deferred order.
    void commande(double numero, const std::string& etat = " ") {
        xbase::Cursor& c = xbase::workAreas().cursor("FicCmdeTelvio");
        c.appendBlank();
        c.put("AT_NOCMDE", Value::number(numero, 15, 0));
        c.put("AT_TYPCMDE", Value::text("3"));
        c.put("AT_TYPENV", Value::text("1"));
        c.put("AT_DLA", Value::dateYmd(2025, 3, 31));
        c.put("AT_PAPIER", Value::text("1"));
        c.put("AT_TIMBRE", Value::text("1"));
        c.put("AT_ETAT", Value::text(etat));
        c.put("AT_COMPTE", Value::text(xbase::padRight("Compte A", 100)));
    }
    void document(double numero, const char* cop, bool choisi = true, bool fichier = true,
                  const char* type = "nominative") {
        // The counter runs through the whole test, so the second document added is always
        // doc2.pdf. With an empty document table this number is also the record number.
        const std::filesystem::path f = dir / "docs" / ("doc" + std::to_string(++documents) + ".pdf");
        // Without the file the row still names its path, which is how a test sets up an attachment
        // that has disappeared.
        if (fichier) std::ofstream(f) << "%PDF";
        xbase::Cursor& d = xbase::workAreas().cursor("FicDestMaileva");
        d.appendBlank();
        d.put("AT_NOCMDE", Value::number(numero, 15, 0));
        d.put("QP_COP", Value::text(cop));
        d.put("SELECTION", Value::logical(choisi));
        d.put("QP_FICPJ", Value::text(f.string()));
        d.put("AT_TYPDOC", Value::text(type));
    }
    // Installs the replies for creation, upload, forwarding, deletion and statistics. A list with
    // a single reply also serves repeated calls: four uploads are answered by the one default
    // document reply. The replies are bodies only, so a refusal is expressed by a code inside the
    // JSON.
    void service(json orders, json forwards = json::array({reply("{}")}),
                 json documents = json::array({reply("{\"document_id\": 9}")})) {
        server.routes(json::array({
            {{"method", "POST"}, {"prefix", "/api/orders/"}, {"replies", orders}},
            {{"method", "POST"}, {"prefix", "/api/documents/"}, {"replies", documents}},
            {{"method", "PUT"}, {"prefix", "/api/orders/"}, {"replies", forwards}},
            {{"method", "DELETE"}, {"prefix", "/api/orders/"}, {"replies", json::array({reply("{}")})}},
            {{"method", "POST"}, {"prefix", "/stats"},
             {"replies", json::array({{{"type", "text/xml"},
                                       {"body", "<Envelope><Body><SetTelvioDataResponse><SetTelvioDataResult>OK"
                                                "</SetTelvioDataResult></SetTelvioDataResponse></Body></Envelope>"}}})}},
        }));
    }
    // Counts the requests with this method whose target begins with the prefix. Passing
    // "/api/orders/500/" narrows the count to one order, while "/api/orders/" takes them all.
    size_t appels(const std::string& method, const std::string& prefix) const {
        size_t n = 0;
        for (const auto& r : server.requests())
            if (r.method == method && r.target.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // The cursor is looked up by alias at each call and not stored, because the standalone test
    // closes the tables and opens others under the same aliases.
    static xbase::Cursor& cmd() { return xbase::workAreas().cursor("FicCmdeTelvio"); }
    static xbase::Cursor& doc() { return xbase::workAreas().cursor("FicDestMaileva"); }
    static std::string etat(xbase::Cursor& c) { return c.get("AT_ETAT").str(); }
    std::string log() const { return lire(dir / "dossier" / "Telvio.log"); }

    zd::Globals saved;
    std::filesystem::path dir;
    zdtest::HttpServer server;
    zd::http client;
    zd::FenetreEnvoiTelvio fenetre;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    int documents = 0;
};

}  // namespace

TEST_F(Envoi, AnOrderIsCreatedFilledForwardedAndNumbered) {
    service(json::array({reply("{\"order_id\": 500}")}));
    commande(1);
    // Four documents for co-owners A, A, B and C give two changes of co-owner, A to B and B to C,
    // which is the figure expected in a5. The order of the rows matters for this count.
    for (const char* cop : {"A", "A", "B", "C"}) document(1, cop);
    document(1, "D", false);  // not chosen
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "T");
    EXPECT_EQ(cmd().get("AT_NOCMDE").num(), 4);  // after the history's 3
    EXPECT_EQ(cmd().get("AT_IDCMDE").num(), 500);
    EXPECT_EQ(cmd().get("AT_DIFFERE").str(), "N");
    EXPECT_NE(cmd().get("AT_DATENV").julian(), 0);
    int n = 0;
    for (doc().goTop(); !doc().eof(); doc().skip(), ++n) {
        EXPECT_EQ(doc().get("AT_NOCMDE").num(), 4) << n;  // every document of the order
        // The first four rows were sent and are marked "T"; the fifth was not chosen and keeps its
        // blank state although it takes the new order number.
        EXPECT_EQ(etat(doc()), n < 4 ? "T" : " ") << n;
    }
    EXPECT_EQ(appels("POST", "/api/documents/"), 4u);
    EXPECT_EQ(appels("PUT", "/api/orders/500/"), 1u);
    EXPECT_EQ(appels("DELETE", "/api/orders/"), 0u);
    // One statistics report: 4 documents, co-owners A, A, B, C: 2 changes.
    ASSERT_EQ(appels("POST", "/stats"), 1u);
    for (const auto& r : server.requests()) {
        if (r.target == "/stats") {
            // The program works in the Windows code page while the XML body travels as UTF-8, so
            // the expected accented text is converted before the search.
            EXPECT_NE(r.body.find("<a1>C042</a1><a2>" + plat::text::toUtf8(cp("Gérance")) +
                                  "</a2><a3>3</a3><a4>4</a4><a5>2</a5><a6>0</a6><a7>4</a7><a8>500</a8>"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(boxes->messages().back().text, cp("Envoi terminé avec succès"));
    EXPECT_EQ(fenetre.mess.titre, cp("Traitement terminé."));
    EXPECT_EQ(fenetre.mess.message2, cp("Envoi de la commande n° 500 réussi."));
    // The account's token signed the requests.
    EXPECT_NE(server.requests()[0].target.find("oauth_token=tokA"), std::string::npos);
}

// The run still returns true when no document is chosen, but the order keeps its state and its
// number 7, and the server receives nothing at all.
TEST_F(Envoi, NothingChosenLeavesTheOrderAlone) {
    service(json::array({reply("{\"order_id\": 500}")}));
    commande(7, "D");
    document(7, "A", false);
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "D");
    EXPECT_EQ(cmd().get("AT_NOCMDE").num(), 7);
    EXPECT_TRUE(server.requests().empty());
}

// Both documents point to files that do not exist. Their selection is cleared, and since nothing
// could be sent the order is neither forwarded nor deleted at the service. The row still ends in
// state "T" and the run counts as a success.
TEST_F(Envoi, MissingFilesLoseTheirSelectionAndTheOrderIsNotForwarded) {
    service(json::array({reply("{\"order_id\": 501}")}));
    commande(1);
    document(1, "A", true, false);
    document(1, "B", true, false);
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "T");
    for (doc().goTop(); !doc().eof(); doc().skip()) EXPECT_FALSE(doc().get("SELECTION").boolean());
    EXPECT_EQ(appels("PUT", "/api/orders/"), 0u);
    EXPECT_EQ(appels("DELETE", "/api/orders/"), 0u);
}

// The first forwarding reply carries code 503 and the second succeeds. The failure leaves one line
// in the log, and the statistics go out once, not once per try.
TEST_F(Envoi, AForwardingThatSucceedsOnTheSecondTry) {
    service(json::array({reply("{\"order_id\": 502}")}),
            json::array({reply("{\"code\": 503, \"message\": \"occupé\"}"), reply("{}")}));
    commande(1);
    document(1, "A");
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "T");
    EXPECT_NE(cmd().get("AT_DATENV").julian(), 0);
    EXPECT_EQ(appels("POST", "/stats"), 1u);
    EXPECT_EQ(appels("DELETE", "/api/orders/"), 0u);
    EXPECT_EQ(occurrences(log(), "Forward commande"), 1u);
}

// The first creation is refused because of the paper parameter. The client then sets
// pbPaperDisabled and repeats the request without "&paper=", leaving the stamp parameter in place.
// The refusal is logged once and the run succeeds.
TEST_F(Envoi, APaperRefusalIsLoggedAndTheOrderGoesWithoutPaper) {
    const std::string refus =
        "{\"code\": 400, \"message\": \"order.send_paper  was not found in the haystack\"}";
    service(json::array({reply(refus), reply("{\"order_id\": 503}")}));
    commande(1);
    document(1, "A");
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    EXPECT_TRUE(client.pbPaperDisabled);
    const auto r = server.requests();
    // The size is asserted first because the next lines index the first two requests.
    ASSERT_GE(r.size(), 2u);
    EXPECT_NE(r[0].target.find("&paper="), std::string::npos);
    EXPECT_EQ(r[1].target.find("&paper="), std::string::npos);
    EXPECT_NE(r[1].target.find("&stamp="), std::string::npos);
    EXPECT_EQ(occurrences(log(), "Create commande"), 1u);
}

// The service gives the same refusal every time. The first one sets the paper flag and does not
// count; the next three count as failed tries, hence 1 + 3 = 4 requests. The order then ends in
// state "I" and keeps its number 1, since only a successful run renumbers it from the history.
TEST_F(Envoi, ARefusalRepeatedAfterItsFlagCountsAsATry) {
    const std::string refus =
        "{\"code\": 400, \"message\": \"send_paper  was not found in the haystack\"}";
    service(json::array({reply(refus)}));
    commande(1);
    document(1, "A");
    EXPECT_FALSE(client.menvoitelvio("T", "MailevaEnvoi"));
    EXPECT_EQ(appels("POST", "/api/orders/"), 4u);  // one uncounted, then three
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "I");
    EXPECT_EQ(cmd().get("AT_NOCMDE").num(), 1);
    EXPECT_TRUE(boxes->messages().empty());  // no success message
}

TEST_F(Envoi, AFailedUploadDeletesTheOrderAtTheService) {
    service(json::array({reply("{\"order_id\": 504}")}), json::array({reply("{}")}),
            json::array({reply("{\"document_id\": 1}"), reply("{\"code\": 500, \"message\": \"disque plein\"}")}));
    commande(1);
    document(1, "A");
    document(1, "B");
    document(1, "C");
    EXPECT_FALSE(client.menvoitelvio("T", "MailevaEnvoi"));
    EXPECT_EQ(appels("POST", "/api/documents/"), 2u);  // the walk stops at the failure
    EXPECT_EQ(appels("PUT", "/api/orders/"), 0u);
    EXPECT_EQ(appels("DELETE", "/api/orders/504/"), 1u);
    cmd().goTop();
    // The order row is expected at "T" even here; the failure is marked on the document row, which
    // gets "I", and in the return value.
    EXPECT_EQ(etat(cmd()), "T");
    doc().go(2);
    EXPECT_EQ(etat(doc()), "I");
    // The log block names the service's order number and the bare file name. The name doc2.pdf
    // comes from the fixture's counter, so adding a document earlier in this test would change the
    // expected text.
    EXPECT_NE(log().find("Create document\r\nCommande : 504\r\nDocument : doc2.pdf\r\nCode : 500"),
              std::string::npos);
}

// The mode "D" sends nothing but still takes the next number, 3 + 1 = 4, and writes it to all
// three documents. The two chosen ones are marked "D" and the third keeps its blank state.
TEST_F(Envoi, ADeferralNumbersTheOrderAndMarksItsDocuments) {
    service(json::array({reply("{\"order_id\": 1}")}));
    commande(9);
    document(9, "A");
    document(9, "B");
    document(9, "C", false);
    EXPECT_TRUE(client.menvoitelvio("D", "MailevaEnvoi"));
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "D");
    EXPECT_EQ(cmd().get("AT_NOCMDE").num(), 4);
    EXPECT_EQ(cmd().get("AT_DIFFERE").str(), "O");
    int n = 0;
    for (doc().goTop(); !doc().eof(); doc().skip(), ++n) {
        EXPECT_EQ(doc().get("AT_NOCMDE").num(), 4);
        EXPECT_EQ(etat(doc()), n < 2 ? "D" : " ");
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(boxes->messages().empty());
}

TEST_F(Envoi, OrderOnesDocumentsAreFoundBesideOrderTens) {
    service(json::array({reply("{\"order_id\": 600}")}));
    commande(1);
    document(10, "A");  // another order's, sorting first under the prefix "1"
    document(1, "B");
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    EXPECT_EQ(appels("POST", "/api/documents/"), 1u);
    // Record 2 is the document of order 1; record 1 belongs to order 10 and must keep its number
    // and its blank state.
    doc().go(2);
    EXPECT_EQ(etat(doc()), "T");
    doc().go(1);
    EXPECT_EQ(etat(doc()), " ");
    EXPECT_EQ(doc().get("AT_NOCMDE").num(), 10);
}

// Here each refusal counts as a try and is logged, so three requests leave three log entries and
// the paper flag stays off. The newer client makes four requests on the same reply, because its
// first refusal is not counted.
TEST_F(Envoi, TheOlderRunLogsEachRefusalAndNeverDropsThePaper) {
    zd::httpmetiervek old;
    // This object is separate from the fixture's client, so it needs the server's address itself.
    old.pURL = server.base();
    service(json::array({reply("{\"code\": 400, \"message\": \"send_paper  was not found in the haystack\"}")}));
    commande(1);
    document(1, "A");
    EXPECT_FALSE(old.menvoitelvio("T", "MailevaEnvoi"));
    EXPECT_EQ(appels("POST", "/api/orders/"), 3u);
    EXPECT_EQ(occurrences(log(), "Create commande"), 3u);
    EXPECT_FALSE(old.pbPaperDisabled);
    cmd().goTop();
    EXPECT_EQ(etat(cmd()), "I");
}

TEST_F(Envoi, TheStandaloneModeKeepsTheNumbersAndReadsEachDossiersSettings) {
    // The tables opened by SetUp are closed first, because the new ones use the same aliases. They
    // are created with the flag set, and the rows below fill in AT_DOSSIER.
    xbase::workAreas().closeAll();
    zd::creerFicCmdeTelvio((dir / "ficcmde2").string(), true);
    zd::creerFicDestMaileva((dir / "ficdest2").string(), true, false);
    zd::creerFicCptTelvio((dir / "ficcpt").string());
    // The fourth value ties the account to dossier D01, so the token must be found through both
    // the account name and the dossier of the order.
    xbase::workAreas().cursor("FicCptTelvio").appendRecord(
        {Value::text(xbase::padRight("Compte A", 100)), Value::text("tokD01"), Value::text("s"), Value::text("D01")});
    std::filesystem::create_directories(dir / "data" / "D01");
    std::ofstream(dir / "data" / "D01" / "Telvio.ini") << "[PARAM]\r\nURL=" << server.base()
                                                      << "\r\nCleAppli=cleD01\r\n";
    fenetre.pFormParent = "aucun";
    fenetre.pbMultiDossier = true;
    client.pURL = "http://127.0.0.1:9";  // replaced by the dossier's settings
    service(json::array({reply("{\"order_id\": 700}")}));
    commande(42);
    cmd().put("AT_DOSSIER", Value::text("D01"));
    document(42, "A");
    doc().put("AT_DOSSIER", Value::text("D01"));
    boxes->answer(plat::ui::Ok);
    EXPECT_TRUE(client.menvoitelvio("T", "MailevaEnvoi"));
    cmd().goTop();
    // The order keeps its number 42: in this mode no number is drawn from a history.
    EXPECT_EQ(cmd().get("AT_NOCMDE").num(), 42);
    EXPECT_EQ(etat(cmd()), "T");
    const auto r = server.requests();
    ASSERT_FALSE(r.empty());
    // The consumer key comes from the dossier's own Telvio.ini and the token from the account row,
    // so these two checks show that both sources were read for D01. The request reaching this
    // server also proves that the URL was replaced.
    EXPECT_NE(r[0].target.find("oauth_consumer_key=cleD01"), std::string::npos);
    EXPECT_NE(r[0].target.find("oauth_token=tokD01"), std::string::npos);
    // A run without refusals leaves no log file in the dossier's folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "D01" / "Telvio.log"));
}
