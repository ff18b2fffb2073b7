/*
 * Opens the bank reconciliation tables and the ledgers behind them, then builds in memory the list
 * of bank accounts with their balances, bank identity and reconciliation state. _mouverturetables
 * comes first: it leaves its tables open under fixed aliases, and _mselectioncomptes finds them
 * again through those aliases rather than through parameters. The product code from produitRappro
 * and modeSql() choose the tables, tags and folders at each step. In SQL mode the same aliases
 * hold local copies of query results, so the later code reads both kinds alike. _mfermeturetables
 * closes the reconciliation tables but leaves the ledgers open.
 */
#include "common/accounting/rapprochement.h"

#include <thread>
#include <unordered_map>

#include "common/accounting/champs.h"
#include "common/accounting/texte.h"
#include "common/data/bdsele.h"
#include "common/data/globals.h"
#include "common/data/sql.h"
#include "platform/ini/profile.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

using compta::alltrim;
using compta::egal;
using compta::rtrim;
using xbase::Value;
using namespace compta;

namespace {

const std::string& cp(std::string_view utf8) {
    return plat::text::cp(utf8);
}

// Takes the first day of the following month and steps back one day, so month lengths and leap
// years need no table. For 15 February 2024, m becomes 3 and the day before 1 March is 29
// February. In December m passes 12, so it wraps to January of the next year and gives 31
// December.
Value finDeMois(int32_t jour) {
    int a, m, j;
    xbase::ymdFromJulian(jour, a, m, j);
    if (++m > 12) {
        m = 1;
        ++a;
    }
    return Value::date(xbase::julianFromYmd(a, m, 1) - 1);
}

// Tags of the local copies of the SQL tables, as the searches of the
// reconciliation compose their keys.
struct TagLocal {
    const char* table;
    const char* nom;
    const char* cle;
    const char* champ;  // the tag is made only when the copy has it
};
// The three amount tags have numeric keys, the account number plus the amount: account "512000"
// with a debit of 100.50 is filed under 512100.50. A search has to compose the same sum.
constexpr TagLocal kTagsLocaux[] = {
    {"rappba", "DATE", "compte + DTOS(date)", "date"},
    {"rappbq", "compte", "compte", "compte"},
    {"rappdt", "piece", "compte + UPPER(piece)", "piece"},
    {"rappdt", "debit", "VAL(compte) + debit", "debit"},
    {"rappdt", "credit", "VAL(compte) + credit", "credit"},
    {"rappdt", "montant", "VAL(compte) + montant", "montant"},
    {"rappdt", "MVTREC", "STR(mvtrecno, 10)", "mvtrecno"},
    {"rappdt", "compte", "compte", "compte"},
};

void tagsLocaux(const char* table) {
    if (!ouvert(table)) return;
    xbase::Cursor& c = zones().cursor(table);
    for (const TagLocal& t : kTagsLocaux)
        if (std::string_view(t.table) == table && c.fieldIndex(t.champ) >= 0)
            xbase::indexOn({t.nom, t.cle, "", false, false}, table);
    // numbord may be numeric or character depending on the copy, and the key expression must suit
    // its type. Both forms give the same key: account "512000" with number 42 is filed under
    // "51200042", padding aside.
    const int f = c.fieldIndex("numbord");
    if (std::string_view(table) == "rappdt" && f >= 0) {
        const bool nombre = c.field(f).type != xbase::Type::Character;
        xbase::indexOn({"numbord",
                        nombre ? "compte + ALLTRIM(STR(numbord, 10))" : "compte + ALLTRIM(numbord)",
                        "", false, false},
                       table);
    }
    xbase::setOrder("", table);
}

// A row counts as empty on these four fields alone; one that carries just an account or a date is
// still empty.
bool ligneVide(xbase::Cursor& c) {
    return alltrim(texte(c, "piece")).empty() && alltrim(texte(c, "libelle")).empty() &&
           montant(c, "debit") == Centimes() && montant(c, "credit") == Centimes();
}

// A number of the product's version.ini.
double versionProduit() {
    const std::string v =
        plat::ini::readString("VERSION", "gversion", "", globals().gvekprg + "version.ini");
    return xbase::parseNumber(v).value;
}

// A bank identity found for an account.
struct Identite {
    std::string banque, guichet, numcompte, domiciliation, clerib;
};

Identite identiteDe(xbase::Cursor& c) {
    return {texte(c, "codeetabl"), texte(c, "codeguich"), texte(c, "numcompt"),
            alltrim(texte(c, "domiciliat")), texte(c, "numrib")};
}

// Journals (their bank account to their bank reference) and the bank
// references of "J" and "P", read once for the whole account table.
class IdentitesJournaux {
  public:
    void lire(xbase::Cursor& journaux, xbase::Cursor& references) {
        // try_emplace keeps the first row met for a key, so with duplicates the order of the walk
        // decides. Keys are trimmed on both sides because the two tables may store them at
        // different widths.
        for (journaux.goTop(); !journaux.eof(); journaux.skip())
            coderefs_.try_emplace(alltrim(texte(journaux, "kjourn3")),
                                  alltrim(texte(journaux, "coderef")));
        for (references.goTop(); !references.eof(); references.skip())
            identites_.try_emplace(alltrim(texte(references, "coderef")), identiteDe(references));
    }
    // Two steps: account to bank reference, then reference to identity. A miss at either step
    // gives an Identite with empty fields, not an error.
    Identite de(const std::string& compte) const {
        auto j = coderefs_.find(alltrim(compte));
        if (j == coderefs_.end()) return {};
        auto r = identites_.find(j->second);
        return r == identites_.end() ? Identite{} : r->second;
    }

