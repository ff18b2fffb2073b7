// Automatic matching of statement lines (rappba) with ledger entries
// (rappdt), the search of an entry and the ticked total.
#include <map>
#include <unordered_map>

#include "common/accounting/champs.h"
#include "common/accounting/rapprochement.h"
#include "common/accounting/texte.h"
#include "common/data/bdsele.h"
#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"

namespace zd {

using namespace compta;
using xbase::Value;

namespace {

// The pass in which a criterion runs; 0 leaves it out.
int passeDe(std::string_view priorite) {
    // Any other value, 2.5 or 4 for instance, gives 0. The callers count from 1 to 3, so a
    // criterion at 0 never gets its turn.
    const double v = xbase::parseNumber(alltrim(priorite)).value;
    return v == 1 || v == 2 || v == 3 ? int(v) : 0;
}

// Entries by account and amount of one side, and by account and piece, in
// table order: one walk of rappdt serves a whole pass.
struct IndexEntrees {
    // side 'D' debit / 'C' credit
    std::map<std::tuple<std::string, char, int64_t>, std::vector<int64_t>> montants;
    // Filled before the RMulti test in lire, so even in a multi-account pass this index holds the
    // entries that are not flagged "O".
    std::map<std::pair<std::string, std::string>, std::vector<int64_t>> pieces;
    // Zero entries: debit and credit both nil.
    std::map<std::string, std::vector<int64_t>> nulles;

