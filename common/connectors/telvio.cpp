/*
 * Builds signed Telvio requests from the current order and document records, sends them and turns
 * each answer into a TelvioReponse. The create, state, delete and forward calls share one path:
 * minitparam assembles and signs the query, mhttprequest sends it, fromBody reads the reply. Local
 * refusals and unreadable bodies take the same form as a service error, so a caller tests erreur()
 * in one place; a transport failure is thrown instead. Settings and both access values must be
 * filled before a request, and the order's identifier must stand in its record before a document
 * is uploaded. Window registry, client and random sources live in function-local statics.
 */
#include "common/connectors/telvio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/ini.h"
#include "common/data/temporaires.h"
#include "platform/net/http.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

constexpr const char* kCommandes = "FicCmdeTelvio";
constexpr const char* kDocuments = "FicDestMaileva";
// A reply body written to the log is cut there.
constexpr size_t kLogBodyLimit = 2000;

TelvioAleas& aleas() {
    static TelvioAleas a;
    return a;
}

int64_t epochNow() {
    if (aleas().epoch) return aleas().epoch();
    return static_cast<int64_t>(std::time(nullptr));
}

// The generator is seeded once, on the first call that finds no replacement, and then keeps its
// state for the whole process.
double fraction() {
    if (aleas().fraction) return aleas().fraction();
    static std::mt19937_64 gen{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

std::string nomUnique() {
    if (aleas().nomUnique) return aleas().nomUnique();
    // Only the last seven characters of the temporary name are kept, so the name must have at
    // least seven: with fewer the subtraction wraps and substr throws.
    const std::string t = DonnerTemporaire();
    return t.substr(t.size() - 7);
}

std::string maintenant() {
    if (aleas().maintenant) return aleas().maintenant();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return buf;
}

// The registry holds plain pointers and owns none of them, so a window must be withdrawn with
// oublierFenetreTelvio before it is destroyed.
std::map<std::string, FenetreEnvoiTelvio*>& fenetres() {
    static std::map<std::string, FenetreEnvoiTelvio*> f;
    return f;
}

std::shared_ptr<http>& client() {
    static std::shared_ptr<http> c;
    return c;
}


std::string upper(std::string_view s) {
    return plat::text::upper(s);
}

// The unsigned parameter keeps bytes from 0x80 up as valid indexes into the digits: 0xE9 gives 14
// and 9, hence "%E9".
std::string pct(unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    return {'%', hex[c >> 4], hex[c & 15]};
}

// Writes a whole number without exponent or decimal point, which suits identifiers held as double:
// 1234567.0 gives "1234567". A fraction is rounded, not cut.
std::string decimal(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// Tests the pattern of lead and continuation bytes only. The cp1252 text "ét" is E9 74: E9
// announces two more bytes, which are not there, so the text is refused and fromBody converts it.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces, from 0 for ASCII to 3; -1
        // marks a byte that cannot start a character.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || (n > 0 && i + size_t(n) >= s.size())) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + size_t(k)]) >> 6) != 2) return false;
        i += size_t(n) + 1;
    }
    return true;
}

// Goes down through nested objects but not into arrays, whose nulls stay. Without this a reply
// with "code": null would count as an error, since erreur() only asks whether the member exists.
void dropNulls(nlohmann::json& j) {
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end();) {
        if (it->is_null()) {
            // erase returns the next element, so the iterator is advanced only in the other
            // branch.
            it = j.erase(it);
        } else {
            dropNulls(*it);
            ++it;
        }
    }
}

// ISO yyyy-mm-ddThh:mm:ss of a date or date-time value.
std::string isoForm(const xbase::Value& v) {
    int y, m, d;
    xbase::ymdFromJulian(v.julian(), y, m, d);
    // A plain date has no time part and counts as midnight. For a date-time, 45296000 ms gives 12
    // hours, 754 % 60 = 34 minutes and 45296 % 60 = 56 seconds.
    const int ms = v.type() == xbase::Type::DateTime ? v.msOfDay() : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60);
    return buf;
}