  private:
    std::unordered_map<std::string, std::string> coderefs_;
    std::unordered_map<std::string, Identite> identites_;
};

// Rows of an open table whose key field begins with "5", from the first
// key of that tag beginning with "5".
template <class Ligne>
void comptesBanque(std::string_view alias, std::string_view tag, std::string_view champ,
                   Ligne ligne) {
    // The walk stops at the first key not beginning with "5", which is right only while the tag
    // keeps the rows sorted. The callback must therefore neither move this cursor nor change its
    // order. With no such account it is not called at all.
    xbase::Cursor& c = zones().cursor(alias);
    xbase::setOrder(tag, alias);
    if (!chercher(Value::text("5"), alias, false)) return;
    for (; !c.eof() && texte(c, champ).substr(0, 1) == "5"; c.skip()) ligne(c);
}

}  // namespace

// Product "L" is handled as "J", so the tests in this code name only "J". Compare this result, not
// glogiciel itself.
std::string produitRappro() {
    const std::string& p = globals().glogiciel;
    return p == "L" ? std::string("J") : p;
}

// Fixed-width key of 5 + 5 + 11 characters: a short part is filled with blanks on the right, so
// guichet "123" takes five places and numcompte still starts at the eleventh. The RIB key is not
// part of it.
std::string CompteRappro::identite() const {
    return xbase::padRight(banque, 5) + xbase::padRight(guichet, 5) + xbase::padRight(numcompte, 11);
}

// The shared instance starts out null. It is returned by reference, so a caller can set or release
// it through this function.
std::shared_ptr<rapprochement>& goMetierVekRapp() {
    static std::shared_ptr<rapprochement> o;
    return o;
}

// Both arrays start with one placeholder element; accounts are stored and searched from index 1.
rapprochement::rapprochement() : _pTableauDesComptes(1), _pTableauMulti(1) {
    Init();
}

void rapprochement::supprimerLignesVides() {
    xbase::Cursor& c = zones().cursor("rappba");
    xbase::Table* t = zones().table("rappba");
    for (c.goTop(); !c.eof(); c.skip()) {
        if (!ligneVide(c)) continue;
        c.remove();
        // The row lock is released at once, so that other workstations are not held up during the
        // walk.
        if (t) t->unlockRecord(c.recno());
    }
}

