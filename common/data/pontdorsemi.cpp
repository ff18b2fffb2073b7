/*
 * Carries a closing of accounts over to the management side in four steps that must run in this
 * order: initCloturePourDorsemi creates and opens the tables, a preparation fills the temporary
 * one and shows it, validationCloture appends its rows to the bridge table, and finCloture closes
 * both. The tables stay open between the calls and are found again by the alias taken from their
 * file name, so the same names must be passed throughout. The business object and the display form
 * are process-wide hooks, to be installed before a preparation runs. Separately,
 * majReglementsFaitsParDorsemi refreshes the flags that tell which settlements have been made.
 */
#include "common/data/pontdorsemi.h"

#include <cstdio>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/temporaires.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/query.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

// Held in a function-local static, built on first use, so it can be set from any initialisation
// code. The shared pointer keeps the object alive until another replaces it.
std::shared_ptr<MetierSyndic>& metier() {
    static std::shared_ptr<MetierSyndic> m;
    return m;
}

std::function<void(const std::string&)>& formulaire() {
    static std::function<void(const std::string&)> f;
    return f;
}

// Both the preparation and the display go through here. With no business object installed it
// throws an xBase "variable not found" error rather than returning an empty code, which would give
// wrong search keys.
std::string codeExercice(std::string_view immeuble, const Value& debut, const Value& fin) {
    if (!metier())
        throw xbase::Error(xbase::kVariableNotFound, "Variable 'GOMETIERSYNDIC' is not found.");
    return metier()->recherche_code_exercice(std::string(immeuble), debut, fin);
}

// The alias a table name opens under (its file stem).
std::string aliasDe(std::string_view table) {
    return plat::winpath::justStem(std::string(table));
}

// Adds the extension only when there is none: "clot" becomes "clot.dbf" and "clot.dbf" stays as it
// is. Creation and deletion of the temporary table both use it, so they reach the same file.
std::string avecDbf(std::string_view nom) {
    std::string n(nom);
    if (plat::winpath::justExt(n).empty()) n += ".dbf";
    return n;
}

// Deletion is best effort: a path that cannot be mapped to the host is skipped, and the result of
// the removal is ignored, so a file already gone is no error.
void supprimer(const std::string& chemin) {
    if (auto h = plat::winpath::mapper().tryToHost(chemin)) std::remove(h->c_str());
}

// Asks for a free work area, so opening a table does not push out the one in the current area.
xbase::UseOptions zoneLibre(std::string alias, bool exclusif = false) {
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.alias = std::move(alias);
    o.exclusive = exclusif;
    return o;
}

}  // namespace

// DATE_DEB and DATE_FIN are filled for a charges closing, NUMFICTVX for an exceptional one; the
// other group stays blank. A numeric width of 12 with 2 decimals counts the point, so the largest
// amount is 999999999.99.
const std::vector<xbase::FieldDef>& champsCloture() {
    static const std::vector<xbase::FieldDef> f = {
        {"DATE_CLOT", Type::Date, 8},        {"NUM_COPAIR", Type::Character, 6},
        {"CPT_COPAIR", Type::Character, 6},  {"NUM_RUB", Type::Character, 3},
        {"NUM_IMM", Type::Character, 6},     {"LBL_RUB", Type::Character, 80},
        {"MONTANT", Type::Numeric, 12, 2},   {"TVA", Type::Numeric, 12, 2},
        {"RECUP", Type::Logical, 1},         {"DATE_DEB", Type::Date, 8},
        {"DATE_FIN", Type::Date, 8},         {"NUMFICTVX", Type::Character, 3}};
    return f;
}

void setMetierSyndic(std::shared_ptr<MetierSyndic> objet) {
    metier() = std::move(objet);
}

void setFormulaireAffDorsemi(std::function<void(const std::string&)> f) {
    formulaire() = std::move(f);
}

// True means the caller may go on, which includes the case where the bridge is not installed and
// nothing is opened. The management name is given bare, since the folder and ".dbf" are added
// here.
bool initCloturePourDorsemi(std::string_view tcfichiertmp, std::string_view tcfichiergerance) {
    const Globals& g = globals();
    if (!g.gpontdorsemiinstalle) return true;
    const std::string chemin = g.grepgerance + std::string(tcfichiergerance) + ".dbf";
    // Written under a temporary name and renamed: a reader never sees half
    // a table.
    if (!plat::winpath::fileExists(chemin)) xbase::Table::create(chemin, champsCloture());
    try {
        // The bridge table is taken first: when it is held elsewhere, the user is told and false
        // is returned before any temporary table has been created.
        xbase::workAreas().use(chemin, zoneLibre(aliasDe(tcfichiergerance), true));
    } catch (const xbase::Error&) {
        plat::ui::messageBox(
            cp("Impossible de valider la clôture : ") + "\r" +
                cp(" - Soit un autre utilisateur valide une autre clôture ") + "\r" +
                cp(" - Soit le service Gérance est en cours de règlement ") + "\r" +
                cp("Veuillez réessayer ultérieurement."),
            int(plat::ui::Icon::Exclamation), "Quilvana");
        return false;
    }
    // Both tables remain open on return; finCloture is what closes them.
    const std::string tmp = avecDbf(tcfichiertmp);
    xbase::Table::create(tmp, champsCloture());
    xbase::workAreas().use(tmp, zoneLibre(aliasDe(tcfichiertmp), true));
    return true;
}