std::string dayForm(const xbase::Value& v) {
    int y, m, d;
    xbase::ymdFromJulian(v.julian(), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

// The time text starts with the space that separates it from the day, as in "05/03/2024 12:34:56";
// a plain date ends in " 00:00:00".
std::string dateTimeForm(const xbase::Value& v) {
    const int ms = v.type() == xbase::Type::DateTime ? v.msOfDay() : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
    return dayForm(v) + buf;
}

bool emptyDate(const xbase::Value& v) {
    return v.isNull() || v.julian() == 0;
}

xbase::Cursor& commande() {
    return xbase::workAreas().cursor(kCommandes);
}

xbase::Cursor& document() {
    return xbase::workAreas().cursor(kDocuments);
}

// A null field reads as the empty string, so callers need only one test for a missing value. Text
// is not trimmed here; callers do that where padding matters.
std::string champ(xbase::Cursor& c, std::string_view name) {
    const xbase::Value v = c.get(name);
    if (v.isNull()) return {};
    if (xbase::isTextType(v.type())) return v.str();
    return xbase::displayText(v);
}

double nombre(xbase::Cursor& c, std::string_view name) {
    const xbase::Value v = c.get(name);
    return v.isNull() ? 0 : v.num();
}

// Each carriage return as the three characters %0D, which the component
// encoding then carries as %250D.
std::string retoursMarques(std::string s) {
    // Line feeds are left for the component encoding: "a\r\nb" becomes "a%0D\nb" here and
    // "a%250D%0Ab" once composant has run.
    std::string out;
    for (char c : s) {
        if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

// Codes count from 1: with four values, "2" gives the second, while "0", "5", an empty code and
// "2x" give the empty string.
std::string valeurTable(std::string_view code, std::initializer_list<const char*> values) {
    const std::string c = alltrim(code);
    // Checked before the conversion because std::stoul throws on a text without digits and would
    // read "3x" as 3.
    if (c.empty() || c.find_first_not_of("0123456789") != std::string::npos) return {};
    const size_t n = std::stoul(c);
    if (n < 1 || n > values.size()) return {};
    return *(values.begin() + (n - 1));
}

// What the log may show of a text: the signature and the secrets masked,
// the length bounded.
std::string sansSecret(std::string text, const http& h) {
    const std::string key = "oauth_signature=";
    for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + key.size())) {
        // The masked value ends at the next parameter, at white space, or at a quote or "<" when
        // the service echoes the address inside markup; otherwise it runs to the end of the text.
        size_t end = text.find_first_of("& \r\n\"<", p + key.size());
        if (end == std::string::npos) end = text.size();
        text.replace(p + key.size(), end - (p + key.size()), "***");
    }
    for (const std::string& secret : {alltrim(h.pCleSecrete), alltrim(h.pAccesSecret)}) {
        // Very short secrets are passed over. An empty one must be, since it would match at every
        // position and the loop below would never end.
        if (secret.size() < 4) continue;
        // A secret can appear as typed or percent-encoded as in the query, so both forms are
        // searched.
        for (const std::string& form : {secret, http::composant(secret)})
            for (size_t p = text.find(form); p != std::string::npos; p = text.find(form, p))
                text.replace(p, form.size(), "***");
    }
    // The cut comes after the masking; done earlier, it could split a secret at the limit and
    // leave a part that no longer matches.
    if (text.size() > kLogBodyLimit) text = text.substr(0, kLogBodyLimit) + " [...]";
    return text;
}

std::string nomFichier(std::string_view chemin) {
    return alltrim(plat::winpath::justFName(alltrim(chemin)));
}

}  // namespace

// ---------------------------------------------------------------------------

void setTelvioAleas(TelvioAleas a) {
    aleas() = std::move(a);
}

// Names are trimmed and put in upper case here as in the lookup and the removal, so the three must
// keep the same rule. Registering a name again replaces the earlier window.
void enregistrerFenetreTelvio(const std::string& nom, FenetreEnvoiTelvio* fenetre) {
    fenetres()[upper(alltrim(nom))] = fenetre;
}

void oublierFenetreTelvio(const std::string& nom) {
    fenetres().erase(upper(alltrim(nom)));
}

FenetreEnvoiTelvio* trouverFenetreTelvio(const std::string& nom) {
    const auto it = fenetres().find(upper(alltrim(nom)));
    return it == fenetres().end() ? nullptr : it->second;
}

// The pointer is borrowed: setGoTelvio drops the registry's share, and the old client may be
// destroyed with it, so it should not be kept across that call.
http* goTelvio() {
    return client().get();
}

void setGoTelvio(std::shared_ptr<http> c) {
    client() = std::move(c);
}

// The position in the list is the code, "3" being "funds-call"; a value inserted in the middle
// would shift the meaning of the codes stored after it.
std::string telvioSendType(std::string_view code) {
    return valeurTable(code, {"general-assemblies-convocation", "general-assembly-statement",
                              "funds-call", "other", "general-assembly-convocation-statement",
                              "funds-call-construction", "funds-call-quittance",
                              "funds-call-feedback", "funds-call-reminder", "funds-call-notice",
                              "funds-call-mailing"});
}

std::string telvioPaper(std::string_view code) {
    return valeurTable(code, {"white_paper", "white_precuted_paper", "pink_paper", "yellow_paper",
                              "blue_paper", "green_paper", "header_paper"});
}

std::string telvioStamp(std::string_view code) {
    return valeurTable(code, {"priority_stamp", "eco_mail_stamp", "eco_en_nombre_mail_stamp",
                              "green_stamp"});
}

// Code "3" is also tested directly in parametresCommande, where it brings in the janitor fields,
// so the order here and that test go together.
std::string telvioDeliveryType(std::string_view code) {
    return valeurTable(code, {"all-post", "signature", "delivered-to-janitor"});
}

// --- replies ----------------------------------------------------------------

TelvioReponse TelvioReponse::fromBody(const std::string& body, bool ancienne) {
    TelvioReponse r;
    // With these arguments a malformed text yields a discarded value instead of an exception. A
    // valid array or bare number is not an object and is handled as unreadable too.
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        dropNulls(j);
        r.json_ = std::move(j);
        return r;
    }
    // The JSON library needs UTF-8 strings and its dump throws on others, so a body that is not
    // UTF-8 is converted as cp1252 first.
    const std::string texte = alltrim(validUtf8(body) ? body : plat::text::toUtf8(body));
    // This member alone makes erreur() true, names being matched without regard to case.
    r.json_["Code"] = 0;
    if (ancienne) {
        r.json_["Message"] = plat::text::toUtf8(plat::text::cp("Impossible de récupérer le message d'erreur"));
        return r;
    }
    r.json_["Message"] =
        plat::text::toUtf8(plat::text::cp("Impossible de traduire le message d'erreur : ")) + "\r\n" + texte;
    return r;
}

