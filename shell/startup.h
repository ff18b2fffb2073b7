// The start sequence of braluweb, its small procedures (gonce, gresolut,
// gscreen) and the shutdown. Everything outside the sequence itself comes
// in through StartEnvironment (what the machine says) and StartHooks (the
// subsystems it calls), so tests drive it without a display and later work
// fills the hooks of the steps whose subsystem is not built yet.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zd {

class HostWindow;

struct StartEnvironment {
    // The command-line argument; non-empty selects development mode.
    std::string argument;
    // Start folder, host path (the current folder when empty).
    std::string startFolder;
    // The system temporary folder, host path.
    std::function<std::string()> systemTemp;
    std::function<std::optional<std::string>(const std::string&)> getenv;
    // Screen width in pixels.
    std::function<int()> screenWidth;
};

// SQL Server settings as SQL.ini stores them (encoded), with the folder the
// decoder needs.
struct SqlIniSettings {
    std::string server, uid, pwd, database;
    std::string folder;  // gcrepdorsemi
};

// The subsystems the sequence calls. Empty hooks are skipped (the step's
// subsystem is not there yet); hooks marked "required" have a built-in form.
struct StartHooks {
    // INI read (section, key, file in Windows form): one blank when absent.
    std::function<std::string(const std::string&, const std::string&, const std::string&)> ginird;
    // Registry lookup of the Dorsemi profile folder; returns 0 and the
    // folder, or the registry error code (grepuser then stays empty).
    std::function<int(std::string& repprofile)> jbasereg;
    // Swallows Escape and F1 application-wide (outside development mode).
    std::function<void()> swallowKeys;
    // The data access objects goSQL / goSQLm: made, given the SQL.ini
    // settings, released at shutdown.
    std::function<void()> createDataAccess;
    std::function<void(const SqlIniSettings&)> setSqlSettings;
    std::function<void()> releaseDataAccess;
    // The settings: first ptr.ini from the rubric table, then the rest.
    std::function<void()> grevsrc;
    std::function<void()> psini;
    std::function<void()> pbralini;
    // Source linking; false ends the run through the shutdown.
    std::function<bool()> gliaison;
    // Data revision.
    std::function<void()> previs;
    // Opens the main window and runs the event loop until it ends.
    std::function<void()> runMainWindow;
    // The shutdown and Cancel in gerreur: closes every table (eonce.dbf with
    // them).
    std::function<void()> closeAllTables;
};

// Where the run ended.
enum class StartOutcome {
    Ran,             // main window closed, shutdown done
    NoParamIni,      // param.ini missing
    BadDriveMap,     // lecteurs.ini has a line that cannot be read
    TempFolder,      // no usable temporary folder
    SecondCopy,      // another copy runs from the folder
    NoPtrsfrt,       // DATA/ptrsfrt.dbf missing
    ScreenRefused,   // screen too small, after the shutdown
    LinkingRefused,  // the linking stopped, after the shutdown
};

// Holds the single-copy marker and the portal accounts table for the run.
class StartTables {
  public:
    virtual ~StartTables() = default;
    // Creates eonce.dbf when missing and opens it exclusively; false when
    // another copy holds it. folder is a host path.
    virtual bool holdSingleCopy(const std::string& folder) = 0;
    // Opens DATA/ptrsfrt.dbf for the run and scans it; true when an account
    // is active with a server and an account name. Throws when it cannot.
    virtual bool openPortalAccounts(const std::string& dataFolder) = 0;
    // Closes what it holds.
    virtual void closeAll() = 0;
};

class Startup {
  public:
    Startup(StartEnvironment env, HostWindow& host, StartTables& tables, StartHooks hooks);

    // braluweb: the whole sequence, shutdown included where it runs.
    StartOutcome run();

    bool developmentMode() const { return development_; }

    // The procedures of the sequence, public for the windows that call them
    // and for tests.
    bool gonce();
    bool gresolut();
    void gscreen();
    void shutdown();

    // "\PRG" cut of the profile folder: the Dorsemi program folder.
    static std::string dorsemiProgramFolder(const std::string& grepuser);
    // The stop message when no temporary folder will do.
    static std::string tempFolderMessage(const std::string& rejected);

  private:
    // The steps of run(), in their order.
    void setFixedGlobals();
    bool settingsFilePresent();
    void chooseRunMode();
    void closeTables();
    bool mapDrives();
    void readProfileFolders();
    bool chooseTemporaryFolder();
    void prepareDataAccess();
    void installErrorHandler();
    void setRuntimeSettings();
    void takeHostWindow();
    bool portalAccounts();
    void readSettings();
    bool linkSources();
    void makeWorkFolders();
    void reviseDataAndRunMainWindow();

    bool haveProfile() const;
    void decideSqlMode();
    void passSqlSettings();

    StartEnvironment env_;
    HostWindow& host_;
    StartTables& tables_;
    StartHooks hooks_;
    bool development_ = false;
    std::string startHost_;  // start folder, host path with final '/'
};

// The entry of host folder named name without regard to case, as Windows
// finds it (the exact spelling first); empty when there is none.
std::string findCaseless(const std::string& folder, const std::string& name);

// Makes every table the engine opens by a Windows-form path reach its host
// file through the drive map of the start folder (lecteurs.ini).
void installPathMapping();

// Windows form of a host path ('/' -> '\'), the form the globals keep.
std::string windowsForm(std::string_view hostPath);

}  // namespace zd
