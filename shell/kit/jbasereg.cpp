#include "shell/kit/jbasereg.h"

#include "common/data/globals.h"
#include "platform/registry/registr2.h"

namespace zd {

long jbasereg(plat::registry::Store& store) {
    using plat::registry::registr2;
    registr2 reg(store);
    if (long rc = reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER, true))
        return rc;
    std::string value;
    const long rc = reg.GetKeyValue("repprofile", value);
    if (rc == 0) globals().grepuser = value;
    reg.CloseKey();
    return rc;
}

}  // namespace zd