TelvioReponse TelvioReponse::sansReponse() {
    TelvioReponse r;
    r.json_["Code"] = 0;
    return r;
}

// The scan is linear because the JSON object itself looks names up by exact case. The pointer goes
// into json_ and holds only until that member is replaced or removed.
const nlohmann::json* TelvioReponse::find(std::string_view name) const {
    const std::string wanted = upper(name);
    for (auto it = json_.begin(); it != json_.end(); ++it)
        if (upper(it.key()) == wanted) return &it.value();
    return nullptr;
}

bool TelvioReponse::has(std::string_view name) const {
    return find(name) != nullptr;
}

// An absent member, a boolean, an array or an object gives no value, which lets a caller tell "no
// number" from 0.
std::optional<double> TelvioReponse::number(std::string_view name) const {
    const nlohmann::json* v = find(name);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) {
        const xbase::ParsedNumber p = xbase::parseNumber(v->get<std::string>());
        return p.value;
    }
    return std::nullopt;
}

std::string TelvioReponse::text(std::string_view name) const {
    const nlohmann::json* v = find(name);
    if (!v) return {};
    if (v->is_string()) return plat::text::fromUtf8(v->get<std::string>());
    // Integers skip the double form, which would lose digits above 2^53, as a long identifier
    // might need. Other numbers are rounded by decimal, so 2.7 reads "3".
    if (v->is_number_integer()) return std::to_string(v->get<long long>());
    if (v->is_number()) return decimal(v->get<double>());
    if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
    return plat::text::fromUtf8(v->dump());
}

