// The Dorsemi profile folder from the registry, read at start-up.
#pragma once

#include <string>

#include "platform/registry/store.h"

namespace zd {

// Opens HKEY_CURRENT_USER\Software\Zelbor\dorsemi, creating it when missing,
// and reads its text value repprofile into globals().grepuser. Returns 0, or
// the registry code of the failed open or read; grepuser is then left as it
// was.
long jbasereg(plat::registry::Store& store = plat::registry::store());

// The same lookup into `repprofile` (left as it was on failure), for callers
// that assign the folder themselves.
long jbasereg(std::string& repprofile, plat::registry::Store& store = plat::registry::store());

}  // namespace zd
