// What the sending button hands over to: the launcher of the postal-mailing
// and document-sending module (vek_maileva) and the loading of the
// document-archive classes (Kged) and of product "J"'s own (Jged). The
// connectors install the real ones; until then nothing is launched.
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

}  // namespace zd