// An existing member is overwritten whatever its case. Adding "code" beside "Code" would leave two
// members for one name, and find would return only the first.
void TelvioReponse::set(std::string_view name, nlohmann::json value) {
    const std::string wanted = upper(name);
    for (auto it = json_.begin(); it != json_.end(); ++it)
        if (upper(it.key()) == wanted) {
            it.value() = std::move(value);
            return;
        }
    json_[std::string(name)] = std::move(value);
}

// --- encodings ---------------------------------------------------------------

std::string http::composant(std::string_view texte) {
    // Encoding works on UTF-8 bytes, so one cp1252 character may give several groups: "é" becomes
    // C3 A9 and then "%C3%A9".
    const std::string utf8 = plat::text::toUtf8(texte);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          std::string_view("-_.!~*'()").find(char(c)) != std::string_view::npos;
        if (kept)
            out += char(c);
        else
            out += pct(c);
    }
    return out;
}

std::string http::mconv(std::string_view texte) {
    return plat::text::toUtf8(texte);
}

std::string http::murlencode(std::string_view texte) {
    // Besides the eight the service expects encoded, the bytes that would
    // cut or bend a query address are encoded too.
    static constexpr std::string_view kEncoded = "\"%&'+,=`#\\^{|}[]<>";
    std::string out;
    out.reserve(texte.size() * 3);
    for (char ch : texte) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 33 && c <= 126 && kEncoded.find(char(c)) == std::string_view::npos)
            out += char(c);
        else
            out += pct(c);
    }
    return out;
}

// --- settings ------------------------------------------------------------------

http::http() = default;

http::~http() {
    Destroy();
}

// pAccesToken and pAccesSecret are not among these settings; they keep whatever the caller put
// there, and both are used for signing.
void http::lireParametres(const std::string& fichierIni) {
    pURL = ginird("PARAM", "URL", fichierIni);
    pCleAppli = ginird("PARAM", "CleAppli", fichierIni);
    pCleSecrete = ginird("PARAM", "CleSecrete", fichierIni);
    pSignature = ginird("PARAM", "Signature", fichierIni);
    pOAuth = ginird("PARAM", "OAuth", fichierIni);
}

void http::Init() {
    // The file name is appended directly, so gvekdossier must end with its separator.
    lireParametres(globals().gvekdossier + "Telvio.ini");
}

void http::Destroy() {}

// --- the signed query ------------------------------------------------------------

std::string http::nonce() {
    // The number runs from 0 to 100, 0.427 giving 43, and the unique name follows it. minitparam
    // adds the result unencoded, so the name must hold only characters allowed in a query.
    const long n = std::lround(100.0 * fraction());
    return std::to_string(n) + nomUnique();
}

// The signature is the two secrets joined by "&" and then encoded: "abc" and "xyz" give
// "oauth_signature=abc%26xyz". It does not depend on the other parameters, and any text holding
// the address must go through sansSecret before it is logged.
std::string http::msignature() const {
    return "oauth_signature=" + composant(pCleSecrete + "&" + pAccesSecret);
}

