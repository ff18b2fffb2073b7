#include "shell/startup_hooks.h"

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "common/ui/vcxfrmprincipale.h"
#include "export/pssel.h"
#include "platform/decoder/decoder.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "shell/kit/erreur.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/jbasereg.h"
#include "shell/kit/settings.h"
#include "shell/kit/texte.h"
#include "shell/revision.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"
#include "shell/sources/pssource.h"
#include "transfer/pcomm.h"
#include "transfer/psparam_fenetre.h"

namespace zd {

namespace {

// The decoder key is the installation's own ([SQL] Cle of param.ini): a
// key built into the program would open every agency's settings.
void setDecoderKey() {
    std::string cle = alltrim(ginird("SQL", "Cle", globals().gcinifile));
    if (cle.empty())
        goSQL().key = std::monostate{};
    else
        goSQL().key = cle;
}

}  // namespace

StartHooks applicationHooks() {
    StartHooks h;
    h.ginird = [](const std::string& section, const std::string& key, const std::string& file) {
        return ginird(section, key, file);
    };
    h.jbasereg = [](std::string& repprofile) { return static_cast<int>(jbasereg(repprofile)); };
    h.createDataAccess = [] {
        goSQL();
        goSQLm();
        setDecoderKey();
        // The SQL logs name the shell's levels before their own.
        sqlEnvironment().callChain = [] { return callChain(); };
        // F5 in the main window reloads the parameter-table cursors.
        rechargementParametres().mCloseTables = [] { goSQLm()._mclosetables(); };
        rechargementParametres().mOpenTables = [] { goSQLm()._mopentables(); };
    };
    h.setSqlSettings = [](const SqlIniSettings& s) {
        sql& o = goSQL();
        // Whatever cannot be decoded leaves the settings empty: the
        // statements then fail with the SQL error box.
        auto refuse = [&o](const std::string& utf8) {
            o.serveur.clear();
            o.user.clear();
            o.mdp.clear();
            o.base.clear();
            plat::ui::MessageBoxRequest r;
            r.text = plat::text::cp(utf8);
            r.title = "Erreur";
            r.icon = plat::ui::Icon::Stop;
            plat::ui::boxes().messageBox(r);
        };
        if (std::holds_alternative<std::monostate>(o.key)) {
            refuse(
                "Clé de décodage des paramètres SQL absente : complétez la clé Cle de la "
                "section [SQL] de param.ini.");
            return;
        }
        try {
            o.serveur = o.sqldecode(s.server, s.folder);
            o.user = o.sqldecode(s.uid, s.folder);
            o.mdp = o.sqldecode(s.pwd, s.folder);
            o.base = o.sqldecode(s.database, s.folder);
        } catch (const plat::decoder::Error&) {
            refuse(
                "Décodage des paramètres SQL impossible : Decrypt_Dll.dll absent ou illisible "
                "dans le dossier du programme Dorsemi.");
        }
    };
    h.releaseDataAccess = [] { goSQL().sqldeconnect(); };
    h.grevsrc = [] { grevsrc(); };
    h.gliaison = [] { return gliaison(); };
    h.previs = [] { previs(); };
    h.psini = [] { psini(); };
    // The installation sets no FTP account of its own: the keys are seeded
    // empty and the transfer uses the chosen portal account.
    h.pbralini = [] { pbralini(PortalDefaults{}); };
    return h;
}

FrmKdPrcplHooks mainWindowHooks() {
    FrmKdPrcplHooks h;
    h.pentree = [] { pentree(); };
    h.pssource = [] { pssource(goapp()); };
    h.pssel = [] { pssel(); };
    h.ptransf = [] { ptransf(); };
    h.psparam = [] { psparam(goapp()); };
    return h;
}

}  // namespace zd
