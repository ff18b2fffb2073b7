#include "shell/startup_hooks.h"

#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/jbasereg.h"
#include "shell/kit/settings.h"

namespace zd {

// Steps still waiting for their subsystem keep an empty hook and are
// skipped: grevsrc and previs (data revision), the source linking
// gliaison.
StartHooks applicationHooks() {
    StartHooks h;
    h.ginird = [](const std::string& section, const std::string& key, const std::string& file) {
        return ginird(section, key, file);
    };
    h.jbasereg = [](std::string& repprofile) { return static_cast<int>(jbasereg(repprofile)); };
    h.createDataAccess = [] {
        goSQL();
        goSQLm();
    };
    h.setSqlSettings = [](const SqlIniSettings& s) {
        sql& o = goSQL();
        o.serveur = o.sqldecode(s.server, s.folder);
        o.user = o.sqldecode(s.uid, s.folder);
        o.mdp = o.sqldecode(s.pwd, s.folder);
        o.base = o.sqldecode(s.database, s.folder);
    };
    h.releaseDataAccess = [] { goSQL().sqldeconnect(); };
    h.psini = [] { psini(); };
    // The installation sets no FTP account of its own: the keys are seeded
    // empty and the transfer uses the chosen portal account.
    h.pbralini = [] { pbralini(PortalDefaults{}); };
    return h;
}

}  // namespace zd
