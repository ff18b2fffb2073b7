// The bank reconciliation object of the management products
// (goMetierVekRapp), as far as the library's account chooser reads it: its
// two arrays, which the reconciliation's own initialisation fills. This
// program creates none.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zd {

class Rapprochement {
  public:
    virtual ~Rapprochement() = default;
    // Rows of two texts (cp1252), the first row empty.
    using Tableau = std::vector<std::vector<std::string>>;
    // Bank account number and label.
    Tableau _pTableauCoproprietes{{"", ""}};
    // User's name and first name joined by one blank, and the user's code.
    Tableau _pTableauUser{{"", ""}};
};

// The global object; empty unless a hosting reconciliation window made it.
std::shared_ptr<Rapprochement>& goMetierVekRapp();

}  // namespace zd