// Returns true with the table open in shared mode, or false when the user gives up waiting. The
// exclusive attempt comes first because packing needs the table to itself.
bool rapprochement::ouvrirRapprochement(const char* table, const char* nom) {
    const std::string chemin = globals().gvekdata + table;
    xbase::UseOptions partage;
    partage.alias = table;
    partage.area = xbase::kAliasArea;
    partage.exclusive = false;
    // Alone on the table: compact it, then share it.
    try {
        xbase::UseOptions exclusif = partage;
        exclusif.exclusive = true;
        zones().use(chemin, exclusif);
        // Must come before pack(): removal marks the rows, and the pack then takes them out of the
        // file.
        if (std::string_view(table) == "rappba") supprimerLignesVides();
        zones().table(table)->pack();
        zones().close(table);
        zones().use(chemin, partage);
        plat::ui::boxes().clearNotice();
        return true;
    } catch (const xbase::Error&) {
        // Reached when any step above fails, be it the exclusive opening, the pack or the shared
        // reopening. The area is closed so that the wait below starts from a clean alias.
        zones().close(table);
    }
    // Another workstation has it: wait for the shared opening.
    plat::ui::Boxes& b = plat::ui::boxes();
    const std::string attente =
        cp("Veuillez patienter quelques instants, ouverture des rapprochements - ") + nom;
    auto limite = std::chrono::steady_clock::now() + attenteTables;
    for (;;) {
        b.notice(attente, 0);
        try {
            zones().use(chemin, partage);
            b.clearNotice();
            return true;
        } catch (const xbase::Error&) {
        }
        // The deadline is tested after an attempt, so each waiting period tries at least once. Yes
        // grants another period of attenteTables; any other answer ends the wait with the table
        // closed.
        if (std::chrono::steady_clock::now() >= limite) {
            plat::ui::MessageBoxRequest q;
            q.text = cp("Ouverture des fichiers de rapprochements (") + nom + ") \r" +
                     cp("Voulez-vous attendre encore un peu ?");
            q.title = cp("Compression des données");
            q.buttons = plat::ui::Buttons::YesNo;
            if (b.messageBox(q) != plat::ui::Yes) {
                b.clearNotice();
                return false;
            }
            limite = std::chrono::steady_clock::now() + attenteTables;
        }
        // The pause blocks the calling thread between two attempts.
        std::this_thread::sleep_for(essaiTables);
    }
}

void rapprochement::ouvrirRapprochementSql() {
    sql& s = goSQL();
    const char* dossier = " WHERE pk_archive = 0 AND pk_dossier = ?gcdossier AND pk_folio = ?gcfolio";
    s.sqlpack("rappdt", true);
    charger(std::string("SELECT * FROM rappdt") + dossier, "rappdt");
    SqlVariables v = dossierFolio();
    // Empty rows are archived here rather than deleted, and this must precede the loading of
    // rappba, which takes only rows with pk_archive = 0. A null piece or libelle counts as empty,
    // but a null debit or credit does not equal 0, so such a row stays.
    s.sqlexecute(std::string("UPDATE rappba SET pk_archive = 1") + dossier +
                     " AND RTRIM(COALESCE(piece, '')) = '' AND RTRIM(COALESCE(libelle, '')) = ''"
                     " AND debit = 0 AND credit = 0",
                 "rappdt", true, &v);
    s.sqlpack("rappba", true);
    charger(std::string("SELECT * FROM rappba") + dossier, "rappba");
    // The copies have just been loaded, so their search tags are built now, once the rows are in
    // place.
    tagsLocaux("rappdt");
    tagsLocaux("rappba");
}

// Opens the ledger of the current product under common aliases, with the tag its readers rely on.
// A product code not listed here opens nothing.
void rapprochement::ouvrirLivres() {
    const Globals& g = globals();
    const std::string p = produitRappro();
    if (p == "J") {
        if (modeSql()) return;  // the Dorsemi ledger is queried where it is read
        bdsele("comcompt", "comcompt", g.gvekdata);
        bdsele("commouvt", "comjdate", g.gvekdata);
        bdsele("comjour", "comjour", g.gvekdata);
        // From version 391 on, the bank references are in the data folder; with 390 they are still
        // read from the common folder.
        bdsele("jrefbque", "coderef", versionProduit() >= 391 ? g.gvekdata : g.gvekcommun);
    } else if (p == "K") {
        bdsele("comcompt", "comcompt", g.gvekcommun);
        bdsele("commouvt", "date2000", g.gvekdata);
        bdsele("comjour", "comjour", g.gvekdata);
    } else if (p == "P") {
        bdsele("comcompt", "comcompt", g.gvekdata);
        bdsele("commouvt", "comjdate", g.gvekdata);
        bdsele("comjour", "comjour", g.gvekdata);
        bdsele("jrefbque", "coderef", g.gvekcommun);
    } else if (p == "PW") {
        bdsele("comcompt", "COLLECTIF", g.gvekdata);
        bdsele("commouvt", "DATPIECE", g.gvekdata);
        bdsele("comjour", "NUMERO", g.gvekdata);
    }
}

