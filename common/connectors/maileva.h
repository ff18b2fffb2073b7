// Constants of the postal-mailing module (envelope formats and types,
// postage kinds of the postal service) and its document opener; the
// mailing launcher keeps one object as gomaileva for the module's windows.
// The rights lookup of the library's buttons is accesFonction
// (common/ui/accesfonction.h).
#pragma once

#include <string>
#include <vector>

namespace zd {

class maileva {
  public:
    maileva() { Init(); }

    std::vector<std::string> _pTableauDesEnveloppes;
    std::vector<std::string> _pTableauDesTypesEnveloppes;
    std::vector<std::string> _pTableauDesAffranchissements;

    // Opens the document with its registered program, or says why not.
    void _mouvrirfichier(const std::string& document);
    void Init();
};

}  // namespace zd
