// The subsystems the start sequence calls, bound to what the program has.
#pragma once

#include "shell/frmkdprcpl.h"
#include "shell/startup.h"

namespace zd {

StartHooks applicationHooks();

// What the main window's buttons and first activation call.
FrmKdPrcplHooks mainWindowHooks();

}  // namespace zd