// Passes no works number, which makes preparationCloture fill the dates of the year.
void preparationClotureCharges(std::string_view imm, const Value& debut, const Value& fin,
                               QuotePart& qp) {
    const Globals& g = globals();
    if (!g.gpontdorsemiinstalle) return;
    preparationCloture(g.gfichiercloturechargestmp, imm, debut, fin, qp,
                       "Donner_montants_qp_charges_ssrub", g.gkpt_prop, cp("Clôture de charges"));
}

// The works number must not be empty: its presence is what selects the exceptional layout in
// preparationCloture.
void preparationClotureExcp(std::string_view imm, const Value& debut, const Value& fin,
                            QuotePart& qp, std::string_view travaux) {
    const Globals& g = globals();
    if (!g.gpontdorsemiinstalle) return;
    preparationCloture(g.gfichierclotureexcptmp, imm, debut, fin, qp,
                       "donner_montants_qp_excp_ssrub", g.gkpt_trav,
                       cp("Clôture d'appel exceptionnel"), travaux);
}

// Two nested walks: for each lot kept by copaireParamDansDorsemi, the named method of the
// quote-part object gives a cursor of amounts, and each of its rows becomes one row of the
// temporary table. That table must already be open, and hkrub too, for the headings. Unlike its
// two callers, this function does not test whether the bridge is installed.
void preparationCloture(std::string_view tcfichiertmp, std::string_view imm, const Value& debut,
                        const Value& fin, QuotePart& qp, std::string_view methode,
                        std::string_view compte, std::string_view titre,
                        std::string_view travaux) {
    auto& w = xbase::workAreas();
    const std::string lots = copaireParamDansDorsemi(imm);
    const std::string codex = codeExercice(imm, debut, fin);
    xbase::Cursor& cible = w.cursor(aliasDe(tcfichiertmp));
    xbase::Cursor& l = w.cursor(lots);
    const bool exceptionnel = !travaux.empty();
    for (l.goTop(); !l.eof(); l.skip()) {
        const std::string montants =
            qp.appeler(std::string(methode), l.get("k_coprop").str());
        xbase::Cursor& m = w.cursor(montants);
        for (m.goTop(); !m.eof(); m.skip()) {
            const std::string code = alltrim(m.get("code").str());
            // Both seeks below depend on this order. It is set again for each row, so nothing run
            // in between can leave another one active.
            xbase::setOrder("ru_codex", "hkrub");
            std::string sousLibelle;
            bool recup = false;
            // The key joins building, year code and heading code with no separator. The building
            // is used as received, so any padding it carries counts in the match.
            if (xbase::seek(Value::text(std::string(imm) + codex + code), "hkrub")) {
                sousLibelle = w.cursor("hkrub").get("ru_libe").str();
                recup = alltrim(w.cursor("hkrub").get("ru_recup").str()) == "O";
            }
            std::string libelle;
            // The parent heading shares the first three characters and ends in "000": for code
            // "601002" the first seek looks for "601002" and this one for "601000". When it is
            // missing, the label starts directly with " - ".
            if (xbase::seek(Value::text(std::string(imm) + codex + code.substr(0, 3) + "000"),
                            "hkrub"))
                libelle = alltrim(w.cursor("hkrub").get("ru_libe").str());
            libelle += " - " + alltrim(sousLibelle);
            cible.appendBlank();
            cible.put("num_imm", Value::text(std::string(imm)));
            cible.put("date_clot", fin);
            cible.put("num_copair", l.get("k_coprop"));
            cible.put("cpt_copair", Value::text(std::string(compte)));
            cible.put("montant", m.get("montant"));
            cible.put("tva", m.get("tva"));
            cible.put("recup", Value::logical(recup));
            // Keeps the last three characters, "002" for "601002"; a code of three characters or
            // fewer is kept whole.
            cible.put("num_rub", Value::text(code.size() > 3 ? code.substr(code.size() - 3) : code));
            cible.put("lbl_rub", Value::text(libelle));
            if (exceptionnel) {
                cible.put("numfictvx", Value::text(std::string(travaux)));
            } else {
                cible.put("date_deb", debut);
                cible.put("date_fin", fin);
            }
        }
        // Closed before the next lot asks for its own amounts, so that cursors do not pile up.
        w.close(montants);
    }
    w.close(lots);
    afficheResultatPreparation(tcfichiertmp, imm, debut, fin, titre);
}

