// Starting, saving and validating the reconciliation of one account: its
// row of rappbq, and the ledger marks written at validation.
#include <unordered_map>

#include "common/accounting/champs.h"
#include "common/accounting/rapprochement.h"
#include "common/accounting/texte.h"
#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"

namespace zd {

using namespace compta;
using xbase::Value;

namespace {

// Writes the starting position: nothing is ticked, so the reconciled balance equals the opening
// one and the difference is the whole movement of the statement. Opening 1000.00 and closing
// 1250.00 give solderapp 1000.00 and difference 250.00. The caller must already have placed bq on
// the account's row, and releases it afterwards.
void enTete(xbase::Cursor& bq, const CompteRappro& r) {
    bq.put("datedebrel", dateDeTexte(r.datedebut));
    bq.put("datefinrel", dateDeTexte(r.datefin));
    bq.put("pointage", Centimes().nombre());
    bq.put("solde", r.soldedebut.nombre());
    bq.put("soldefinal", r.soldefin.nombre());
    bq.put("solderapp", r.soldedebut.nombre());
    bq.put("soldecompt", r.soldecompta.nombre());
    bq.put("daterel", Value::date(0));
    bq.put("difference", (r.soldefin - r.soldedebut).nombre());
    bq.put("refpoint", Value::text(r.reference));
}

// The product's mark of a reconciled movement.
const char* marqueDe(const std::string& p) {
    // "P" and "K" both fall to repere1. The letter must come from produitRappro, which has already
    // turned "L" into "J".
    return p == "J" ? "vrappro" : p == "PW" ? "pointage" : "repere1";
}

}  // namespace

void rapprochement::_msauvegardecompte(std::string_view compteDonne, size_t n) {
    if (!ouvert("rappbq")) return;
    xbase::Cursor& bq = zones().cursor("rappbq");
    const bool multi = globals().gRapproMulti;
    // n counts from 1 in whichever table is in use; 0 or a number past the end makes at() throw.
    // In multi-account mode the account comes from the row itself and compteDonne is ignored.
    CompteRappro& r = multi ? _pTableauMulti.at(n - 1) : ligne(n);
    const std::string compte = alltrim(multi ? std::string_view(r.compte) : compteDonne);
    // Written on the account's own row: a row left elsewhere by the caller
    // would take another account's statement.
    const bool nouveau = !trouverEtat(compte);
    if (nouveau) {
        bq.appendBlank();
        bq.put("compte", Value::text(compte));
    }
    enTete(bq, r);
    liberer("rappbq", bq);
    // The row in memory is brought level with what enTete wrote, then the method returns before
    // the SQL part: a multi-account start is written to the cursor only.
    if (multi) {
        r.solderapproche = r.soldedebut;
        r.difference = r.soldefin - r.soldedebut;
        return;
    }
    if (!modeSql()) return;
    // nouveau was settled before the blank row was appended, so it still tells an insert from an
    // update here.
    if (nouveau)
        insererSql("rappbq", bq);
    else
        ecrireSql("rappbq", bq);
}

void rapprochement::_menregistrerrapproche(size_t n, Centimes pointage, Centimes difference,
                                           Centimes solderapp) {
    const bool multi = globals().gRapproMulti;
    const CompteRappro& r = multi ? _pTableauMulti.at(n - 1) : ligne(n);
    const std::string compte = alltrim(r.compte);
    // A multi-account reconciliation is not sent to the database from here, even in SQL mode.
    const bool sql = modeSql() && !multi;
    // The UPDATE comes before the search for the row, so it runs even when trouverEtat finds
    // nothing and the method stops there. It touches only rows not archived.
    if (sql) {
        SqlVariables v = dossierFolio();
        v.set("lccompte", Value::text(compte));
        v.set("lnpointage", pointage.nombre());
        v.set("lndifference", difference.nombre());
        v.set("lnsolde", r.soldedebut.nombre());
        v.set("lnsoldefinal", r.soldefin.nombre());
        v.set("lnsolderapp", solderapp.nombre());
        goSQL().sqlexecute(
            "UPDATE rappbq SET pointage = ?lnpointage, difference = ?lndifference, solde = ?lnsolde, "
            "soldefinal = ?lnsoldefinal, solderapp = ?lnsolderapp WHERE compte = ?lccompte AND "
            "pk_dossier = ?gcdossier AND pk_folio = ?gcfolio AND pk_archive = 0",
            "rappbq", true, &v);
    }
    if (!trouverEtat(compte)) return;
    xbase::Cursor& bq = zones().cursor("rappbq");
    bq.put("pointage", pointage.nombre());
    bq.put("difference", difference.nombre());
    bq.put("solde", r.soldedebut.nombre());
    bq.put("soldefinal", r.soldefin.nombre());
    bq.put("solderapp", solderapp.nombre());
    // Only the multi-account case rewrites the statement dates; for a single account they stay as
    // they stand in the row.
    if (multi) {
        bq.put("datedebrel", dateDeTexte(r.datedebut));
        bq.put("datefinrel", dateDeTexte(r.datefin));
    }
    if (multi || produitRappro() == "K") poserSiPresent(bq, "RappUser", Value::text(""));
    liberer("rappbq", bq);
    if (sql) ecrireSql("rappbq", bq);
}

// The order of the steps matters. The ticked entries of rappdt say which ledger movements to mark,
// so they are read and the marks written before those entries are removed; the account's row and
// its statement lines follow. A step whose table is not open, or whose row is not found, is
// skipped without stopping the later ones.
void rapprochement::_mrapprochementecritures(std::string_view referenceDonnee,
                                             std::string_view compteDonne, Centimes nouveauSolde) {
    const std::string p = produitRappro();
    const std::string compte = alltrim(compteDonne);
    const std::string reference(referenceDonnee);
    const bool sql = modeSql();
    const bool sqlJ = sql && p == "J";

    // 1. The ledger marks.
    if (ouvert("rappdt")) {
        xbase::Cursor& dt = zones().cursor("rappdt");
        std::vector<int64_t> mouvements, bordereaux;
        for (dt.goTop(); !dt.eof(); dt.skip()) {
            if (alltrim(texte(dt, "compte")) != compte || !logique(dt, "selection")) continue;
            // With "P", an entry that has a numbord stands for every movement of the account
            // bearing that number, so the number is kept in place of the single record. An entry
            // with neither number is passed over.
            const int64_t b = p == "P" ? entier(dt, "numbord") : 0;
            if (b != 0)
                bordereaux.push_back(b);
            else if (const int64_t m = entier(dt, "mvtrecno"))
                mouvements.push_back(m);
        }
        // Here mvtrecno is matched against pk_id, whereas the other branch uses it as a record
        // number of the commouvt cursor.
        if (sqlJ) {
            for (int64_t m : mouvements) {
                SqlVariables v;
                v.set("lnid", Value::number(double(m), 10, 0));
                v.set("lcref", Value::text(reference));
                goSQL().sqlexecute(
                    "UPDATE commouvt SET vrappro = 'P', refpoint = ?lcref WHERE pk_id = ?lnid",
                    "rappdt", true, &v);
            }
        } else if (ouvert("commouvt")) {
            xbase::Cursor& mv = zones().cursor("commouvt");
            const char* marque = marqueDe(p);
            // Marks the record the cursor stands on, so each caller positions mv first.
            auto marquer = [&] {
                mv.put(marque, Value::text("P"));
                poserSiPresent(mv, "refpoint", Value::text(reference));
                liberer("commouvt", mv);
            };
            const int64_t total = zones().reccount("commouvt");
            for (int64_t m : mouvements) {
                // A number outside 1 to total names no record, so it is dropped before the cursor
                // moves.
                if (m < 1 || m > total) continue;
                mv.go(m);
                // A record number that now holds another account's movement
                // (a ledger compacted meanwhile) is not marked.
                if (alltrim(texte(mv, "compte")) != compte) continue;
                marquer();
            }
            if (!bordereaux.empty()) {
                // Used as a set, so one pass over the ledger serves all the numbers collected.
                std::unordered_map<int64_t, bool> voulus;
                for (int64_t b : bordereaux) voulus[b] = true;
                const std::string ordre = xbase::orderName("commouvt");
                // The scan runs in physical order because marquer writes as it goes: under an
                // index on a field being changed, a record could move and be missed or met twice.
                // The former order is put back afterwards.
                xbase::setOrder("", "commouvt");
                for (mv.goTop(); !mv.eof(); mv.skip())
                    if (alltrim(texte(mv, "compte")) == compte && voulus.count(entier(mv, "numbord")))
                        marquer();
                xbase::setOrder(ordre, "commouvt");
            }
        }

        // 2. The account's entries.
        for (dt.goTop(); !dt.eof(); dt.skip()) {
            // Unticked entries go too. Their movements were given no mark here, so
            // _mrechercheecritures can copy them again for a later statement.
            if (alltrim(texte(dt, "compte")) != compte) continue;
            dt.remove();
            liberer("rappdt", dt);
        }
        // The database keeps these rows as archived, while the cursor's own were removed just
        // above.
        if (sqlJ) {
            SqlVariables v = dossierFolio();
            v.set("lccompte", Value::text(compte));
            goSQL().sqlexecute(
                "UPDATE rappdt SET pk_archive = 1 WHERE compte = ?lccompte AND pk_dossier = "
                "?gcdossier AND pk_folio = ?gcfolio",
                "rappdt", true, &v);
        }
    }

    // 3. The account rolls to its next statement.
    if (trouverEtat(compte)) {
        xbase::Cursor& bq = zones().cursor("rappbq");
        // The new balance becomes the opening balance of the next statement.
        bq.put("solde", nouveauSolde.nombre());
        // Must come before datefinrel is emptied below, or the date of the validated statement
        // would be lost.
        bq.put("daterel", date(bq, "datefinrel"));
        bq.put("pointage", Centimes().nombre());
        bq.put("datedebrel", Value::date(0));
        bq.put("datefinrel", Value::date(0));
        for (const char* f : {"soldefinal", "solderapp", "soldecompt", "difference"})
            bq.put(f, Centimes().nombre());
        bq.put("refpoint", Value::text(""));
        if (p == "K") poserSiPresent(bq, "RappUser", Value::text(""));
        liberer("rappbq", bq);
        if (sqlJ) ecrireSql("rappbq", bq);
    }

    // 4. The account's statement lines.
    if (!ouvert("rappba")) return;
    // In SQL mode, whatever the product, the lines are archived in the database and the method
    // returns without removing the cursor's rows. Both paths leave rappba in DATE order.
    if (sql) {
        SqlVariables v = dossierFolio();
        v.set("lccompte", Value::text(compte));
        goSQL().sqlexecute(
            "UPDATE rappba SET pk_archive = 1 WHERE compte = ?lccompte AND pk_dossier = "
            "?gcdossier AND pk_folio = ?gcfolio",
            "rappba", true, &v);
        xbase::setOrder("DATE", "rappba");
        return;
    }
    xbase::setOrder("DATE", "rappba");
    xbase::Cursor& ba = zones().cursor("rappba");
    for (ba.goTop(); !ba.eof(); ba.skip()) {
        // All the account's lines go, ticked or not.
        if (alltrim(texte(ba, "compte")) != compte) continue;
        ba.remove();
        liberer("rappba", ba);
    }
}

}  // namespace zd
