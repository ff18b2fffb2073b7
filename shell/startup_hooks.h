// The subsystems the start sequence calls, bound to what the program has.
#pragma once

#include "shell/startup.h"

namespace zd {

StartHooks applicationHooks();

}  // namespace zd
