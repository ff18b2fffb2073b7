// The profile folder of one of the maker's products, read from its registry
// key under HKEY_CURRENT_USER into the global the launchers use.
#pragma once

#include "platform/registry/store.h"

namespace zd {

// "J" dorsemi -> ggrepuser, "K" quilvana -> gsrepuser, "P" gonvark ->
// gprepuser: the key is never created, and a missing key or value leaves
// the global as it was. Any other letter records grepribcode as the
// ribcode key's value Repprofile, the key made when missing. 0, or the
// registry code of the step that failed.
long regprofil(char lettre, plat::registry::Store& store = plat::registry::store());

}  // namespace zd
