// Loading an account's unreconciled ledger movements into the entries to
// match (rappdt), in each product's ledger layout.
#include <algorithm>
#include <set>
#include <unordered_set>

#include "common/accounting/champs.h"
#include "common/accounting/rapprochement.h"
#include "common/accounting/texte.h"
#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"

namespace zd {

using namespace compta;
using xbase::Value;

namespace {

// One movement of the ledger as the entries take it.
struct Mouvement {
    int64_t recno = 0;  // record number, or pk_id of the SQL ledger
    Value date;
    std::string piece, journal, libelle, marque;
    Centimes debit, credit;
    // Remittance number, 0 when the movement carries none; the grouping under product "P" relies
    // on that 0.
    int64_t numbord = 0;
};

// The caller sets recno, because its source differs: the record number for the xBase ledger, pk_id
// for the SQL one. The mark is trimmed so that a blank field compares as empty.
Mouvement lireMouvement(xbase::Cursor& c, const char* champDate, const char* champMarque) {
    Mouvement m;
    m.date = date(c, champDate);
    m.piece = texte(c, "piece");
    m.journal = texte(c, "journal");
    m.libelle = texte(c, "libelle");
    m.marque = alltrim(texte(c, champMarque));
    m.debit = montant(c, "montantd");
    m.credit = montant(c, "montantc");
    m.numbord = entier(c, "numbord");
    return m;
}

// Both bounds are included. An empty debut opens the period at the start, and then undated
// movements (julian day 0) pass too; with a debut set, they are refused.
bool dansPeriode(const Value& d, const Value& debut, const Value& fin) {
    if (d.julian() > fin.julian()) return false;
    return debut.julian() == 0 || d.julian() >= debut.julian();
}

// The account's movements of the xBase ledger, in record order.
std::vector<Mouvement> mouvementsDuCompte(const std::string& compte, const char* champDate,
                                          const char* champMarque) {
    std::vector<Mouvement> out;
    // A ledger that is not open gives an empty list, so the caller simply adds nothing.
    if (!ouvert("commouvt")) return out;
    xbase::Cursor& c = zones().cursor("commouvt");
    // Every movement, whatever order the host left the ledger in.
    const std::string ordre = xbase::orderName("commouvt");
    xbase::setOrder("", "commouvt");
    for (c.goTop(); !c.eof(); c.skip()) {
        if (alltrim(texte(c, "compte")) != compte) continue;
        Mouvement m = lireMouvement(c, champDate, champMarque);
        m.recno = c.recno();
        out.push_back(std::move(m));
    }
    xbase::setOrder(ordre, "commouvt");
    return out;
}

std::string numero(int64_t n) {
    return std::to_string(n);
}

}  // namespace

// The product code chooses the ledger's date field, its mark field and which marks mean already
// reconciled. Returns the number of entries added. Movements and remittances already in rappdt are
// passed over, so loading the same period again does not double them.
int rapprochement::_mrechercheecritures(std::string_view compteDonne, const Value& debut,
                                        const Value& fin) {
    const std::string p = produitRappro();
    const std::string compte = alltrim(compteDonne);
    if (!ouvert("rappdt")) return 0;
    // Product "J" alone reads its movements from the database in SQL mode; the others go through
    // the open xBase ledger, though their new entries are still inserted into the database.
    const bool sqlJ = modeSql() && p == "J";

    // What rappdt already holds: movement numbers, and remittances per account.
    std::unordered_set<int64_t> deja;
    // The pair keeps accounts apart: remittance 12 of one account does not hold back remittance 12
    // of another.
    std::set<std::pair<std::string, int64_t>> bordereaux;
    {
        xbase::Cursor& dt = zones().cursor("rappdt");
        for (dt.goTop(); !dt.eof(); dt.skip()) {
            // A deleted entry does not count as loaded, so its movement can be taken again.
            if (dt.deleted()) continue;
            if (const int64_t n = entier(dt, "mvtrecno")) deja.insert(n);
            if (const int64_t b = entier(dt, "numbord"))
                bordereaux.emplace(alltrim(texte(dt, "compte")), b);
        }
    }

    int ajoutes = 0;
    // The two numbers record where an entry came from: a single movement passes its own number and
    // 0, a grouped remittance passes 0 and its remittance number. The next load recognises the
    // entry by whichever is not 0.
    auto ajouter = [&](const Mouvement& m, int64_t mvtrecno, int64_t numbord) {
        xbase::Cursor& dt = zones().cursor("rappdt");
        dt.appendBlank();
        dt.put("date", m.date);
        dt.put("piece", Value::text(m.piece));
        if (p != "P") poserSiPresent(dt, "journal", Value::text(m.journal));
        dt.put("libelle", Value::text(m.libelle));
        dt.put("debit", m.debit.nombre());
        dt.put("credit", m.credit.nombre());
        dt.put("mvtrecno", Value::number(double(mvtrecno), 10, 0));
        dt.put("compte", Value::text(std::string(compteDonne)));
        // The debit when it is above zero, else the credit: debit 0 and credit 50.00 give 50.00.
        dt.put("montant", (m.debit > Centimes() ? m.debit : m.credit).nombre());
        poserSiPresent(dt, "RMulti", Value::text(globals().gRapproMulti ? "O" : " "));
        if (numbord) poserSiPresent(dt, "numbord", Value::number(double(numbord), 10, 0));
        poserSiPresent(dt, "selection", Value::logical(false));
        liberer("rappdt", dt);
        if (mvtrecno) deja.insert(mvtrecno);
        ++ajoutes;
        if (modeSql()) insererSql("rappdt", dt);
    };
    // Adds movements one entry each. The predicate rapproche says whether the ledger's mark
    // already settles a movement, which differs by product.
    auto unParUn = [&](const std::vector<Mouvement>& ms, auto rapproche) {
        for (const Mouvement& m : ms)
            if (!rapproche(m) && dansPeriode(m.date, debut, fin) && !deja.count(m.recno))
                ajouter(m, m.recno, 0);
    };

    if (sqlJ) {
        SqlVariables v = dossierFolio();
        // The account goes to the query at exactly 12 characters: "512" is followed by nine
        // blanks, and a longer one is cut.
        v.set("lccompte", Value::text(xbase::padRight(compte, 12).substr(0, 12)));
        std::vector<Mouvement> ms;
        if (charger("SELECT * FROM commouvt WHERE pk_archive = 0 AND compte = ?lccompte AND "
                    "pk_dossier = ?gcdossier AND pk_folio = ?gcfolio AND "
                    "RTRIM(COALESCE(vrappro, '')) = '' ORDER BY date2, pk_id",
                    "rappmouvements", v)) {
            xbase::Cursor& c = zones().cursor("rappmouvements");
            for (c.goTop(); !c.eof(); c.skip()) {
                Mouvement m = lireMouvement(c, "date2", "vrappro");
                // pk_id stands in for the record number, so mvtrecno in rappdt then points to a
                // database row.
                m.recno = entier(c, "pk_id");
                ms.push_back(std::move(m));
            }
        }
        // Closed whether or not the query succeeded, so that the alias is free for the next load.
        zones().close("rappmouvements");
        // The query has already left out the marked movements, so there is nothing more to filter.
        unParUn(ms, [](const Mouvement&) { return false; });
    } else if (p == "J") {
        unParUn(mouvementsDuCompte(compte, "date2", "vrappro"),
                [](const Mouvement& m) { return !m.marque.empty(); });
    } else if (p == "K") {
        unParUn(mouvementsDuCompte(compte, "date_2000", "repere1"),
                [](const Mouvement& m) { return !m.marque.empty(); });
    } else if (p == "PW") {
        // Here a mark other than "P", "R" or "M" leaves the movement open to matching. The stable
        // sort keeps record order within a day.
        std::vector<Mouvement> ms = mouvementsDuCompte(compte, "date", "pointage");
        std::stable_sort(ms.begin(), ms.end(), [](const Mouvement& a, const Mouvement& b) {
            return a.date.julian() < b.date.julian();
        });
        unParUn(ms, [](const Mouvement& m) {
            return m.marque == "P" || m.marque == "R" || m.marque == "M";
        });
    } else if (p == "P") {
        // In remittance order: the movements of one remittance follow each other.
        std::vector<Mouvement> ms = mouvementsDuCompte(compte, "date2", "repere1");
        std::stable_sort(ms.begin(), ms.end(),
                         [](const Mouvement& a, const Mouvement& b) { return a.numbord < b.numbord; });
        // Under "P" just the mark "P" settles a movement; the same test serves single movements
        // and the members of a remittance.
        auto compte_ = [&](const Mouvement& m) {
            return m.marque != "P" && dansPeriode(m.date, debut, fin);
        };
        for (size_t i = 0; i < ms.size();) {
            const Mouvement& tete = ms[i];
            // The first movement decides for its whole remittance: its label must start with "(C)"
            // followed by a blank or nothing. Movements without a number are never grouped.
            if (tete.numbord != 0 && alltrim(tete.libelle.substr(0, 4)) == "(C)") {
                size_t j = i;
                Mouvement groupe;
                groupe.date = tete.date;
                for (; j < ms.size() && ms[j].numbord == tete.numbord; ++j) {
                    // A settled or out-of-period member adds nothing to the sums, but j still
                    // moves past it.
                    if (!compte_(ms[j])) continue;
                    groupe.debit += ms[j].debit;
                    groupe.credit += ms[j].credit;
                }
                // Members of 100.00 and 50.00 in credit make one entry of 150.00. Sums that are
                // both zero make none, nor does a remittance that rappdt already holds for this
                // account.
                if ((groupe.debit != Centimes() || groupe.credit != Centimes()) &&
                    !bordereaux.count({compte, tete.numbord})) {
                    groupe.piece = "C / " + numero(tete.numbord);
                    groupe.libelle = plat::text::cp("Bordereau n° ") + numero(tete.numbord);
                    ajouter(groupe, 0, tete.numbord);
                    bordereaux.emplace(compte, tete.numbord);
                }
                // The whole remittance is passed, even when no entry was made, so its members are
                // not then loaded singly.
                i = j;
                continue;
            }
            if (compte_(tete) && !deja.count(tete.recno)) ajouter(tete, tete.recno, 0);
            ++i;
        }
    }
    return ajoutes;
}

}  // namespace zd
