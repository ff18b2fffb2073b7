// What the sending button hands over to: the launcher of the postal-mailing
// and document-sending module (vek_maileva, the connectors' own by default)
// and the loading of the document-archive classes (Kged) and of product
// "J"'s own (Jged). The archive classes are part of the program, so nothing
// needs loading unless a host installs its own loader. Tests put their own.
#pragma once

#include <functional>
#include <string>

namespace zd {

struct ModuleCourrier {
    // Product letter, launch kind ("IMPR", "PARAM", "HISTO"), calling window.
    std::function<void(const std::string& produit, const std::string& genre,
                       const std::string& fenetre)>
        vek_maileva;
    // Loads (true) or unloads (false) a class library from its folder.
    std::function<void(const std::string& bibliotheque, const std::string& dossier, bool charger)>
        bibliotheque;
};
ModuleCourrier& moduleCourrier();
// What moduleCourrier() starts as.
ModuleCourrier moduleCourrierParDefaut();

}  // namespace zd