// On false the opening stopped midway: the tables that follow, ledgers included, were not opened,
// and the caller must not go on to read them.
bool rapprochement::_mouverturetables() {
    plat::ui::Boxes& b = plat::ui::boxes();
    // Areas left from an earlier call are closed first, since this program's own use of a table
    // would stand in the way of the exclusive opening.
    zones().close("rappdt");
    zones().close("rappba");
    b.notice(cp("Veuillez patienter quelques instants, ouverture des rapprochements bancaires ..."),
             0);
    const Globals& g = globals();
    if (modeSql()) {
        ouvrirRapprochementSql();
    } else {
        if (!ouvrirRapprochement("rappdt", "RAPPDT")) return false;
        if (!ouvrirRapprochement("rappba", "RAPPBA")) return false;
    }
    // The shared path of ouvrirRapprochement does not clean the table, so empty rows are removed
    // here too. They are only marked, as nothing packs the table at this point.
    if (ouvert("rappba")) supprimerLignesVides();
    if (modeSql()) {
        const char* dossier =
            " WHERE pk_archive = 0 AND pk_dossier = ?gcdossier AND pk_folio = ?gcfolio";
        charger(std::string("SELECT * FROM rappbq") + dossier, "rappbq");
        tagsLocaux("rappbq");
        charger(std::string("SELECT * FROM rappsais") + dossier, "rappsais");
    } else {
        for (const char* t : {"rappbq", "rappref", "rappsais"}) bdsele(t, "", g.gvekdata);
    }
    ouvrirLivres();
    return true;
}

void rapprochement::_mfermeturetables() {
    // Filters are cleared before the product test because "PW" keeps these tables open, and a
    // filter left on them would hide rows from the next reader.
    for (const char* t : {"rappdt", "rappba"})
        if (ouvert(t)) zones().cursor(t).clearFilter();
    const bool sqlMode = modeSql();
    if (produitRappro() != "PW") {
        for (const char* t : {"rappba", "rappbq", "rappdt"}) zones().close(t);
        if (!sqlMode) zones().close("rappref");
    }
    if (!sqlMode) zones().close("rappsais");
}

void rapprochement::etatRapprochement(CompteRappro& c, int64_t ligne) const {
    // Row 0 means the account has no row in rappbq; its entry then keeps its initial values.
    if (ligne == 0) return;
    xbase::Cursor& bq = zones().cursor("rappbq");
    bq.go(ligne);
    const Value daterel = date(bq, "daterel");
    if (daterel.julian() != 0) {
        // With a last statement date, the next period starts the day after it and runs to the end
        // of that month: 31 January 2024 gives 1 to 29 February, and 15 March gives 16 to 31
        // March. The end date also serves as reference. Without one, the stored period and
        // reference are used.
        const Value debut = Value::date(daterel.julian() + 1);
        c.datedebut = texteDate(debut);
        c.datefin = texteDate(finDeMois(debut.julian()));
        c.reference = c.datefin;
    } else {
        c.datedebut = texteDate(date(bq, "datedebrel"));
        c.datefin = texteDate(date(bq, "datefinrel"));
        c.reference = texte(bq, "refpoint");
    }
    c.soldedebut = montant(bq, "solde");
    c.soldefin = montant(bq, "soldefinal");
    c.datereleve = texteDate(daterel);
    // Reset to zero rather than read from the row, unlike the amounts around it.
    c.soldereleve = Centimes();
    c.pointage = montant(bq, "pointage");
    c.solderapproche = montant(bq, "solderapp");
    c.difference = montant(bq, "difference");
}

