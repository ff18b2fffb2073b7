// Per-function rights lookup that the buttons of the library ask when the
// rights switch gcacces is "O".
#pragma once

#include <string>

namespace zd {

// Whether the current user may use the function: always true when gcacces is
// not "O"; otherwise true for the manager code "ADMIN" and for an empty code,
// else the right stored beside the code in the rights array, false when the
// code is not there.
bool accesFonction(const std::string& codeFonction);

}  // namespace zd
