/*
 * Folds a folder's ledger movements, in date order, into running sums over the groups whose credit
 * exceeds their debit. The GrandLivre constructor sorts the movements once; jusquAu then moves
 * suivant_ forward and hands each newly reached movement to classer, which picks its group keys,
 * while GroupesCrediteurs corrects its total in place. As suivant_ never goes back, asking for an
 * earlier day returns the sums already reached. lireMouvements supplies the input, and joursDe
 * with jourSuivant give the days worth asking for.
 */
#include "common/accounting/grandlivre.h"

#include <algorithm>

#include "common/accounting/texte.h"
#include "platform/xbase/value.h"

namespace zd {

using compta::alltrim;
using compta::rtrim;

// Adds the group's share to the total (signe above 0) or takes it off. A family counts when it is
// in credit; two families with equal sums count once, so 100 and 100 give 100, not 200.
void GroupesCrediteurs::compter(const Groupe& g, int signe) {
    const Sommes& a = g.familles[0];
    const Sommes& b = g.familles[1];
    auto porter = [&](const Sommes& s) {
        if (signe > 0) {
            total_.debit += s.debit;
            total_.credit += s.credit;
        } else {
            total_.debit -= s.debit;
            total_.credit -= s.credit;
        }
    };
    if (a.crediteur()) porter(a);
    if (b.crediteur() && !(a.crediteur() && a == b)) porter(b);
}

void GroupesCrediteurs::ajouter(const std::string& cle, int famille, Centimes debit,
                                Centimes credit) {
    Groupe& g = groupes_[cle];
    // The old share must come off before the sums change, as the group may leave credit: at credit
    // 100, a debit of 150 takes 100 off the total and puts nothing back. A new group has zero
    // sums, so nothing comes off.
    compter(g, -1);
    g.familles[famille].debit += debit;
    g.familles[famille].credit += credit;
    compter(g, +1);
}

GrandLivre::GrandLivre(Activite activite, ParametresGerance parametres,
                       std::vector<Mouvement> mouvements)
    : activite_(activite), parametres_(std::move(parametres)), mouvements_(std::move(mouvements)) {
    // Undated movements have day 0 and sort first, so they are part of the sums from the first
    // dated day on.
    std::stable_sort(mouvements_.begin(), mouvements_.end(),
                     [](const Mouvement& a, const Mouvement& b) { return a.jour < b.jour; });
    jours_ = joursDe(mouvements_);
    parametres_.gmpropri = alltrim(parametres_.gmpropri);
    parametres_.gmcptloc = rtrim(parametres_.gmcptloc);
}

void GrandLivre::setJours(std::vector<int32_t> jours) {
    jours_ = std::move(jours);
}

void GrandLivre::classer(const Mouvement& m) {
    if (activite_ == Activite::Syndic) {
        // Buildings' accounts; the bank accounts (class 5) are not clients'.
        if (alltrim(m.repere).empty() || (!m.compte.empty() && m.compte[0] == '5')) return;
        groupes_.ajouter(rtrim(m.repere), 0, m.debit, m.credit);
        return;
    }
    const std::string six = rtrim(std::string_view(m.compte).substr(0, 6));
    // The two tests are independent, so one movement can feed both families: owners under the
    // six-character account, tenants under the full one.
    if (alltrim(m.compte).substr(0, 2) == parametres_.gmpropri)
        groupes_.ajouter(six, 0, m.debit, m.credit);
    if (six == parametres_.gmcptloc) groupes_.ajouter(rtrim(m.compte), 1, m.debit, m.credit);
}

const Sommes& GrandLivre::jusquAu(int32_t jour) {
    while (suivant_ < mouvements_.size() && mouvements_[suivant_].jour <= jour)
        classer(mouvements_[suivant_++]);
    return groupes_.total();
}

// A field the ledger lacks has a negative index and leaves its member empty or zero. Undated
// movements are kept.
std::vector<Mouvement> lireMouvements(xbase::Cursor& c, std::string_view champDate, int32_t fin) {
    const int fCompte = c.fieldIndex("compte");
    const int fDate = c.fieldIndex(champDate);
    const int fDebit = c.fieldIndex("montantd");
    const int fCredit = c.fieldIndex("montantc");
    const int fRepere = c.fieldIndex("repere");
    std::vector<Mouvement> out;
    for (c.goTop(); !c.eof(); c.skip()) {
        Mouvement m;
        xbase::Value d = fDate >= 0 ? c.get(fDate) : xbase::Value();
        m.jour = d.isNull() ? 0 : d.julian();
        if (m.jour > fin) continue;
        if (fCompte >= 0) m.compte = c.get(fCompte).str();
        if (fRepere >= 0) m.repere = c.get(fRepere).str();
        if (fDebit >= 0) m.debit = Centimes::deValeur(c.get(fDebit));
        if (fCredit >= 0) m.credit = Centimes::deValeur(c.get(fCredit));
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<int32_t> joursDe(const std::vector<Mouvement>& mouvements) {
    std::vector<int32_t> jours;
    for (const Mouvement& m : mouvements)
        if (m.jour != 0) jours.push_back(m.jour);
    std::sort(jours.begin(), jours.end());
    jours.erase(std::unique(jours.begin(), jours.end()), jours.end());
    return jours;
}

// With fin 20 and movements on days 15 and 25, day 10 leads to 15, 15 leads to 20, and 20 leads to
// 22, which ends the walk.
int32_t jourSuivant(int32_t jour, int32_t fin, const std::vector<int32_t>& jours) {
    // One day on, then on while the day has no movement; the search gives
    // up once it reaches the end date.
    const int32_t d = jour + 1;
    if (std::binary_search(jours.begin(), jours.end(), d)) return d;
    if (d >= fin) return d + 1;
    auto it = std::upper_bound(jours.begin(), jours.end(), d);
    return it == jours.end() ? fin : std::min(*it, fin);
}

}  // namespace zd
