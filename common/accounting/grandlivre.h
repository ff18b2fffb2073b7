// The ledger movements of one folder as the guarantee peak reads them: read
// once, sorted by date, and folded day after day into the sums of the
// groups in credit, so a period costs one pass over its movements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/accounting/centimes.h"
#include "platform/xbase/cursor.h"

namespace zd {

struct Sommes {
    Centimes debit;
    Centimes credit;
    bool crediteur() const { return credit > debit; }
    bool operator==(const Sommes&) const = default;
};

struct Mouvement {
    int32_t jour = 0;  // julian day, 0 for an undated movement
    std::string compte;
    std::string repere;
    Centimes debit;
    Centimes credit;
};

// Groups of movements under a key, in one or two families (owners and
// tenants), and the sums over the groups in credit. Where both families
// hold the same key with the same sums, the two rows are one.
class GroupesCrediteurs {
  public:
    void ajouter(const std::string& cle, int famille, Centimes debit, Centimes credit);
    const Sommes& total() const { return total_; }

  private:
    struct Groupe {
        Sommes familles[2];
    };
    void compter(const Groupe& g, int signe);

    std::unordered_map<std::string, Groupe> groupes_;
    Sommes total_;
};

// Which groups a movement feeds.
enum class Activite { Gerance, Syndic };

struct ParametresGerance {
    std::string gmpropri;  // owner prefix: two characters of the trimmed account
    std::string gmcptloc;  // tenant account: the account's first six characters
};

class GrandLivre {
  public:
    GrandLivre() = default;
    GrandLivre(Activite activite, ParametresGerance parametres, std::vector<Mouvement> mouvements);

    // The sums of the groups in credit over the movements dated jour or
    // earlier. Days must come in increasing order.
    const Sommes& jusquAu(int32_t jour);
    // Days with at least one movement, in order.
    const std::vector<int32_t>& jours() const { return jours_; }
    void setJours(std::vector<int32_t> jours);

  private:
    void classer(const Mouvement& m);

    Activite activite_ = Activite::Gerance;
    ParametresGerance parametres_;
    std::vector<Mouvement> mouvements_;
    std::vector<int32_t> jours_;
    size_t suivant_ = 0;
    GroupesCrediteurs groupes_;
};

// The movements of an open ledger dated fin or earlier; the date field is
// date2 (property management) or date_2000 (co-ownership).
std::vector<Mouvement> lireMouvements(xbase::Cursor& c, std::string_view champDate, int32_t fin);
// Sorted distinct days of the dated movements.
std::vector<int32_t> joursDe(const std::vector<Mouvement>& mouvements);
// The next day the walk computes after jour: the next day with a movement,
// the end date when the search reaches it, past the end otherwise.
int32_t jourSuivant(int32_t jour, int32_t fin, const std::vector<int32_t>& jours);

}  // namespace zd
