#include "shell/startup_hooks.h"

namespace zd {

// Steps still waiting for their subsystem keep an empty hook and are
// skipped: profile lookup and INI reads (jbasereg, ginird), data-access
// objects (goSQL, goSQLm), grevsrc, the settings (psini, pbralini), the
// source linking gliaison and the data revision previs.
StartHooks applicationHooks() {
    StartHooks h;
    return h;
}

}  // namespace zd