void rapprochement::_mselectioncomptes() {
    // Each call rebuilds the list from scratch, and index 0 remains the placeholder that the loops
    // below skip.
    _pTableauDesComptes.assign(1, CompteRappro{});
    const std::string p = produitRappro();
    // Only "J" and "P" have SQL queries here; "K" and "PW" read their open tables even when
    // modeSql() is true.
    const bool sqlMode = modeSql() && (p == "J" || p == "P");
    auto ajouter = [&](xbase::Cursor& c, const char* champCompte, const char* debit,
                       const char* credit) {
        CompteRappro r;
        r.compte = rtrim(texte(c, champCompte));
        r.libelle = texte(c, "libelle");
        // Positive when debits exceed credits: 1,500.00 of debit and 200.00 of credit give
        // 1,300.00.
        r.soldecompta = montant(c, debit) - montant(c, credit);
        _pTableauDesComptes.push_back(std::move(r));
    };
    if (p == "PW") {
        comptesBanque("comcompt", "COLLECTIF", "collectif",
                      [&](xbase::Cursor& c) { ajouter(c, "collectif", "debit", "credit"); });
    } else if (sqlMode) {
        if (charger("SELECT ncompte, libelle, gdebit, gcredit FROM comcompt WHERE pk_archive = 0 "
                    "AND pk_dossier = ?gcdossier AND pk_folio = ?gcfolio AND ncompte LIKE '5%' "
                    "ORDER BY ncompte",
                    "rappcomptes")) {
            xbase::Cursor& c = zones().cursor("rappcomptes");
            for (c.goTop(); !c.eof(); c.skip()) ajouter(c, "ncompte", "gdebit", "gcredit");
        }
        zones().close("rappcomptes");
    } else if (p == "J" || p == "P" || p == "K") {
        comptesBanque("comcompt", "comcompt", "ncompte",
                      [&](xbase::Cursor& c) { ajouter(c, "ncompte", "gdebit", "gcredit"); });
    }

    auto poser = [](CompteRappro& r, const Identite& i) {
        r.banque = i.banque;
        r.guichet = i.guichet;
        r.numcompte = i.numcompte;
        r.domiciliation = i.domiciliation;
        r.clerib = i.clerib;
    };
    if (p == "J" || p == "P") {
        IdentitesJournaux journaux;
        if (sqlMode) {
            // IdentitesJournaux keeps the first row of a duplicate key, so the sort by pk_id makes
            // that choice the same at each run.
            const char* dossier =
                " WHERE pk_archive = 0 AND pk_dossier = ?gcdossier AND pk_folio = ?gcfolio "
                "ORDER BY pk_id";
            if (charger(std::string("SELECT kjourn3, coderef FROM comjour") + dossier,
                        "rappjournaux") &&
                charger(std::string("SELECT coderef, codeetabl, codeguich, numcompt, domiciliat, "
                                    "numrib FROM jrefbque") +
                            dossier,
                        "rappreferences"))
                journaux.lire(zones().cursor("rappjournaux"), zones().cursor("rappreferences"));
            zones().close("rappjournaux");
            zones().close("rappreferences");
        } else if (ouvert("comjour") && ouvert("jrefbque")) {
            journaux.lire(zones().cursor("comjour"), zones().cursor("jrefbque"));
        }
        for (size_t i = 1; i < _pTableauDesComptes.size(); ++i)
            poser(_pTableauDesComptes[i], journaux.de(_pTableauDesComptes[i].compte));
    } else if (p == "K" && ouvert("krefbque")) {
        xbase::Cursor& k = zones().cursor("krefbque");
        xbase::setOrder("IKBQUE", "krefbque");
        for (size_t i = 1; i < _pTableauDesComptes.size(); ++i) {
            CompteRappro& r = _pTableauDesComptes[i];
            const bool trouve = chercher(Value::text(alltrim(r.compte)), "krefbque", false);
            // The search accepts a key that merely begins with the account, so "512" could land on
            // "5121". Where the table has CptCpta, the whole account is compared before the
            // identity is taken; without that column the hit is accepted as it is.
            if (trouve && (k.fieldIndex("CptCpta") < 0 || egal(alltrim(texte(k, "CptCpta")), r.compte)))
                poser(r, identiteDe(k));
        }
    }
    // Each account's row of rappbq, found in one walk of the table.
    std::unordered_map<std::string, int64_t> etats;
    if (ouvert("rappbq")) {
        xbase::Cursor& bq = zones().cursor("rappbq");
        // If an account has several rows, the first one in the walk is kept. Only the record
        // number is stored, and etatRapprochement goes back to the row.
        for (bq.goTop(); !bq.eof(); bq.skip()) etats.try_emplace(alltrim(texte(bq, "compte")), bq.recno());
    }
    for (size_t i = 1; i < _pTableauDesComptes.size(); ++i) {
        auto e = etats.find(alltrim(_pTableauDesComptes[i].compte));
        etatRapprochement(_pTableauDesComptes[i], e == etats.end() ? 0 : e->second);
    }
}

// Returns a position counted from 1 with the placeholder included: the first account, at index 1,
// gives 2. Subtract 1 to index the array; 0 means the account was not found.
size_t rapprochement::_mrechercherapproche(std::string_view compte) const {
    // In the account column only: another column (a label, a bank code)
    // may hold the same text.
    for (size_t i = 1; i < _pTableauDesComptes.size(); ++i)
        if (egal(_pTableauDesComptes[i].compte, compte)) return i + 1;
    return 0;
}

}  // namespace zd
