/*
 * Answers small questions about categories, accounts, civilities and lots, and fills in missing
 * dates in the ledger movements. Several lookups have two routes, requete for SQL Server and
 * chercher for a local table, and both leave the found row current in a cursor of the same name,
 * so the reading code after them is shared. Since searches may change the selected work area, the
 * lookups select the caller's area again before returning. The lot lists all come from listeLots,
 * which differs by filter and separator.
 */
#include "common/data/recherches.h"

#include <filesystem>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/mem.h"
#include "common/data/progression.h"
#include "common/data/sql.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using plat::text::cp;
using xbase::Value;

bool modeSql() {
    return globals().gcsql == "O";
}

// Runs the statement into the cursor named like its table, then gives it
// its order; true when it holds a row.
bool requete(const std::string& table, const std::string& conditions, const std::string& tri,
             const std::string& tag, const SqlVariables& v) {
    // Archived rows are left out on the server. The conditions refer to parameters by name, such
    // as ?lccategorie, and v must hold a value for each of them.
    sql& s = goSQL();
    s.sqlexecute("SELECT * FROM " + table + " WHERE pk_archive = 0 AND " + conditions +
                     " ORDER BY " + tri,
                 table, true, &v);
    xbase::WorkAreas& w = xbase::workAreas();
    // A statement that leaves no cursor counts as "not found", so callers cannot tell a failure
    // from an empty result.
    if (!w.used(table)) return false;
    s.sqlorder(table, tag);
    xbase::Cursor& c = w.cursor(table);
    // Going to the top after the order is set puts the first row in that order under the cursor;
    // being at the end there means the result is empty.
    c.goTop();
    return !c.eof();
}

// The order is set before the seek because the seek uses the active one. On success the record
// pointer stays on the row, where champ or a direct read takes its values.
bool chercher(std::string_view alias, std::string_view tag, const std::string& cle) {
    xbase::setOrder(tag, alias);
    return xbase::seek(Value::text(cle), alias);
}

std::string champ(std::string_view alias, std::string_view nom) {
    return alltrim(xbase::workAreas().cursor(alias).get(nom).str());
}

// Opens folder + table shared in a new area when it is not open.
void ouvrir(std::string_view table, const std::string& dossier) {
    // A table already open is left as it stands, and one opened here is not closed by the callers.
    xbase::WorkAreas& w = xbase::workAreas();
    if (w.used(table)) return;
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.exclusive = false;
    w.use(dossier + std::string(table), o);
}

// SET EXACT OFF for a walk on a partial key; at the end, however the walk
// ends, SET EXACT ON, the setting these procedures leave to their callers.
class ExactOffThenOn {
  public:
    ExactOffThenOn() { xbase::settings().exact = false; }
    ~ExactOffThenOn() { xbase::settings().exact = true; }
    ExactOffThenOn(const ExactOffThenOn&) = delete;
    ExactOffThenOn& operator=(const ExactOffThenOn&) = delete;
};

// Which lots to keep by departure date: all of them, those with no departure before a reference
// date, or those with no departure date at all.
enum class Garde { Tous, NonPartisAvant, JamaisPartis };

// Seeks the first lot of the building and co-owner in the order lt_lotc, then walks on until that
// pair changes. With no matching lot the text is empty.
std::string listeLots(std::string_view vfiche, Garde garde, std::string_view champDate,
                      bool avecLocal, std::string_view joint, bool apresChaque) {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::Cursor& fiche = w.cursor(vfiche);
    // Joined untrimmed, because the walk compares it with lt_imm and lt_cop joined in the same
    // way.
    const std::string cle = fiche.get("qp_imm").str() + fiche.get("qp_cop").str();
    const Value reference = champDate.empty() ? Value() : fiche.get(champDate);
    w.select("hklot");
    xbase::setOrder("lt_lotc", "hklot");
    xbase::Cursor& lots = w.cursor("hklot");
    // A partial key: the walk compares the building and co-owner parts.
    const ExactOffThenOn partielle;
    std::string liste;
    if (xbase::seek(Value::text(cle), "hklot")) {
        for (; !lots.eof(); lots.skip()) {
            if (lots.get("lt_imm").str() + lots.get("lt_cop").str() != cle) break;
            const Value depart = lots.get("lt_ddep");
            // A null date and an empty one, whose day number is 0, both mean that the co-owner has
            // not left.
            const bool sansDepart = depart.isNull() || depart.julian() == 0;
            bool garder = true;
            if (garde == Garde::JamaisPartis) garder = sansDepart;
            // Leaving on the reference day itself still counts as present: with a reference of 15
            // March, a departure on the 15th is kept and one on the 14th is dropped. A null
            // reference keeps everything.
            if (garde == Garde::NonPartisAvant)
                garder = sansDepart || reference.isNull() || depart.julian() >= reference.julian();
            if (!garder) continue;
            std::string item = avecLocal ? alltrim(lots.get("lt_local").str() + lots.get("lt_lot").str()) +
                                               " " + alltrim(lots.get("lt_lib").str())
                                         : alltrim(lots.get("lt_lib").str());
            // For lots A and B, this branch gives "A B " with a blank as separator, trailing blank
            // included; the other gives "A - B" with nothing at the end.
            if (apresChaque) {
                liste += item + std::string(joint);
            } else {
                if (!liste.empty()) liste += joint;
                liste += item;
            }
        }
    }
    w.select(vfiche);
    return liste;
}

}  // namespace

