// Colour numbers as the settings store them (red + green*256 + blue*65536).
#pragma once

#include <string>

namespace zd {

// Splits an RGB colour number into "r,g,b" (16777215 -> "255,255,255").
std::string definircouleur(long long tncouleur);

}  // namespace zd
