#include "shell/startup.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/data/globals.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/settings.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/kit/texte.h"

namespace zd {

namespace fs = std::filesystem;

namespace {

std::string cp(std::string_view utf8) {
    return plat::text::cp(utf8);
}

bool hasBlank(const std::string& s) {
    return s.find(' ') != std::string::npos;
}

void stopBox(const std::string& text, const std::string& title) {
    plat::ui::MessageBoxRequest r;
    r.text = text;
    r.title = title;
    r.icon = plat::ui::Icon::Stop;
    plat::ui::boxes().messageBox(r);
}

}  // namespace

std::string findCaseless(const std::string& folder, const std::string& name) {
    std::error_code ec;
    fs::path direct = fs::path(folder) / name;
    if (fs::exists(direct, ec)) return direct.string();
    std::string wanted = plat::text::lowerAscii(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (plat::text::lowerAscii(it->path().filename().string()) == wanted) return it->path().string();
    }
    return {};
}

void installPathMapping() {
    xbase::setPathMapper([](std::string_view path) {
        // Host paths (the program's own tables) go through unchanged.
        if (path.empty() || path.front() == '/') return std::string(path);
        try {
            return plat::winpath::mapper().toHost(path);
        } catch (const plat::winpath::PathError& e) {
            throw xbase::Error(xbase::kInvalidPath, e.what(), std::string(path));
        }
    });
}

std::string windowsForm(std::string_view hostPath) {
    if (auto w = plat::winpath::fromHost(hostPath)) return *w;
    std::string s(hostPath);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

Startup::Startup(StartEnvironment env, HostWindow& host, StartTables& tables, StartHooks hooks)
    : env_(std::move(env)), host_(host), tables_(tables), hooks_(std::move(hooks)) {
    std::error_code ec;
    startHost_ = env_.startFolder.empty() ? fs::current_path(ec).string() : env_.startFolder;
    if (startHost_.empty() || startHost_.back() != '/') startHost_ += '/';
}

std::string Startup::dorsemiProgramFolder(const std::string& grepuser) {
    size_t at = grepuser.find("\\PRG");
    if (at == std::string::npos) return grepuser.substr(0, 4);
    return grepuser.substr(0, at + 5);
}

std::string Startup::tempFolderMessage(const std::string& rejected) {
    const std::string cr = "\r";
    return cp("PROBLEME DE PARAMETRAGE DU CHEMIN D'ACCES AUX FICHIERS TEMPORAIRES") + cr + cr +
           cp("Le nom du PATH d'accès aux fichiers temporaires de WINDOWS est :") + cr + rejected +
           cr + cr + cp("Il faut vérifier le TMP de Windows et le ") + "braluweb.ini";
}

StartOutcome Startup::run() {
    setFixedGlobals();
    if (!settingsFilePresent()) return StartOutcome::NoParamIni;
    chooseRunMode();
    closeTables();
    if (!mapDrives()) return StartOutcome::BadDriveMap;
    readProfileFolders();
    if (!chooseTemporaryFolder()) return StartOutcome::TempFolder;
    prepareDataAccess();
    if (!gonce()) return StartOutcome::SecondCopy;

    CallLevel program("braluweb");
    installErrorHandler();
    setRuntimeSettings();
    takeHostWindow();
    if (!portalAccounts()) return StartOutcome::NoPtrsfrt;
    readSettings();
    if (!gresolut()) {
        shutdown();
        return StartOutcome::ScreenRefused;
    }
    if (!linkSources()) {
        shutdown();
        return StartOutcome::LinkingRefused;
    }
    makeWorkFolders();
    gscreen();
    reviseDataAndRunMainWindow();
    shutdown();
    return StartOutcome::Ran;
}

void Startup::setFixedGlobals() {
    Globals& g = globals();
    development_ = !env_.argument.empty();
    g.glogiciel = "D";
    g.gcacces = "N";
    g.grepimage = "..\\..\\VekCommun\\Image\\";
    g.gcinifile = "param.ini";
    g.gcrepcommun.clear();
    g.gcseleann.clear();
    g.laannonceur.assign(1, std::string());
    g.gacommann.assign(1, std::string());
}

// Nothing else happens without the settings file.
bool Startup::settingsFilePresent() {
    if (!findCaseless(startHost_, globals().gcinifile).empty()) return true;
    stopBox(cp("Fichier PARAM.INI manquant."), "Erreur");
    return false;
}

void Startup::chooseRunMode() {
    Globals& g = globals();
    if (development_) {
        plat::ui::MessageBoxRequest r;
        r.text = cp("Mode développement");
        r.title = "Information";
        r.icon = plat::ui::Icon::Information;
        plat::ui::boxes().messageBox(r);
        g.glcachehost = false;
    } else {
        g.glcachehost = true;
        if (hooks_.swallowKeys) hooks_.swallowKeys();
    }
}

void Startup::closeTables() {
    tables_.closeAll();
    if (hooks_.closeAllTables) hooks_.closeAllTables();
}

// A drive map that cannot be read would send every Windows path elsewhere:
// the start stops on its line.
bool Startup::mapDrives() {
    Globals& g = globals();
    try {
        plat::winpath::mapper().startIn(startHost_);
    } catch (const plat::winpath::PathError& e) {
        stopBox(e.what(), "Erreur");
        return false;
    }
    installPathMapping();
    g.gcrepexec = plat::winpath::mapper().startFolder();
    g.grepetat = g.gcrepexec + "Etats\\";
    return true;
}

// Without a profile folder (no key, no value) the profile files are not
// looked for: reading "jprofile.ini" or "SQL.ini" relative to the start
// folder would take another product's settings for ours.
void Startup::readProfileFolders() {
    Globals& g = globals();
    g.grepuser.clear();
    if (hooks_.jbasereg) {
        std::string value;
        if (hooks_.jbasereg(value) == 0) g.grepuser = value;
    }
    std::string fesric = " ";
    if (haveProfile() && hooks_.ginird) {
        fesric = hooks_.ginird("SYSTEM", "grepfesric", g.grepuser + "jprofile.ini");
    }
    g.gcrepfesric = fesric + "..\\hgestion\\";
    g.gctypehg = "M";
}

bool Startup::haveProfile() const {
    return !alltrim(globals().grepuser).empty();
}

void Startup::prepareDataAccess() {
    Globals& g = globals();
    g.gcrepdorsemi = haveProfile() ? dorsemiProgramFolder(g.grepuser) : std::string();
    decideSqlMode();
    g.gvekcommun = g.gcrepdorsemi + "..\\..\\vekcommun\\";
    // The ODBC layer connects without a login prompt by itself.
    if (hooks_.createDataAccess) hooks_.createDataAccess();
    passSqlSettings();
}

void Startup::passSqlSettings() {
    Globals& g = globals();
    if (g.gcsqldorsemi != "O" || !hooks_.setSqlSettings || !hooks_.ginird) return;
    std::string ini = g.gcrepdorsemi + "SQL.ini";
    SqlIniSettings s;
    s.server = alltrim(hooks_.ginird("PARAM", "server", ini));
    s.uid = alltrim(hooks_.ginird("PARAM", "uid", ini));
    s.pwd = alltrim(hooks_.ginird("PARAM", "pwd", ini));
    s.database = alltrim(hooks_.ginird("PARAM", "database", ini));
    s.folder = g.gcrepdorsemi;
    hooks_.setSqlSettings(s);
}

void Startup::installErrorHandler() {
    if (development_) return;
    // Cancel unwinds to the program's top, which closes the tables.
    ErrorHandler::setLogFolder(startHost_);
    ErrorHandler::install();
}

void Startup::setRuntimeSettings() {
    xbase::Settings& rt = xbase::settings();
    rt.century = true;
    rt.deleted = true;
    rt.exclusive = false;
    rt.reprocess = 1;
    rt.safety = false;
    rt.near = false;
}

void Startup::takeHostWindow() {
    Globals& g = globals();
    setCurrentHost(&host_);
    g.gnhosthwnd = host_.handle();
    ghostwind(host_, "cache");
    host_.center();
}

// Without the accounts table the process ends with the host window still
// hidden. Recovery unit: the accounts check; after OK the start goes on
// without a usable account.
bool Startup::portalAccounts() {
    Globals& g = globals();
    std::string dataFolder = findCaseless(startHost_, "DATA");
    if (dataFolder.empty() || findCaseless(dataFolder, "ptrsfrt.dbf").empty()) {
        stopBox(cp("Fichier de paramétrage des annonceurs, Ptrsfrt.dbf manquant."), "Erreur");
        return false;
    }
    g.glannexiste = false;
    RecoveryUnit("ptrsfrt").run([&] { g.glannexiste = tables_.openPortalAccounts(dataFolder); });
    return true;
}

// Recovery units: each settings step.
void Startup::readSettings() {
    if (hooks_.grevsrc) RecoveryUnit("grevsrc").run(hooks_.grevsrc);
    if (hooks_.psini) RecoveryUnit("psini").run(hooks_.psini);
    if (hooks_.pbralini) RecoveryUnit("pbralini").run(hooks_.pbralini);
}

// After OK on an error that escaped the linking it counts as done: only the
// linking's own stops end the start.
bool Startup::linkSources() {
    if (!hooks_.gliaison) return true;
    bool linked = true;
    RecoveryUnit("gliaison").run([&] { linked = hooks_.gliaison(); });
    return linked;
}

// Existing folders stay, failures are ignored.
void Startup::makeWorkFolders() {
    std::error_code ec;
    for (const char* folder : {"transfert", "transfert/photo", "temp"}) {
        fs::create_directory(startHost_ + folder, ec);
    }
    Globals& g = globals();
    g.gcreptemp = g.gcrepexec + "temp\\";
}

void Startup::reviseDataAndRunMainWindow() {
    if (hooks_.previs) RecoveryUnit("previs").run(hooks_.previs);
    if (hooks_.runMainWindow) RecoveryUnit("frmkdprcpl").run(hooks_.runMainWindow);
}

bool Startup::chooseTemporaryFolder() {
    Globals& g = globals();
    // The system's folder first, then TEMP, then TMPDIR; an unset variable
    // is no candidate (an empty temporary folder would put work files in
    // the start folder).
    std::vector<std::string> candidates;
    if (env_.systemTemp) candidates.push_back(env_.systemTemp());
    for (const char* name : {"TEMP", "TMPDIR"}) {
        if (!env_.getenv) break;
        std::optional<std::string> v = env_.getenv(name);
        if (v && !v->empty()) candidates.push_back(*v);
    }
    std::string rejected;
    std::vector<std::string> seen;
    for (std::string c : candidates) {
        while (c.size() > 1 && (c.back() == '/' || c.back() == '\\')) c.pop_back();
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        if (!hasBlank(c)) {
            g.gsys2023 = windowsForm(c);
            return true;
        }
        rejected = c;
    }
    stopBox(tempFolderMessage(windowsForm(rejected)), "CONTROLE LANCEMENT");
    return false;
}

void Startup::decideSqlMode() {
    Globals& g = globals();
    g.gcsqldorsemi = "N";
    if (!g.gcrepdorsemi.empty() && hooks_.ginird) {
        std::string ini = g.gcrepdorsemi + "SQL.ini";
        if (plat::winpath::fileExists(ini) &&
            !alltrim(hooks_.ginird("PARAM", "database", ini)).empty()) {
            g.gcsqldorsemi = "O";
        }
    }
    g.gcsql = g.gcsqldorsemi;
}

bool Startup::gonce() {
    if (tables_.holdSingleCopy(startHost_)) return true;
    host_.setCaption({});
    stopBox(cp("Vous ne pouvez lancer deux fois la même application.\nAbandon."),
            "Zelbor Diffusion");
    return false;
}

bool Startup::gresolut() {
    int width = env_.screenWidth ? env_.screenWidth() : 0;
    if (width != 640) return true;
    stopBox(cp("Votre résolution d'écran est paramétrée en 640x480 ; ceci est insuffisant pour "
               "démarrer le logiciel.\r\nVeuillez passer en résolution 800x600 dans le "
               "paramétrage Windows de l'affichage (onglet configuration) puis relancer le "
               "logiciel."),
            "");
    return false;
}

void Startup::gscreen() {
    const Globals& g = globals();
    host_.setCaption(g.gcapp + " - v. " + g.gcapprevis);
    host_.setIcon("icone.ico");
}

void Startup::shutdown() {
    if (globals().gcsqldorsemi == "O" && hooks_.releaseDataAccess) hooks_.releaseDataAccess();
    host_.setReportMenu(false);
    ghostwind(host_, "montre");
    tables_.closeAll();
    if (hooks_.closeAllTables) hooks_.closeAllTables();
    ErrorHandler::remove();
}

}  // namespace zd