// Works on a copy of the source, widened with the year code, the building name and the title, so
// the rows to be validated are not touched by the display. The name stays empty when the building
// is not found in hkimm.
void afficheResultatPreparation(std::string_view source, std::string_view imm, const Value& debut,
                                const Value& fin, std::string_view titre) {
    auto& w = xbase::workAreas();
    const std::string codex = codeExercice(imm, debut, fin);
    std::string nom;
    xbase::setOrder("NUM", "hkimm");
    if (xbase::seek(Value::text(std::string(imm)), "hkimm"))
        nom = w.cursor("hkimm").get("im_nom").str();

    xbase::Cursor& s = w.cursor(aliasDe(source));
    std::vector<xbase::FieldDef> champs = s.fields();
    champs.push_back({"CODEX", Type::Character, 10});
    champs.push_back({"NOM_COPRO", Type::Character, 30});
    champs.push_back({"TITRE", Type::Character, 50});
    const std::string chemin = DonnerTemporaire() + ".dbf";
    xbase::Table::create(chemin, champs);
    const std::string alias = aliasDe(chemin);
    // Declared before the table is opened, so it runs on every way out, including an exception
    // from the form. It closes first and deletes second, because Windows refuses to delete a file
    // that is still open.
    struct Nettoyer {
        std::string alias, chemin;
        ~Nettoyer() {
            xbase::workAreas().close(alias);
            supprimer(chemin);
        }
    } nettoyer{alias, chemin};
    xbase::Cursor& affichage = *w.use(chemin, zoneLibre(alias, true)).cursor;
    // Fields are matched by name; the three added columns arrive blank and are filled by the loop
    // below.
    xbase::appendFrom(affichage, s);
    for (affichage.goTop(); !affichage.eof(); affichage.skip()) {
        affichage.put("codex", Value::text(codex));
        affichage.put("nom_copro", Value::text(nom));
        affichage.put("titre", Value::text(std::string(titre)));
    }
    if (!formulaire())
        throw xbase::Error(xbase::kFileNotFound,
                           "File '" + globals().grepscx + "kaffdorsemi.scx' does not exist.");
    // The display table exists only until this call returns, so the form must not keep the alias
    // afterwards.
    formulaire()(alias);
}

// Needs both tables still open from initCloturePourDorsemi. Call it once per preparation: rows are
// appended without comparison, so a second call would add them again.
void validationCloture(std::string_view tcfichiertmp, std::string_view tcfichiergerance) {
    if (!globals().gpontdorsemiinstalle) return;
    auto& w = xbase::workAreas();
    xbase::appendFrom(w.cursor(aliasDe(tcfichiergerance)), w.cursor(aliasDe(tcfichiertmp)));
}

// Closing the bridge table frees it for other users, and its file stays. The temporary table is
// closed before its file is deleted. Skipping validationCloture before this call drops the
// prepared rows.
void finCloture(std::string_view tcfichiertmp, std::string_view tcfichiergerance) {
    if (!globals().gpontdorsemiinstalle) return;
    auto& w = xbase::workAreas();
    w.close(aliasDe(tcfichiergerance));
    w.close(aliasDe(tcfichiertmp));
    supprimer(avecDbf(tcfichiertmp));
}

// The result has a fixed cursor name, so one such list is in use at a time, and the caller closes
// it.
std::string copaireParamDansDorsemi(std::string_view tcnumcopro) {
    auto& w = xbase::workAreas();
    const std::string immeuble = alltrim(tcnumcopro);
    xbase::UseOptions o = zoneLibre("jolot_pont");
    // Lets the table be opened a second time under its own alias when it is already in use
    // elsewhere.
    o.again = true;
    xbase::Cursor& jolot = *w.use(globals().grepdatadorsemi + "001\\Jolot.dbf", o).cursor;
    auto lots = xbase::Query(jolot)
                    .where([&](xbase::Cursor& c) {
                        return alltrim(c.get("k_imm").str()) == immeuble && c.get("prel_k").boolean();
                    })
                    .intoCursor();
    w.close("jolot_pont");
    w.useCursor(lots, "coproDorsemi");
    return "coproDorsemi";
}

// Changes the file: pack physically removes the rows marked deleted, which the record count would
// otherwise include. A table of three rows all marked deleted is packed to zero and gives false. A
// missing file and one held by another user also give false.
bool verifReglementDorsemi(std::string_view chemin) {
    const std::string fichier(chemin);
    if (!plat::winpath::fileExists(fichier)) return false;
    std::unique_ptr<xbase::Table> t;
    try {
        t = xbase::Table::open(fichier, true);
    } catch (const xbase::Error&) {
        return false;
    }
    t->pack();
    const bool ligne = t->recordCount() > 0;
    t->close();
    return ligne;
}

// Without the bridge the four flags keep the values they had.
void majReglementsFaitsParDorsemi() {
    Globals& g = globals();
    if (!g.gpontdorsemiinstalle) return;
    g.gappelsprovregles = verifReglementDorsemi(g.gdorsemifichierappelsprov);
    g.gappelsexcpregles = verifReglementDorsemi(g.gdorsemifichierappelsexcp);
    g.gcloturechargereglee = verifReglementDorsemi(g.gdorsemifichiercloturechargesregle);
    g.gclotureexcpreglee = verifReglementDorsemi(g.gdorsemifichierclotureexcpregle);
}

}  // namespace zd
