#include "shell/kit/jbasereg.h"

#include "common/data/globals.h"
#include "platform/registry/registr2.h"

namespace zd {

long jbasereg(std::string& repprofile, plat::registry::Store& store) {
    using plat::registry::registr2;
    registr2 reg(store);
    if (long rc = reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER, true))
        return rc;
    const long rc = reg.GetKeyValue("repprofile", repprofile);
    reg.CloseKey();
    return rc;
}

long jbasereg(plat::registry::Store& store) {
    std::string value;
    const long rc = jbasereg(value, store);
    if (rc == 0) globals().grepuser = value;
    return rc;
}

}  // namespace zd