// Must run before percent encoding: in the older client "A&B" becomes "A&amp;B" and composant then
// writes "A%26amp%3BB". Done afterwards, it would find no "&" left.
std::string http::valeur(std::string v) const {
    if (!ancienne_) return v;
    std::string out;
    for (char c : v) out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

std::vector<std::string> http::parametresCommande() {
    xbase::Cursor& c = commande();
    std::vector<std::string> p;
    // An empty field leaves its parameter out altogether. The flag picks the encoding, murlencode
    // over UTF-8 bytes or composant, and the two differ for signs such as "@" and "/".
    const auto textIf = [&](const char* name, std::string_view field, bool utf8Bytes) {
        const std::string v = alltrim(champ(c, field));
        if (v.empty()) return;
        const std::string w = valeur(v);
        p.push_back(std::string(name) + "=" + (utf8Bytes ? murlencode(mconv(w)) : composant(w)));
    };
    p.push_back("send_type=" + composant(telvioSendType(champ(c, "AT_TYPCMDE"))));
    const bool sansPapier = pbPaperDisabled || ancienne_, sansTimbre = pbStampDisabled || ancienne_;
    const std::string typenv = alltrim(champ(c, "AT_TYPENV"));
    // Table values hold only letters, hyphens and underscores, so delivery type, paper and stamp
    // need no encoding.
    p.push_back("delivery_type=" + telvioDeliveryType(typenv));
    p.push_back("dla=" + composant(isoForm(c.get("AT_DLA"))));
    if (!sansPapier) p.push_back("paper=" + telvioPaper(champ(c, "AT_PAPIER")));
    if (!sansTimbre) p.push_back("stamp=" + telvioStamp(champ(c, "AT_TIMBRE")));
    textIf("manager_initials", "AT_INITM", false);
    textIf("manager_email", "AT_EMAILM", true);
    textIf("assistant_initials", "AT_INITA", false);
    textIf("assistant_email", "AT_EMAILA", true);
    if (!emptyDate(c.get("AT_DATIMAG"))) p.push_back("event_date=" + composant(isoForm(c.get("AT_DATIMAG"))));
    p.push_back("nbr_pages=" + composant(decimal(nombre(c, "AT_NBP"))));
    const std::string imm = alltrim(champ(c, "AT_IMM"));
    if (!imm.empty()) {
        p.push_back("building_number=" + composant(valeur(imm)));
        xbase::WorkAreas& w = xbase::workAreas();
        // The building table is optional: when it is not open, or holds no matching number, the
        // order carries building_number without an address.
        if (w.used("hkimm")) {
            xbase::WorkAreas::Saved keep(w);
            // The seek follows the active order, so NUM must be set first for the building number
            // to be the key.
            xbase::setOrder("NUM", "hkimm");
            if (xbase::seek(xbase::Value::text(champ(c, "AT_IMM")), "hkimm", false)) {
                xbase::Cursor& b = w.cursor("hkimm");
                const auto building = [&](const char* name, const char* field, bool utf8Bytes) {
                    const std::string v = valeur(alltrim(champ(b, field)));
                    if (!v.empty())
                        p.push_back(std::string(name) + "=" + (utf8Bytes ? murlencode(mconv(v)) : composant(v)));
                };
                building("building_address_1", "IM_NOM", true);
                building("building_address_2", "IM_ADR1", true);
                building("building_address_3", "IM_ADR2", true);
                building("building_zip_code", "IM_CP", false);
                building("building_city", "IM_VIL", true);
                const std::string pays = alltrim(champ(b, "IM_PAYS"));
                const std::string P = upper(pays);
                // The country is sent only for a building abroad: "France" or "fr" adds nothing,
                // "Belgique" adds building_country.
                if (!(P.empty() || P == "FRANCE" || P == "FRA" || P == "FR"))
                    p.push_back("building_country=" + murlencode(mconv(valeur(pays))));
            }
        }
    }
    if (typenv == "3") {
        textIf("janitor_name", "AT_NOMGAR", false);
        textIf("janitor_phone", "AT_PHONGAR", false);
        // These two texts may span several lines, so their carriage returns are marked before
        // encoding; they do not pass through valeur.
        for (auto [name, field] : {std::pair{"janitor_address", "AT_ADRGAR"},
                                   std::pair{"janitor_informations", "AT_INFOGAR"}}) {
            const std::string v = alltrim(champ(c, field));
            if (!v.empty()) p.push_back(std::string(name) + "=" + composant(retoursMarques(v)));
        }
        // The janitor dates are written day first, as "05/03/2024", unlike the ISO form of dla and
        // event_date.
        if (!emptyDate(c.get("AT_DATGAR")))
            p.push_back("janitor_delivered_date=" + composant(dayForm(c.get("AT_DATGAR"))));
        textIf("deposit_only", "AT_DEPSEUL", false);
        if (!emptyDate(c.get("AT_DATREC")))
            p.push_back("janitor_return_date=" + composant(dateTimeForm(c.get("AT_DATREC"))));
    }
    textIf("notes", "AT_CMT", true);
    return p;
}

// Names other than CreateCmd and ForwardCmd add nothing to the OAuth parameters. Every entry is
// preceded by "&", the first included, so callers end their address with "?" and append the result
// directly.
std::string http::minitparam(const std::string& fonction) {
    std::vector<std::string> p = {
        "oauth_consumer_key=" + composant(pCleAppli),
        "oauth_signature_method=" + composant(pSignature),
        "oauth_version=" + composant(pOAuth),
        "oauth_timestamp=" + std::to_string(epochNow()),
        "oauth_nonce=" + nonce(),
        "oauth_token=" + composant(pAccesToken),
    };
    if (fonction == "CreateCmd") {
        const std::vector<std::string> order = parametresCommande();
        p.insert(p.end(), order.begin(), order.end());
    } else if (fonction == "ForwardCmd") {
        p.push_back("status=Forwarded");
    }
    // Sorting covers whole "name=value" texts and comes before the signature is added, which keeps
    // the signature last whatever the order's parameters are.
    std::sort(p.begin(), p.end());
    p.push_back(msignature());
    std::string query;
    for (const std::string& s : p) query += "&" + s;
    return query;
}

// --- requests -----------------------------------------------------------------------

TelvioReponse http::mhttprequest(const std::string& methode, const std::string& adresse,
                                 const std::string& corps, const std::string& frontiere) {
    plat::net::HttpRequest r;
    r.method = methode;
    r.url = adresse;
    // Without body and boundary the request goes out as plain text; an upload needs both, since
    // the header must name the boundary used inside the body.
    if (corps.empty() && frontiere.empty()) {
        r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    } else {
        r.headers = {{"Content-Type", "multipart/form-data; boundary=" + frontiere},
                     {"Content-Length", std::to_string(corps.size())}};
        r.body = corps;
    }
    plat::net::HttpResponse response;
    // The failure is thrown again with its curl code unchanged, so a handler can still tell the
    // causes apart.
    try {
        response = plat::net::httpRequest(r);
    } catch (const plat::net::TransportError& e) {
        // The host's error handler tells the user; the address carries the
        // signature, so it is not repeated.
        throw plat::net::TransportError(
            e.curlCode(), plat::text::cp("Le service Telvio n'a pas pu être joint : ") + e.what());
    }
    // Only the body is read, not the HTTP status, so callers recognise a refusal through erreur().
    return TelvioReponse::fromBody(response.body, ancienne_);
}

// Both codes are checked before anything is sent; a refusal returns code 0 and a message naming
// the field and its value, which mlog can write like a service reply.
TelvioReponse http::mcreatecmd() {
    for (const char* code : {"AT_TYPCMDE", "AT_TYPENV"}) {
        const std::string v = champ(commande(), code);
        bool known = std::string(code) == "AT_TYPCMDE" ? !telvioSendType(v).empty()
                                                       : !telvioDeliveryType(v).empty();
        // The older copy knows the send types 1 to 4 only.
        if (ancienne_ && std::string(code) == "AT_TYPCMDE") {
            const std::string t = alltrim(v);
            known = t == "1" || t == "2" || t == "3" || t == "4";
        }
        // A code outside its table would make a malformed order: it is
        // refused here, as the service would refuse it.
        if (!known) {
            TelvioReponse r;
            r.set("code", 0);
            // Members hold UTF-8, as in a parsed reply, because text() converts back to cp1252
            // when reading.
            r.set("message", plat::text::toUtf8(plat::text::cp("Code inconnu dans la commande : ") +
                                                std::string(code) + " = " + alltrim(v)));
            return r;
        }
    }
    return mhttprequest("POST", pURL + "/api/orders/?" + minitparam("CreateCmd"));
}

// Ten hyphens and ten numbers of one to three digits give 20 to 40 characters, within the 70 that
// multipart allows.
std::string http::frontiere() {
    std::string b(10, '-');
    for (int i = 0; i < 10; ++i) b += std::to_string(std::lround(100.0 * fraction()));
    return b;
}

// Three parts in turn: order number, document type, file. The number comes from AT_IDCMDE of the
// current order, so the order must have been created and its identifier stored first.
std::string http::corpsDocument(const std::string& b) const {
    xbase::Cursor& c = commande();
    xbase::Cursor& d = document();
    std::string nom = valeur(nomFichier(champ(d, "QP_FICPJ")));
    // A name in a part header cannot end the header or the value.
    for (char& ch : nom)
        if (ch == '"' || ch == '\r' || ch == '\n') ch = '_';
    std::ifstream in(plat::winpath::toHost(alltrim(champ(d, "QP_FICPJ"))), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration. With the binary mode above, the bytes arrive unchanged.
    const std::string octets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string crlf = "\r\n";
    std::string body;
    body.reserve(octets.size() + 512);
    body += "--" + b + crlf + "Content-Disposition: form-data; name=\"order_id\"" + crlf +
            "Content-Type: text/plain" + crlf + crlf + decimal(nombre(c, "AT_IDCMDE")) + crlf;
    body += "--" + b + crlf + "Content-Disposition: form-data; name=\"document_type\"" + crlf +
            "Content-Type: text/plain" + crlf + crlf + alltrim(champ(d, "AT_TYPDOC")) + crlf;
    body += "--" + b + crlf + "Content-Disposition: form-data; name=\"file\"; filename=\"" +
            mconv(nom) + "\"" + crlf + "Content-Type: application/octet-stream" + crlf + crlf;
    body += octets;
    // The line break before the last boundary belongs to the delimiter, not to the file, and the
    // two closing hyphens mark the end of the body.
    body += crlf + "--" + b + "--" + crlf;
    return body;
}

TelvioReponse http::mcreatedoc() {
    const std::string query = minitparam("CreateDoc");
    // One boundary is drawn and given to both the body and the request header; a second call would
    // return another and the parts could not be found.
    const std::string b = frontiere();
    return mhttprequest("POST", pURL + "/api/documents/?" + query, corpsDocument(b), b);
}

TelvioReponse http::mstatecmd(const std::string& id) {
    return mhttprequest("GET", pURL + "/api/orders/" + id + "/?" + minitparam("StateCmd"));
}

TelvioReponse http::mstatedoc(const std::string& id) {
    return mhttprequest("GET", pURL + "/api/documents/" + id + "/?" + minitparam("StateDoc"));
}

// Takes the identifier as a number, as the table holds it, and writes it whole: 1234.0 addresses
// "/api/orders/1234/".
TelvioReponse http::mdeletecmd(double id) {
    return mhttprequest("DELETE", pURL + "/api/orders/" + decimal(id) + "/?" + minitparam("DeleteCmd"));
}

TelvioReponse http::mdeletedoc(const std::string& id) {
    return mhttprequest("DELETE", pURL + "/api/documents/" + id + "/?" + minitparam("DeleteDoc"));
}

// The new status travels in the query, where minitparam adds it; the PUT itself has no body.
TelvioReponse http::mforwardcmd(const std::string& id) {
    return mhttprequest("PUT", pURL + "/api/orders/" + id + "/?" + minitparam("ForwardCmd"));
}

// --- the error log ---------------------------------------------------------------------

void http::mlog(const TelvioReponse& reponse, const std::string& operation, const std::string& imm,
                const std::string& idCommande, const std::string& documentNom,
                const std::string& dossier) {
    const Globals& g = globals();
    // A dossier sends the record to its own log under gvekdata; with a blank one, or in the older
    // client, it goes to the shared log beside the settings.
    const std::string fichier = alltrim(dossier).empty() || ancienne_
                                    ? g.gvekdossier + "Telvio.log"
                                    : g.gvekdata + alltrim(dossier) + "\\Telvio.log";
    std::string record = maintenant() + " " + operation + "\r\n";
    if (!alltrim(imm).empty()) record += plat::text::cp("Copropriété : ") + imm + "\r\n";
    record += "Commande : " + alltrim(idCommande) + "\r\n";
    record += "Document : " + alltrim(plat::winpath::justFName(documentNom)) + "\r\n";
    // A reply without a numeric code is logged as 0, the same figure as a local refusal, so the
    // message line has to tell them apart.
    record += "Code : " + decimal(reponse.number("code").value_or(0)) + "\r\n";
    record += "Message : " + sansSecret(alltrim(reponse.text("message")), *this) + "\r\n";
    record += std::string(41, '-') + "\r\n";
    // Append mode keeps earlier records, and binary mode leaves the line ends as they were written
    // above.
    std::ofstream out(plat::winpath::toHost(fichier), std::ios::binary | std::ios::app);
    if (!out) return;  // nothing is shown when the log cannot be written
    out << record;
}

}  // namespace zd
