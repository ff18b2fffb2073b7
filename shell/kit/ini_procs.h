// ginird, giniwr and gini: the procedure files below the kit answer them,
// so the shared libraries read settings the same way.
#pragma once

#include "common/data/ini.h"
