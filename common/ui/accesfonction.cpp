#include "common/ui/accesfonction.h"

#include "common/data/globals.h"
#include "common/data/texte.h"

namespace zd {

bool accesFonction(const std::string& codeFonction) {
    const Globals& g = globals();
    if (alltrim(g.gcacces) != "O") return true;
    if (alltrim(g.GcCodeGest) == "ADMIN") return true;
    const std::string code = alltrim(codeFonction);
    if (code.empty()) return true;
    for (const auto& [c, right] : g.accesfonctions)
        if (alltrim(c) == code) return right;
    return false;
}

}  // namespace zd
