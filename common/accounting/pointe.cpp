/*
 * Computes, for the days of a period, the cumulative credit less debit of the movement ledgers,
 * and marks the days with the lowest and highest totals. Property management and co-ownership each
 * fill their own column of one shared in-memory cursor, kVekpointe, with one row a day;
 * pointe_commune then adds the two, so it has to run after both. The four computations differ in
 * where the ledgers come from and how progress is shown, and all go through marcher. For several
 * folders, ouvrefichiers must come first, since it opens the ledgers, fills the global lists and
 * creates the cursor; fermefichiers ends the sequence. For one folder, pointe_gerance creates the
 * cursor and pointe_syndic reuses it, so that is their order.
 */
#include "common/accounting/pointe.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "common/accounting/grandlivre.h"
#include "common/accounting/texte.h"
#include "common/data/globals.h"
#include "common/data/sql.h"
#include "platform/ini/profile.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/workarea.h"

namespace zd {

using xbase::Type;
using xbase::Value;

// These empty bodies make the base class a silent display. The constructor falls back on it when
// given none, so the computations can call affichage_ without testing for null.
void AffichagePointe::messVisible(const std::string&, bool) {}
void AffichagePointe::messTexte(const std::string&, const std::string&) {}
void AffichagePointe::attenteOuvrir(const std::string&, const std::string&) {}
void AffichagePointe::attenteTextes(const std::string&, const std::string&) {}
void AffichagePointe::attenteFermer() {}
void AffichagePointe::echapCoupe() {}

namespace {

// The single-folder ledgers have fixed aliases; those opened by ouvrefichiers start with cmvtJ or
// cmvtK and so do not collide with them.
constexpr const char* kLivreGerance = "cmvtg";
constexpr const char* kLivreSyndic = "cmvts";
constexpr const char* kCurseurSql = "pointemvt";
// Start of the minimum: above any total the columns can hold.
constexpr Centimes kMinimumDepart{99999999999};

const std::string& cp(std::string_view utf8) {
    return plat::text::cp(utf8);
}

using compta::alltrim;

// Concerns property management alone: the co-ownership ledgers are read from files in either mode.
bool sqlGerance() {
    return globals().gcsql == "O";
}

// A value of an INI file as the product line reads it: one blank when the
// file, section or key is missing or the value is empty.
std::string lireIni(std::string_view section, std::string_view cle, std::string_view fichier) {
    std::string v = plat::ini::readString(section, cle, "", fichier);
    v = std::string(xbase::trimRight(v));
    return v.empty() ? std::string(" ") : v;
}

// The order matters, as callers use the positions: 0 and 1 go into ParametresGerance, 2 is only
// kept in the globals. The folder must end with its separator, because the file name is simply
// appended.
std::array<std::string, 3> parametresDorsemi(std::string_view dossier) {
    const std::string ini = std::string(dossier) + "Dorsemi.ini";
    return {lireIni("PARAM", "gmpropri", ini), lireIni("PARAM", "gmcptloc", ini),
            lireIni("PARAM", "gmcptfour", ini)};
}

// A ledger opened beside the host's own copy of the same file.
void ouvrirLivre(const std::string& chemin, const std::string& alias) {
    xbase::UseOptions o;
    o.alias = alias;
    o.again = true;
    o.area = xbase::kAliasArea;
    xbase::workAreas().use(chemin, o);
}

// The blank test comes first because fermefichiers also passes the empty slots of the folder list.
bool ouvert(std::string_view alias) {
    return !alias.empty() && xbase::workAreas().areaOf(alias) != 0;
}

// The live property-management movements of a folder and folio up to the
// end date, from the SQL table, in one query.
std::vector<Mouvement> mouvementsSql(const std::string& dossier, const std::string& folio,
                                     int32_t fin) {
    SqlVariables v;
    v.set("lcdossier", Value::text(dossier));
    v.set("lcfolio", Value::text(folio));
    // The bound is the day after, with a strict comparison, so a movement dated on the last day
    // with a time of day is still included: for an end on the 10th, the 10th at 15:30 is below the
    // 11th.
    v.set("ldlendemain", Value::date(fin + 1));
    std::vector<Mouvement> out;
    const int r = goSQL().sqlexecute(
        "SELECT compte, Date2, Montantd, Montantc FROM commouvt WHERE Pk_Archive = 0 AND "
        "Pk_Dossier = ?lcdossier AND Pk_Folio = ?lcfolio AND Date2 < ?ldlendemain",
        kCurseurSql, true, &v);
    // A failed query yields an empty list, the same result as a folder without movements.
    if (r >= 0 && ouvert(kCurseurSql)) {
        xbase::Cursor& c = xbase::workAreas().cursor(kCurseurSql);
        out = lireMouvements(c, "date2", fin);
    }
    // The alias is freed on every call, since livreSql may run a second query under the same name.
    xbase::workAreas().close(kCurseurSql);
    return out;
}

GrandLivre livreSql(const std::string& dossier, const std::string& folio,
                    const ParametresGerance& p, int32_t fin) {
    // For a folio other than "G", the amounts come from that folio while the days come from a
    // second query on "G". A movement dated on a day without any "G" movement still enters the
    // totals, but adds no day to the list.
    GrandLivre livre(Activite::Gerance, p, mouvementsSql(dossier, folio, fin));
    // The days walked are those of the management folio.
    if (folio != "G") livre.setJours(joursDe(mouvementsSql(dossier, "G", fin)));
    return livre;
}

GrandLivre livreDbf(std::string_view alias, Activite a, const ParametresGerance& p, int32_t fin) {
    xbase::Cursor& c = xbase::workAreas().cursor(alias);
    // The two kinds of ledger keep their date in different columns, date2 and date_2000.
    return GrandLivre(a, p, lireMouvements(c, a == Activite::Gerance ? "date2" : "date_2000", fin));
}

xbase::Cursor& vekpointe() {
    return xbase::workAreas().cursor(kVekpointe);
}

// The row of the day, appended when missing; returns its record number.
int64_t ligneDuJour(int32_t jour) {
    // Both activities come through here, so a date they share has a single row holding both
    // totals. The index key is the date as text, hence the DTOS form in the seek. The cursor is
    // left on the row, and marcher writes to it straight away.
    xbase::Cursor& c = vekpointe();
    xbase::setOrder("date", kVekpointe);
    if (!xbase::seek(Value::text(Value::date(jour).dtos()), kVekpointe, false)) {
        c.appendBlank();
        c.put("ddate", Value::date(jour));
    }
    return c.recno();
}

// Minimum and maximum of a column as the days come: ties go to the later day.
struct Extremes {
    Centimes minimum = kMinimumDepart;
    // The maximum starts at zero, so when every total is negative no row is noted for it and
    // marquer sets no "Z".
    Centimes maximum;
    int64_t ligneMin = 0;
    int64_t ligneMax = 0;
    void noter(Centimes t, int64_t ligne) {
        // Both tests accept equality: with 100, 300, 300 the maximum lands on the third day. The
        // first total of 100 sets both ends at once.
        if (t >= maximum) {
            maximum = t;
            ligneMax = ligne;
        }
        if (t <= minimum) {
            minimum = t;
            ligneMin = ligne;
        }
    }
};

// "A" on the minimum, then "Z" on the maximum; the column keeps no mark of
// an earlier computation.
void marquer(std::string_view colonne, const Extremes& e) {
    xbase::Cursor& c = vekpointe();
    if (c.recordCount() == 0) return;
    for (int64_t r = 1; r <= c.recordCount(); ++r) {
        c.go(r);
        c.put(colonne, Value::text(" "));
    }
    if (e.ligneMin > 0) {
        c.go(e.ligneMin);
        c.put(colonne, Value::text("A"));
    }
    // Written last, so "Z" replaces "A" when one row holds both extremes, as happens when a single
    // day is recorded.
    if (e.ligneMax > 0) {
        c.go(e.ligneMax);
        c.put(colonne, Value::text("Z"));
    }
}

// Outside product "J" the window name is empty, and the display is called with that empty name.
std::string fenetreGerance(const char* fenetreProduitJ) {
    return globals().glogiciel == "J" ? fenetreProduitJ : "";
}

}  // namespace

// What distinguishes one walk from another. The pointer to the days owns nothing, and the
// callables may refer to locals of the method that built them, so a Marche must be used while
// those are still alive.
struct pointe::Marche {
    int32_t debut = 0;
    int32_t fin = 0;
    const std::vector<int32_t>* jours = nullptr;
    std::function<Centimes(int32_t)> total;
    bool gerance = false;       // only totals above zero are recorded
    bool arretAvant = false;    // the walk also stops on the flag before a day
    const char* colonne = "";   // ncreditg or ncredits
    const char* marques = "";   // maxming or maxmins
    std::function<void(int32_t)> afficherJour;
    std::function<void()> interrompreDedans;
    std::function<void()> interrompreApres;  // property management only
};

// Returns false when the walk was interrupted. The totals written so far then stay in the cursor,
// but the column is not marked, since marquer runs only after a complete walk.
bool pointe::marcher(const Marche& m) {
    xbase::settings().exact = true;
    Extremes e;
    // A reference, not a copy: the flag can be raised while the display or the total is being
    // worked out, and each test must see its current value.
    const bool& arret = globals().garret;
    for (int32_t d = m.debut; d <= m.fin; d = jourSuivant(d, m.fin, *m.jours)) {
        if (m.arretAvant && arret) break;
        m.afficherJour(d);
        const Centimes t = m.total(d);
        // In property management a day at zero or below gets no row and does not count for the
        // minimum. pointe_syndic relies on this when it takes a zero in ncreditg as a sign that
        // the row is not from property management.
        if (!m.gerance || t > Centimes()) {
            const int64_t ligne = ligneDuJour(d);
            vekpointe().put(m.colonne, t.nombre(15));
            e.noter(t, ligne);
        }
        // Tested once the day is written, so the day during which the flag was raised keeps its
        // total.
        if (arret) {
            m.interrompreDedans();
            return false;
        }
    }
    // Reached with the flag up when arretAvant broke the loop, or when there was no day to walk.
    // Co-ownership sets no callable here, and its walk then ends as complete.
    if (m.interrompreApres && arret) {
        m.interrompreApres();
        return false;
    }
    marquer(m.marques, e);
    return true;
}

// Prepares the part common to the two single-folder walks; the caller still sets the columns and
// the stop rules. The ledger is held by reference and must outlive the Marche, whereas the window
// name and the texts are copied into the callables.
pointe::Marche pointe::marcheMess(GrandLivre& livre, const Value& debut, const Value& fin,
                                  const std::string& fenetre, std::string_view titre,
                                  std::string_view interruption) {
    const std::string t = cp(titre);
    affichage_->messVisible(fenetre, true);
    affichage_->messTexte(fenetre, t);
    Marche m;
    m.debut = debut.julian();
    m.fin = fin.julian();
    m.jours = &livre.jours();
    m.total = [&livre](int32_t d) {
        // The sums run up to and including the day rather than covering that day alone: credits of
        // 500 and debits of 120 so far give 380.
        const Sommes& s = livre.jusquAu(d);
        return s.credit - s.debit;
    };
    m.afficherJour = [this, fenetre, t](int32_t d) {
        affichage_->messTexte(fenetre, t + "\r" + xbase::dateText(Value::date(d)));
    };
    m.interrompreDedans = [this, fenetre, texte = cp(interruption)] {
        affichage_->echapCoupe();
        affichage_->messTexte(fenetre, texte);
        affichage_->messVisible(fenetre, false);
    };
    return m;
}

pointe::pointe(std::shared_ptr<AffichagePointe> affichage)
    : affichage_(affichage ? std::move(affichage) : std::make_shared<AffichagePointe>()) {}

// Columns ending in G, S and C hold property management, co-ownership and their sum, each with a
// one-character mark. The "date" index is required by ligneDuJour and pointe_commune, which select
// it by name.
void pointe::pointe_curseur() {
    std::vector<xbase::FieldDef> champs = {
        {"DDATE", Type::Date, 8, 0},        {"NCREDITG", Type::Numeric, 15, 2},
        {"MAXMING", Type::Character, 1, 0}, {"NCREDITS", Type::Numeric, 15, 2},
        {"MAXMINS", Type::Character, 1, 0}, {"NCREDITC", Type::Numeric, 15, 2},
        {"MAXMINC", Type::Character, 1, 0}};
    xbase::workAreas().useCursor(std::make_shared<xbase::MemCursor>(std::move(champs)),
                                 kVekpointe);
    xbase::indexOn({"date", "DTOS(ddate)", "", false, false}, kVekpointe);
}

// Leaves the parameters in the globals, where pointe_gerance reads them back right after the call.
// In SQL mode there is no ledger file to open.
void pointe::pointe_gerance_init(std::string_view dossier) {
    Globals& g = globals();
    const auto p = parametresDorsemi(dossier);
    g.gmpropri = p[0];
    g.gmcptloc = p[1];
    g.gmcptfour = p[2];
    if (!sqlGerance()) ouvrirLivre(std::string(dossier) + "commouvt", kLivreGerance);
}

void pointe::pointe_gerance_supp() {
    xbase::workAreas().close(kLivreGerance);
}

void pointe::pointe_syndic_init(std::string_view dossier) {
    ouvrirLivre(std::string(dossier) + "commouvt", kLivreSyndic);
}

void pointe::pointe_syndic_supp() {
    xbase::workAreas().close(kLivreSyndic);
}

// Sets up a new cursor, so totals already computed for co-ownership do not carry over. A blank
// folder returns false before anything is touched.
bool pointe::pointe_gerance(const Value& debut, const Value& fin, std::string_view dossier) {
    if (alltrim(dossier).empty()) return false;
    pointe_curseur();
    pointe_gerance_init(dossier);
    const Globals& g = globals();
    const ParametresGerance p{g.gmpropri, g.gmcptloc};
    GrandLivre livre = sqlGerance() ? livreSql(g.gcdossier, g.gcfolio, p, fin.julian())
                                    : livreDbf(kLivreGerance, Activite::Gerance, p, fin.julian());

    const std::string fenetre = fenetreGerance("vekgarantie");
    Marche m = marcheMess(livre, debut, fin, fenetre, "Pointe de garantie Gérance",
                          "Interruption du traitement : Pointe de garantie Gérance");
    m.gerance = true;
    m.arretAvant = true;
    // A stop seen before a day and one seen after it end with the same message.
    m.interrompreApres = m.interrompreDedans;
    m.colonne = "ncreditg";
    m.marques = "maxming";
    if (!marcher(m)) return false;
    affichage_->messTexte(fenetre, cp("Fin du traitement Gérance"));
    affichage_->messVisible(fenetre, false);
    if (!sqlGerance()) pointe_gerance_supp();
    return true;
}

bool pointe::pointe_syndic(const Value& debut, const Value& fin, std::string_view dossier) {
    if (alltrim(dossier).empty()) return false;
    if (!ouvert(kVekpointe)) pointe_curseur();
    // A repeated computation starts clean: no co-ownership total or mark
    // is left, nor any row that only it had made.
    {
        xbase::Cursor& c = vekpointe();
        for (int64_t r = 1; r <= c.recordCount(); ++r) {
            c.go(r);
            if (c.deleted()) continue;
            c.put("ncredits", Centimes().nombre(15));
            c.put("maxmins", Value::text(" "));
            // Rows with a property-management total are kept with only their co-ownership part
            // cleared; the others go, and ligneDuJour will append them again if the walk needs
            // them.
            if (Centimes::deValeur(c.get("ncreditg")) == Centimes()) c.remove();
        }
        // Removal only flags a row. Packing takes it out for good, which matters because marquer
        // goes through record numbers from 1 to recordCount without testing for deleted rows.
        if (auto* mc = dynamic_cast<xbase::MemCursor*>(&c)) mc->pack();
    }
    pointe_syndic_init(dossier);
    GrandLivre livre = livreDbf(kLivreSyndic, Activite::Syndic, {}, fin.julian());

    Marche m = marcheMess(livre, debut, fin, "", "Pointe de garantie Syndic",
                          "Interruption du traitement : Pointe de garantie Syndic");
    m.colonne = "ncredits";
    m.marques = "maxmins";
    if (!marcher(m)) return false;
    affichage_->messTexte("", cp("Fin du traitement Syndic"));
    affichage_->messVisible("", false);
    pointe_syndic_supp();
    return true;
}

// Fills the gaps before adding: a zero counts as no total for that day, and the last known one is
// carried forward. With property management at 100, 0, 120 and co-ownership at 0, 40, 0 over three
// days, the sums are 100, 140 and 160. Before its first total, a column counts as zero.
void pointe::pointe_commune() {
    if (!ouvert(kVekpointe)) return;
    xbase::Cursor& c = vekpointe();
    // Carrying forward only makes sense in date order, while rows are appended in the order the
    // walks met them.
    xbase::setOrder("date", kVekpointe);
    Centimes gerance, syndic;
    for (c.goTop(); !c.eof(); c.skip()) {
        Centimes g = Centimes::deValeur(c.get("ncreditg"));
        Centimes s = Centimes::deValeur(c.get("ncredits"));
        if (g != Centimes()) gerance = g;
        if (s != Centimes()) syndic = s;
        if (g == Centimes()) c.put("ncreditg", gerance.nombre(15));
        if (s == Centimes()) c.put("ncredits", syndic.nombre(15));
        c.put("ncreditc", (Centimes::deValeur(c.get("ncreditg")) +
                           Centimes::deValeur(c.get("ncredits")))
                              .nombre(15));
    }
    Extremes e;
    // A second walk, again by date, so that equal sums are settled in favour of the later day.
    for (c.goTop(); !c.eof(); c.skip()) e.noter(Centimes::deValeur(c.get("ncreditc")), c.recno());
    marquer("maxminc", e);
}

void pointe::ouvrefichiers(std::string_view liste, std::string_view racineGerance,
                           std::string_view racineSyndic) {
    Globals& g = globals();
    auto& fichiers = g.gaFichiersPointeMulti;
    auto& params = g.gaParamDorsemi;
    // The two lists run in parallel: row i of one belongs to row i of the other, and
    // pointe_gerance_multi depends on it. Both start with a blank row 0, which the computations
    // skip because its names are empty.
    fichiers.assign(1, {"", ""});
    params.assign(1, {"", "", ""});
    const bool sql = sqlGerance();
    xbase::Cursor& l = xbase::workAreas().cursor(liste);
    const int fSel = l.fieldIndex("selection");
    for (l.goTop(); !l.eof(); l.skip()) {
        // Without a selection field in the list, no folder is taken.
        if (fSel < 0 || !l.get(fSel).boolean()) continue;
        const std::string code = alltrim(l.get("code").str());
        const std::string dosk = alltrim(l.get("dosk").str());
        bool ajoute = false;
        if (!code.empty()) {
            fichiers.push_back({"", ""});
            params.push_back(parametresDorsemi(std::string(racineGerance) + code + "\\"));
            ajoute = true;
            if (sql) {
                bool deja = false;
                // In SQL mode the slot holds the folder code itself. The loop stops short of the
                // row just added, and a code already listed leaves a blank slot, so the folder is
                // counted once.
                for (size_t i = 0; i + 1 < fichiers.size(); ++i) deja = deja || fichiers[i][0] == code;
                fichiers.back()[0] = deja ? "" : code;
            } else {
                const std::string alias = "cmvtJ" + code;
                // The same rule for files: if code 12 is selected twice, the alias is already open
                // the second time, the slot stays blank and the ledger is not added twice.
                if (!ouvert(alias)) {
                    ouvrirLivre(std::string(racineGerance) + code + "\\commouvt", alias);
                    fichiers.back()[0] = alias;
                }
            }
        }
        if (!dosk.empty() && !alltrim(racineSyndic).empty()) {
            // The code "DU" stands for the ledger directly under the co-ownership root; other
            // codes name a subfolder.
            const std::string chemin = std::string(racineSyndic) +
                                       (dosk == "DU" ? std::string("commouvt") : dosk + "\\commouvt");
            const std::string alias = "cmvtK" + dosk;
            // A line with only a co-ownership folder still gets a row in both lists, with blank
            // parameters, to keep them aligned. Otherwise the two ledgers of a line share one row,
            // slot 0 for property management and slot 1 for co-ownership.
            if (!ajoute) {
                fichiers.push_back({"", ""});
                params.push_back({"", "", ""});
            }
            if (!ouvert(alias)) {
                ouvrirLivre(chemin, alias);
                fichiers.back()[1] = alias;
            } else {
                fichiers.back()[1] = "";
            }
        } else if (ajoute) {
            fichiers.back()[1] = "";
        }
    }
    pointe_curseur();
}

void pointe::fermefichiers() {
    Globals& g = globals();
    const bool sql = sqlGerance();
    for (const auto& f : g.gaFichiersPointeMulti) {
        // In SQL mode slot 0 is a folder code and not an alias, so there is nothing to close for
        // it; slot 1 is an alias in both modes.
        if (!sql && ouvert(f[0])) xbase::workAreas().close(f[0]);
        if (ouvert(f[1])) xbase::workAreas().close(f[1]);
    }
    g.gaFichiersPointeMulti.clear();
    g.gaParamDorsemi.clear();
}

namespace {

// The ledgers of the chosen folders for one activity: row number in the
// folder list and its ledger.
struct LivreDossier {
    size_t ligne = 0;
    GrandLivre livre;
};

std::vector<int32_t> joursReunis(const std::vector<LivreDossier>& livres) {
    std::vector<int32_t> tous;
    for (const auto& l : livres) tous.insert(tous.end(), l.livre.jours().begin(), l.livre.jours().end());
    // Sorting has to come first, as unique only drops neighbours: days 1, 3 and 2, 3 become 1, 2,
    // 3.
    std::sort(tous.begin(), tous.end());
    tous.erase(std::unique(tous.begin(), tous.end()), tous.end());
    return tous;
}

// The day's total over the chosen folders: each folder's debit and credit
// sums count when above zero, so a folder without any group in credit adds
// nothing.
Centimes totalDossiers(std::vector<LivreDossier>& livres, int32_t d, size_t n,
                       AffichagePointe& affichage) {
    Sommes jour;
    const std::string date = xbase::dateText(Value::date(d));
    for (auto& l : livres) {
        affichage.attenteTextes(date, cp("Dossier n° ") + std::to_string(l.ligne + 1) + "/" +
                                          std::to_string(n));
        const Sommes& s = l.livre.jusquAu(d);
        // Debit and credit are tested separately. Folders with credit 500, debit 200 and credit
        // 50, debit -30 give 550 - 200 = 350; the -30 is ignored.
        if (s.debit > Centimes()) jour.debit += s.debit;
        if (s.credit > Centimes()) jour.credit += s.credit;
    }
    return jour.credit - jour.debit;
}

}  // namespace

bool pointe::pointe_gerance_multi(const Value& debut, const Value& fin) {
    const Globals& g = globals();
    const bool sql = sqlGerance();
    std::vector<LivreDossier> livres;
    for (size_t i = 0; i < g.gaFichiersPointeMulti.size(); ++i) {
        const std::string& entree = g.gaFichiersPointeMulti[i][0];
        if (entree.empty()) continue;
        // The same index serves both global lists; at() throws if the parameter list is the
        // shorter one.
        const auto& pr = g.gaParamDorsemi.at(i);
        const ParametresGerance p{pr[0], pr[1]};
        livres.push_back({i, sql ? livreSql(entree, "G", p, fin.julian())
                                 : livreDbf(entree, Activite::Gerance, p, fin.julian())});
    }
    const std::string titre = cp("Pointe de garantie Gérance");
    affichage_->attenteOuvrir(fenetreGerance("vekgarantiemulti"), titre);
    auto interrompre = [&](const std::string& texte) {
        affichage_->echapCoupe();
        affichage_->attenteTextes(texte, "");
        affichage_->attenteFermer();
    };
    // Built once all ledgers are loaded, so a day known to a single folder is walked for all of
    // them. The Marche keeps a pointer to this local, which lives until marcher has returned.
    const std::vector<int32_t> jours = joursReunis(livres);
    const size_t n = g.gaFichiersPointeMulti.size();
    Marche m;
    m.debut = debut.julian();
    m.fin = fin.julian();
    m.jours = &jours;
    m.total = [&](int32_t d) { return totalDossiers(livres, d, n, *affichage_); };
    m.gerance = true;
    m.colonne = "ncreditg";
    m.marques = "maxming";
    m.afficherJour = [](int32_t) {};
    m.interrompreDedans = [&] {
        interrompre(cp("Interruption du traitement : Pointe de garantie Gérance"));
    };
    // As arretAvant stays off here, this serves a flag found up after a walk that covered no day,
    // such as a start later than the end.
    m.interrompreApres = [&] { interrompre(cp("Interruption du traitement")); };
    if (!marcher(m)) return false;
    affichage_->attenteTextes(cp("Fin du traitement Gérance"), "");
    affichage_->attenteFermer();
    return true;
}

// Reads slot 1 of the folder list, which holds file aliases even in SQL mode. It writes to the
// cursor as it stands, next to the property-management column, without the clearing that
// pointe_syndic does first.
bool pointe::pointe_syndic_multi(const Value& debut, const Value& fin) {
    const Globals& g = globals();
    std::vector<LivreDossier> livres;
    for (size_t i = 0; i < g.gaFichiersPointeMulti.size(); ++i) {
        const std::string& entree = g.gaFichiersPointeMulti[i][1];
        if (entree.empty()) continue;
        livres.push_back({i, livreDbf(entree, Activite::Syndic, {}, fin.julian())});
    }
    affichage_->attenteOuvrir(fenetreGerance("vekgarantiemulti"), cp("Pointe de garantie Syndic"));
    const std::vector<int32_t> jours = joursReunis(livres);
    const size_t n = g.gaFichiersPointeMulti.size();
    Marche m;
    m.debut = debut.julian();
    m.fin = fin.julian();
    m.jours = &jours;
    m.total = [&](int32_t d) { return totalDossiers(livres, d, n, *affichage_); };
    // With gerance left off, days at zero or below are recorded too and can carry the minimum.
    m.colonne = "ncredits";
    m.marques = "maxmins";
    m.afficherJour = [](int32_t) {};
    m.interrompreDedans = [&] {
        affichage_->echapCoupe();
        affichage_->attenteTextes(cp("Interruption du traitement"), "");
        affichage_->attenteFermer();
    };
    if (!marcher(m)) return false;
    affichage_->attenteTextes(cp("Fin du traitement Syndic"), "");
    affichage_->attenteFermer();
    return true;
}

}  // namespace zd