    void lire(bool multi) {
        xbase::Cursor& dt = zones().cursor("rappdt");
        for (dt.goTop(); !dt.eof(); dt.skip()) {
            const std::string compte = alltrim(texte(dt, "compte"));
            const Centimes d = montant(dt, "debit"), c = montant(dt, "credit");
            pieces[{compte, alltrim(texte(dt, "piece"))}].push_back(dt.recno());
            if (multi && alltrim(texte(dt, "RMulti")) != "O") continue;
            // An entry is filed under both sides, the nil one included: a debit of 100.00 gives
            // the keys D 100.00 and C 0.
            montants[{compte, 'D', d.centimes()}].push_back(dt.recno());
            montants[{compte, 'C', c.centimes()}].push_back(dt.recno());
            if (d == Centimes() && c == Centimes()) nulles[compte].push_back(dt.recno());
        }
    }
};

// Columns 16 to 18 after ticking a line: a bank debit lowers the ticked
// total and the reconciled balance, a bank credit raises them.
void cumuler(CompteRappro& r, Centimes debit, Centimes credit) {
    // A line with a debit above zero moves the totals by that debit alone; its credit is not
    // looked at. Since difference moves against solderapproche by the same amount, the sum of the
    // two stays constant: a debit of 50 takes 50 from one and gives it to the other.
    if (debit > Centimes()) {
        r.pointage -= debit;
        r.solderapproche -= debit;
        r.difference += debit;
    } else {
        r.pointage += credit;
        r.solderapproche += credit;
        r.difference -= credit;
    }
}

}  // namespace

// The search starts at row 1 and passes over rows without account, so a blank account finds
// nothing. The result points into the table itself, which lets passe update the totals in place.
CompteRappro* rapprochement::ligneMulti(std::string_view compte) {
    for (size_t i = 1; i < _pTableauMulti.size(); ++i)
        if (!alltrim(_pTableauMulti[i].compte).empty() && egal(_pTableauMulti[i].compte, alltrim(compte)))
            return &_pTableauMulti[i];
    return nullptr;
}

// Runs one criterion over the statement lines: "PM" wants the same piece and amount, "P" the net
// of all entries of a piece, anything else the amount alone. Without multi, ligneDonnee is
// dereferenced and must not be null; with multi it is replaced for each line.
void rapprochement::passe(const std::string& critere, CompteRappro* ligneDonnee, bool multi) {
    if (!ouvert("rappba") || !ouvert("rappdt")) return;
    IndexEntrees index;
    index.lire(multi);
    xbase::Cursor& ba = zones().cursor("rappba");
    xbase::Cursor& dt = zones().cursor("rappdt");
    // Multi-account ticks stay in the local tables.
    const bool sql = modeSql() && !multi;

    auto cocher = [&](int64_t recno, const CompteRappro& r) {
        dt.go(recno);
        dt.put("selection", Value::logical(true));
        poserSiPresent(dt, "reference", Value::text(r.reference));
        liberer("rappdt", dt);
        if (sql) ecrireSql("rappdt", dt);
    };
    // Leaves rappdt on the entry it tested; the reads of amounts and piece that follow a
    // successful test depend on that position. The flag is read from the table because the index
    // was built before the ticks of this pass.
    auto libre = [&](int64_t recno) {
        dt.go(recno);
        return !logique(dt, "selection");
    };

    for (ba.goTop(); !ba.eof(); ba.skip()) {
        // Lines ticked by an earlier pass are left alone, so each later criterion works only on
        // what remains.
        if (logique(ba, "pointe")) continue;
        CompteRappro* r = ligneDonnee;
        if (multi) {
            if (alltrim(texte(ba, "RMulti")) != "O" || alltrim(texte(ba, "compte")).empty()) continue;
            r = ligneMulti(texte(ba, "compte"));
            if (!r) continue;
        }
        const std::string compte = alltrim(r->compte);
        const Centimes debit = montant(ba, "debit"), credit = montant(ba, "credit");
        const std::string piece = alltrim(texte(ba, "piece"));
        const int64_t ligne = ba.recno();
        bool coche = false;

        if (critere == "P") {
            auto it = index.pieces.find({compte, piece});
            if (it == index.pieces.end()) continue;
            std::vector<int64_t> groupe;
            Centimes t;
            for (int64_t e : it->second) {
                if (!libre(e)) continue;
                groupe.push_back(e);
                t += montant(dt, "debit") - montant(dt, "credit");
            }
            // All or nothing: the free entries of the piece must together equal the line, with the
            // opposite sign in the ledger. A bank debit of 100 is met by credits of 60 and 40, for
            // which t is -100; if the 40 was ticked before, t is -60 and nothing is ticked. A line
            // without amount never matches here.
            coche = !groupe.empty() && ((debit > Centimes() && t < Centimes() && -t == debit) ||
                                        (credit > Centimes() && t > Centimes() && t == credit));
            if (coche)
                for (int64_t e : groupe) cocher(e, *r);
        } else {
            // A line without amount answers only an entry without amount.
            const std::vector<int64_t>* candidats = nullptr;
            if (debit == Centimes() && credit == Centimes()) {
                auto it = index.nulles.find(compte);
                if (it != index.nulles.end()) candidats = &it->second;
            } else {
                // The sides cross: a bank debit of 75.50 is looked up among the ledger credits of
                // 75.50, a bank credit among the debits.
                auto it = debit > Centimes() ? index.montants.find({compte, 'C', debit.centimes()})
                                             : index.montants.find({compte, 'D', credit.centimes()});
                if (it != index.montants.end()) candidats = &it->second;
            }
            if (!candidats) continue;
            // The first free entry in table order wins and is then no longer free, so two lines of
            // 50 take two different entries of 50.
            for (int64_t e : *candidats) {
                if (!libre(e)) continue;
                if (critere == "PM" && alltrim(texte(dt, "piece")) != piece) continue;
                cocher(e, *r);
                coche = true;
                break;
            }
        }
        // Back to the line being handled, before it is ticked and before the loop skips to the
        // next one.
        ba.go(ligne);
        if (!coche) continue;
        ba.put("pointe", Value::logical(true));
        liberer("rappba", ba);
        if (sql) ecrireSql("rappba", ba);
        cumuler(*r, debit, credit);
    }
}

// Each pass number runs one criterion at most, the first in the order PM, P, M. With pm 1, p 1 and
// m 2, PM runs, then M; P is dropped because PM already took pass 1.
void rapprochement::_mrapprochementauto(size_t n, std::string_view pm, std::string_view p,
                                        std::string_view m) {
    CompteRappro& r = ligne(n);
    const std::pair<const char*, int> criteres[] = {{"PM", passeDe(pm)}, {"P", passeDe(p)}, {"M", passeDe(m)}};
    for (int numero = 1; numero <= 3; ++numero)
        for (const auto& [critere, passeCritere] : criteres)
            if (passeCritere == numero) {
                passe(critere, &r, false);
                break;
            }
}

void rapprochement::_mrapproautomulti(std::string_view pm, std::string_view p, std::string_view m) {
    const std::pair<const char*, int> criteres[] = {{"PM", passeDe(pm)}, {"P", passeDe(p)}, {"M", passeDe(m)}};
    for (int numero = 1; numero <= 3; ++numero)
        for (const auto& [critere, passeCritere] : criteres)
            if (passeCritere == numero) {
                passe(critere, nullptr, true);
                break;
            }
}

// Returns the record number of the entry found, or 0. A piece takes precedence over the amount,
// and a piece that is not found does not fall back on the amount. The search moves the rappdt
// cursor.
int64_t rapprochement::_mrecherchefiltre(std::string_view compteDonne, std::string_view pieceDonnee,
                                         Centimes m, int cote) {
    const std::string compte = alltrim(compteDonne);
    if (compte.empty()) {
        information(plat::text::cp("RECHERCHE D'ECRITURES\rUn compte doit être sélectionné pour "
                                   "lancer une recherche."),
                    "RAPPROCHEMENT MULTI COMPTES");
        return 0;
    }
    if (!ouvert("rappdt")) return 0;
    xbase::Cursor& dt = zones().cursor("rappdt");
    const std::string piece = xbase::upperAscii(alltrim(pieceDonnee));
    if (!piece.empty()) {
        // The first in the order of the pieces.
        int64_t trouve = 0;
        std::string meilleure;
        for (dt.goTop(); !dt.eof(); dt.skip()) {
            if (alltrim(texte(dt, "compte")) != compte) continue;
            const std::string p = xbase::upperAscii(rtrim(texte(dt, "piece")));
            if (p.compare(0, piece.size(), piece) != 0) continue;
            // The piece given is a prefix: "FA1" accepts both "FA123" and "FA10" and returns
            // "FA10", the lower in text order. The strict comparison keeps the first record among
            // equal pieces.
            if (trouve == 0 || p < meilleure) {
                trouve = dt.recno();
                meilleure = p;
            }
        }
        return trouve;
    }
    if (m == Centimes()) return 0;
    const char* champ = cote == 1 ? "debit" : cote == 2 ? "credit" : "montant";
    for (dt.goTop(); !dt.eof(); dt.skip())
        if (alltrim(texte(dt, "compte")) == compte && montant(dt, champ) == m) return dt.recno();
    return 0;
}

Centimes rapprochement::mrecalculpointage(std::string_view compteDonne) {
    // Only outside SQL mode is the table opened on demand; if it is still not open, the total is
    // zero.
    if (!modeSql() && !ouvert("rappdt")) bdsele("rappdt", "", globals().gvekdata);
    if (!ouvert("rappdt")) return Centimes();
    const std::string compte = alltrim(compteDonne);
    Centimes debits, credits;
    xbase::Cursor& dt = zones().cursor("rappdt");
    for (dt.goTop(); !dt.eof(); dt.skip()) {
        if (alltrim(texte(dt, "compte")) != compte || !logique(dt, "selection")) continue;
        debits += montant(dt, "debit");
        credits += montant(dt, "credit");
    }
    return credits - debits;
}

}  // namespace zd