std::string donner_triencais() {
    xbase::WorkAreas& w = xbase::workAreas();
    const std::string avant = w.alias();
    // Read before the search, from the current row of jorubriq, which must therefore be open and
    // positioned. The local seek below uses this value with its padding.
    const std::string categorie = w.cursor("jorubriq").get("categorie").str();
    bool trouve;
    if (modeSql()) {
        SqlVariables v;
        // SQL Server ignores trailing blanks in the comparison; so do we.
        v.set("lccategorie", Value::text(std::string(xbase::trimRight(categorie))));
        trouve = requete("jocatego", "codcatego = ?lccategorie", "codcatego", "code", v);
    } else {
        trouve = chercher("jocatego", "code", categorie);
    }
    // A code that is not blank is returned untrimmed, so its column width is kept in the sort key.
    auto code = [&](const char* nom) {
        if (!trouve) return std::string("9");
        const std::string c(xbase::trimRight(w.cursor("jocatego").get(nom).str()));
        return alltrim(c).empty() ? std::string("9") : w.cursor("jocatego").get(nom).str();
    };
    const std::string tri1 = code("tri1catego"), tri2 = code("tri2catego");
    if (!avant.empty() && w.used(avant)) w.select(avant);
    // With one-character codes "1" and blank and a date of 5 March 2024, the key is "1202403059".
    return tri1 + globals().gmdate1.dtos() + tri2;
}

// Walks the whole table and stops at the first missing account, leaving the record pointer on that
// row. An empty table gives true.
bool test_existence_compte(std::string_view tc_nomtable) {
    xbase::WorkAreas& w = xbase::workAreas();
    const Globals& g = globals();
    auto absent = [](const std::string& debut, const std::string& compte) {
        plat::ui::messageBox(debut + compte + cp(" n'existe pas !") + "\r" + cp("veuillez le créer"),
                             0, "Dorsemi");
        return false;
    };
    w.select(tc_nomtable);
    xbase::Cursor& t = w.cursor(tc_nomtable);
    for (t.goTop(); !t.eof(); t.skip()) {
        const std::string compte = t.get("compte").str();
        // For "450000000123" the collective account is "450000", the individual part "000123", and
        // the key is the full twelve characters. A shorter value simply has an empty individual
        // part.
        const std::string collectif(xbase::trimRight(compte.substr(0, 6)));
        const std::string individuel(xbase::trimRight(compte.size() > 6 ? compte.substr(6, 6) : ""));
        const std::string cle(xbase::trimRight(compte));
        bool existe;
        if (modeSql()) {
            SqlVariables v;
            v.set("gcdossier", Value::text(g.gcdossier));
            v.set("gcfolio", Value::text(g.gcfolio));
            v.set("lccompte", Value::text(collectif));
            existe = requete("comcompt",
                             "pk_dossier = ?gcdossier AND pk_folio = ?gcfolio AND "
                             "UPPER(LTRIM(RTRIM(ncompte))) = ?lccompte",
                             "ncompte", "comcompt", v);
        } else {
            existe = chercher("comcompt", "comcompt", collectif);
        }
        // The search may have selected another area, so the walked table is selected again before
        // the result is used.
        w.select(tc_nomtable);
        if (!existe) return absent("Le compte collectif ", collectif);
        // A blank individual part means a purely collective account, and the second search is
        // skipped. Otherwise the individual account is looked up by its full number, not by its
        // last six characters.
        if (!individuel.empty()) {
            if (modeSql()) {
                SqlVariables v;
                v.set("gcdossier", Value::text(g.gcdossier));
                v.set("gcfolio", Value::text(g.gcfolio));
                v.set("lccompte", Value::text(plat::text::upper(cle)));
                existe = requete("comcompi",
                                 "pk_dossier = ?gcdossier AND pk_folio = ?gcfolio AND "
                                 "UPPER(LTRIM(RTRIM(ncompte))) = ?lccompte",
                                 "ncompte", "", v);
            } else {
                // The individual accounts in their current order.
                existe = xbase::seek(Value::text(cle), "comcompi");
            }
            w.select(tc_nomtable);
            if (!existe) return absent("Le compte individuel ", cle);
        }
    }
    return true;
}

std::string kseekciv(std::string_view valeur, std::string_view vfiche) {
    bool trouve;
    if (modeSql()) {
        SqlVariables v;
        v.set("lcvaleur", Value::text(std::string(xbase::trimRight(valeur))));
        trouve = requete("civilite", "civcode = ?lcvaleur", "civcode", "code", v);
    } else {
        trouve = chercher("civilite", "code", std::string(valeur));
    }
    std::string resultat;
    if (trouve) resultat = champ("civilite", "civabrege");
    xbase::workAreas().select(vfiche);
    return resultat;
}

