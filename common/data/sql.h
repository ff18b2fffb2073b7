// The product line's gateway to SQL Server (class sql, global goSQL): the
// connection settings, short-lived connections, one statement at a time
// into a named cursor, deadlock retry, the failure box and the two SQL logs,
// and the table services built on them.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/data/sqlcursors.h"
#include "common/data/sqlvariables.h"
#include "platform/odbc/driver.h"

namespace zd {

// Below the access object: the unixODBC driver, or a scripted one in tests.
plat::odbc::Driver& sqlDriver();
void setSqlDriver(plat::odbc::Driver* driver);  // nullptr: unixODBC again

// What the logs and the decoder read from the machine; tests replace parts.
struct SqlEnvironment {
    // Machine name, " # ", user name: part of the log and marker names.
    std::function<std::string()> workstation;
    std::function<std::filesystem::path()> currentFolder;
    std::function<std::tm()> now;              // local date and time of day
    std::function<double()> monotonicSeconds;  // durations
    // Host path of a folder given in Windows form (the decoder folder).
    std::function<std::string(const std::string&)> hostPath;
    // Outer part of the call chain (the application's own levels).
    std::function<std::vector<std::string>()> callChain;
};
SqlEnvironment& sqlEnvironment();
SqlEnvironment defaultSqlEnvironment();

// One level of the call chain that the SQL logs show.
class SqlCallLevel {
  public:
    explicit SqlCallLevel(std::string name);
    ~SqlCallLevel();
    SqlCallLevel(const SqlCallLevel&) = delete;
    SqlCallLevel& operator=(const SqlCallLevel&) = delete;
};
// "/outer/.../inner", outermost first.
std::string sqlCallChainText();

// Error number used when the driver gives no native number.
inline constexpr int kSqlGenericError = 1526;
inline constexpr int kDeadlockVictim = 1205;
// Attempts of a deadlock victim statement before it is reported as failed.
inline constexpr int kDeadlockAttempts = 10;

class sql {
  public:
    sql() = default;
    ~sql();
    sql(const sql&) = delete;
    sql& operator=(const sql&) = delete;

    // Properties, in declaration order.
    long long handle = 0;
    std::string serveur;
    std::string user;
    std::string mdp;
    std::string base;
    std::string objname;
    std::string edition;
    double percent_used = 0;
    // Key handed to the decoder library: the installation's setting.
    std::variant<std::monostate, double, std::string> key;

    // 1 (or the number of result sets) on success, -1 after a failure that
    // has been shown and logged. Markers in the statement take their values
    // from vars.
    int sqlexecute(std::string_view statement, std::string_view cursor, bool connect,
                   const SqlVariables* vars = nullptr);
    void sqlconnect();
    void sqldeconnect();
    void mlog(std::string_view statement, std::string_view cursor);
    void mlogexecution(std::string_view statement, std::string_view cursor, int result,
                       int64_t rows);
    void sqlorder(std::string_view cursor, std::string_view tag, bool connected = false,
                  std::optional<std::string> catalogueTable = std::nullopt);
    bool sqlexistetable(std::string_view table, bool connect, std::string_view kind = {});
    void sqlpack(std::string_view table, bool connect);
    void sqlstruwithcdx(std::string_view cursor, std::string_view model, bool unused = false);
    void sqlcopystru(std::string_view serverTable, std::string_view localFile,
                     std::string_view alias, bool withTags, bool connect);
    std::string sqlencode(std::string_view text, std::string_view folder = {});
    std::string sqldecode(std::string_view text, std::string_view folder = {});
    void sqlerror(int& number, std::string& message) const;
    void Init(std::optional<std::string> suffix = std::nullopt);

    // Duration measured by the last sqlexecute, in seconds.
    double lastDuration() const { return duration_; }
    // The open connection, for the cursor adapter.
    plat::odbc::Session* session() const { return session_.get(); }

  private:
    int attempt(std::string_view statement, std::string_view cursor, const SqlVariables* vars);
    void reportFailure(std::string_view statement, std::string_view cursor,
                       const std::string& caller);
    std::string decoderCall(bool encrypt, std::string_view text, std::string_view folder);

    std::unique_ptr<plat::odbc::Session> session_;
    double duration_ = 0;
};

// Whether the server table has that column (catalogue query on the open
// connection of s, cursor "syscolumns", closed again).
bool sqlHasColumn(sql& s, std::string_view table, const char* column);

// Objects reached by global name ("goSQL" followed by the suffix).
void storeSqlGlobal(const std::string& name, std::shared_ptr<sql> object);
sql* findSqlGlobal(std::string_view name);  // nullptr when none
sql& sqlGlobal(std::string_view name);      // throws xbase::Error (12) when none
// The default instance, created on first use.
sql& goSQL();

// Workstation identification, log and marker names.
std::string sqlErrorLogName();         // "sqlErreur" + workstation + ".log"
std::string sqlExecutionLogName();     // "sqlExecution" + workstation + ".log"
std::string sqlExecutionMarkerName();  // "LOGSQL" + workstation + ".OPT"

// Texts as they go into SQL: a name in brackets (each part of a dotted
// name), a closing bracket doubled.
std::string sqlQuoteName(std::string_view name);

}  // namespace zd
