/*
 * Maps a letter to a registry subkey and a global, then either reads the folder into that global
 * or writes one out, returning the first non-zero registry code.
 */
#include "common/data/regprofil.h"

#include <string>

#include "common/data/globals.h"
#include "platform/registry/registr2.h"

namespace zd {

long regprofil(char lettre, plat::registry::Store& store) {
    using plat::registry::registr2;
    Globals& g = globals();
    std::string cle = "Software\\Zelbor\\";
    std::string* cible = nullptr;
    switch (lettre) {
        case 'J':
            cle += "dorsemi";
            cible = &g.ggrepuser;
            break;
        case 'K':
            cle += "quilvana";
            cible = &g.gsrepuser;
            break;
        case 'P':
            cle += "gonvark";
            cible = &g.gprepuser;
            break;
        default:
            cle += "ribcode";
    }
    registr2 reg(store);
    // A null cible marks the writing case, the one that may create the key.
    if (long rc = reg.OpenKey(cle, registr2::HKEY_CURRENT_USER, cible == nullptr)) return rc;
    long rc;
    if (cible) {
        std::string valeur;
        rc = reg.GetKeyValue("repprofile", valeur);
        // Copied only on success, so a failed read keeps the previous folder.
        if (rc == 0) *cible = valeur;
    } else {
        rc = reg.SetKeyValue("Repprofile", g.grepribcode, "C");
    }
    reg.CloseKey();
    return rc;
}

}  // namespace zd