// Reads the local table in both modes, opening it if needed.
std::string p01_tabciv(double tncivilite, int tnabreg) {
    xbase::WorkAreas& w = xbase::workAreas();
    const std::string avant = w.alias();
    std::string code = alltrim(xbase::strNumber(tncivilite, 10, 0));
    // Pads to the two characters used as key: 3 becomes "03", 12 stays "12".
    if (code.size() < 2) code.insert(0, 2 - code.size(), '0');
    ouvrir("civilite", globals().grepquilvana);
    std::string resultat;
    if (chercher("civilite", "code", code))
        resultat = champ("civilite", tnabreg == 1 ? "civabrege" : "civlib1");
    if (!avant.empty() && w.used(avant)) w.select(avant);
    return resultat;
}

std::string knumlots(std::string_view vfiche) {
    return listeLots(vfiche, Garde::Tous, {}, false, " ", true);
}
std::string knumlota(std::string_view vfiche) {
    return listeLots(vfiche, Garde::NonPartisAvant, "qp_date", false, " - ", false);
}
std::string knumlotr(std::string_view vfiche) {
    return listeLots(vfiche, Garde::NonPartisAvant, "qp_dat1", false, " - ", false);
}
std::string knumlotv(std::string_view vfiche) {
    return listeLots(vfiche, Garde::JamaisPartis, {}, true, " - ", false);
}

void kaffectetat(SqlVariables& portee, std::string_view var, Value valeur) {
    portee.set(var, std::move(valeur));
}

// The file is read from the process's current folder, so the result depends on where the program
// stands at the time of the call.
void cochiffr(SqlVariables& portee, std::string_view var, std::string_view valeur) {
    const MemVariables sauvees =
        readMemHost((std::filesystem::current_path() / "cochiffr.mem").string());
    // Saved values replace variables of the same name already in portee.
    for (const auto& [nom, v] : sauvees.all()) portee.set(nom, v);
    const std::string nom = "chiffr" + alltrim(valeur);
    const Value* v = portee.variable(nom);
    // The expression makes a copy before set runs, so v may point into portee itself. A name that
    // does not exist gives var a null value.
    portee.set(var, v ? *v : Value());
}

// The order date2000 groups the rows with an empty date under a blank key. Filling a date moves
// its row out of that group, so the loop seeks the first blank again after each update instead of
// skipping forward, and ends when none is left.
void maj_date2000() {
    xbase::WorkAreas& w = xbase::workAreas();
    ouvrir("commouvt", globals().grepquilvana);
    w.select("commouvt");
    xbase::setOrder("date2000", "commouvt");
    xbase::Cursor& c = w.cursor("commouvt");
    const Value vide = Value::text(std::string(8, ' '));
    const ExactOffThenOn partielle;
    auto premierVide = [&] { return xbase::seek(vide, "commouvt"); };
    auto estVide = [&] {
        const Value d = c.get("date_2000");
        return d.isNull() || d.julian() == 0;
    };
    if (premierVide()) {
        thermo_creer(cp("Mise à jour des dates en 2000 dans COMMOUVT"));
        while (!c.eof() && estVide()) {
            const std::string texte = c.get("date").str();
            int j = -1, m = -1, a = -1;
            // Expects dd/mm/yy with slashes at the third and sixth characters; anything after the
            // eighth is ignored. Parts that are not two digits stay at -1 and are rejected below.
            if (texte.size() >= 8 && texte[2] == '/' && texte[5] == '/') {
                auto nombre = [&](size_t p) {
                    const char x = texte[p], y = texte[p + 1];
                    return (x >= '0' && x <= '9' && y >= '0' && y <= '9') ? (x - '0') * 10 + (y - '0')
                                                                         : -1;
                };
                j = nombre(0);
                m = nombre(3);
                const int yy = nombre(6);
                // Two digits compare as text in the same order as numbers: "69" gives 2069 and
                // "70" gives 1970, so "05/03/99" becomes 5 March 1999.
                if (yy >= 0) a = (texte.substr(6, 2) < "70" ? 2000 : 1900) + yy;
            }
            if (j < 0 || m < 0 || a < 0 || !xbase::isValidYmd(a, m, j)) break;
            // The record number is noted before the write, so the unlock below names the row just
            // written. The table is shared, and freeing each row at once keeps other users from
            // waiting for the whole run.
            const int64_t r = c.recno();
            c.put("date_2000", Value::dateYmd(a, m, j));
            if (xbase::Table* t = w.table("commouvt")) t->unlockRecord(r);
            thermo_skip();
            if (!premierVide()) break;
        }
        // Reached when the walk is complete and also when it stops on an unreadable date, so the
        // window and the hourglass do not stay behind.
        thermo_detruire();
    }
}

}  // namespace zd
