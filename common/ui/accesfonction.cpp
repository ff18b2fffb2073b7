#include "common/ui/accesfonction.h"

#include "common/data/globals.h"

namespace zd {

namespace {
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}
}  // namespace

bool accesFonction(const std::string& codeFonction) {
    const Globals& g = globals();
    if (trimmed(g.gcacces) != "O") return true;
    if (trimmed(g.GcCodeGest) == "ADMIN") return true;
    const std::string code = trimmed(codeFonction);
    if (code.empty()) return true;
    for (const auto& [c, right] : g.accesfonctions)
        if (trimmed(c) == code) return right;
    return false;
}

}  // namespace zd
