/*
 * Runs SQL statements over an ODBC session, keeps result rows in named cursors and logs what
 * happened in the current folder. A statement goes through sqlexecute, which may open a connection
 * of its own, to attempt, which binds the markers and opens the cursor. Failures go into one last
 * error shared by all sql objects, whose number decides between a retry and a report. Tags for
 * local cursors are built from the definitions in the xGroutab cursor. The call chain printed in
 * the logs, the last error and the named sql objects are statics without a lock.
 */
#include "common/data/sql.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "platform/decoder/decoder.h"
#include "platform/odbc/markers.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/names.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

using plat::text::cp;
using xbase::Value;

namespace {

// Returned by reference so that setSqlDriver can assign it. The pointer is not owned: whoever sets
// a driver must keep it alive until it is replaced, and null selects the ODBC driver.
plat::odbc::Driver*& driverSlot() {
    static plat::odbc::Driver* d = nullptr;
    return d;
}

// A successful statement does not reset it, so its content means something only right after a
// failure.
struct LastError {
    int number = 0;
    std::string message;
};
// The last failure of the run, whichever instance met it.
LastError& lastError() {
    static LastError e;
    return e;
}

// Takes the number from the first diagnostic with a non-zero native error but the text from the
// first diagnostic of all, so the two may come from different entries. With no diagnostics the
// generic number stands and the message is empty.
void setLastError(const std::vector<plat::odbc::Diagnostic>& diags) {
    LastError& e = lastError();
    e.number = kSqlGenericError;
    e.message.clear();
    for (const auto& d : diags)
        if (d.nativeError != 0) {
            e.number = d.nativeError;
            break;
        }
    if (!diags.empty()) e.message = diags.front().message;
}

std::vector<std::string>& ownChain() {
    static std::vector<std::string> chain;
    return chain;
}

// Blanks, tabs and line ends, as the run-time's ALLTRIM of a statement.
std::string trimStatement(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

// The volatile pointer keeps the compiler from dropping writes to a string that is about to be
// cleared, so the characters really are overwritten.
void wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

void appendTo(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string two(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

std::string dateText(const std::tm& t) {
    return two(t.tm_mday) + "/" + two(t.tm_mon + 1) + "/" + std::to_string(t.tm_year + 1900);
}

std::string timeText(const std::tm& t) {
    return two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec);
}

int box(const std::string& text, const std::string& title, plat::ui::Buttons buttons,
        plat::ui::Icon icon, plat::ui::DefaultButton def = plat::ui::DefaultButton::First) {
    plat::ui::MessageBoxRequest r;
    r.text = text;
    r.title = title;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultButton = def;
    return plat::ui::boxes().messageBox(r);
}

// 0 when no cursor is named or none of that name is open, so the execution log can call it after a
// failure too.
int64_t rowsOf(std::string_view cursor) {
    xbase::Cursor* c = cursor.empty() ? nullptr : sqlCursors().find(cursor);
    return c ? c->recordCount() : 0;
}

std::map<std::string, std::shared_ptr<sql>>& sqlGlobals() {
    static std::map<std::string, std::shared_ptr<sql>> g;
    return g;
}

// Catalogue lookups by table and tag.
xbase::Cursor* catalogue() {
    return sqlCursors().find("xGroutab");
}

}  // namespace

plat::odbc::Driver& sqlDriver() {
    return driverSlot() ? *driverSlot() : plat::odbc::odbcDriver();
}

void setSqlDriver(plat::odbc::Driver* driver) {
    driverSlot() = driver;
}

SqlEnvironment defaultSqlEnvironment() {
    SqlEnvironment e;
    e.workstation = [] {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        std::string user;
        if (const char* u = std::getenv("USER"); u && *u) user = u;
        if (user.empty())
            if (const passwd* pw = getpwuid(getuid())) user = pw->pw_name;
        return std::string(host) + " # " + user;
    };
    e.currentFolder = [] { return std::filesystem::current_path(); };
    e.now = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
    };
    e.monotonicSeconds = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    // The engine's path mapper, where the shell installs the Windows mapping.
    e.hostPath = [](const std::string& p) { return xbase::mapPath(p); };
    return e;
}

// Built on first use and returned by reference, so a caller can replace single functions, and
// later calls see the replacement.
SqlEnvironment& sqlEnvironment() {
    static SqlEnvironment e = defaultSqlEnvironment();
    return e;
}

SqlCallLevel::SqlCallLevel(std::string name) {
    ownChain().push_back(std::move(name));
}
// Levels must end in reverse order of creation, which local variables guarantee, also when an
// exception leaves the method.
SqlCallLevel::~SqlCallLevel() {
    ownChain().pop_back();
}

// The outer chain, when one is installed, comes first, then the levels pushed here. A failed
// statement logged by reportFailure ends in /sql.sqlexecute/sql.mlog.
std::string sqlCallChainText() {
    std::string out;
    if (auto& outer = sqlEnvironment().callChain)
        for (const auto& n : outer()) out += "/" + n;
    for (const auto& n : ownChain()) out += "/" + n;
    return out;
}

std::string sqlErrorLogName() {
    return "sqlErreur" + sqlEnvironment().workstation() + ".log";
}
std::string sqlExecutionLogName() {
    return "sqlExecution" + sqlEnvironment().workstation() + ".log";
}
std::string sqlExecutionMarkerName() {
    return "LOGSQL" + sqlEnvironment().workstation() + ".OPT";
}

// Brackets each dotted part on its own and doubles a closing bracket inside it: dbo.a]b becomes
// [dbo].[a]]b]. A part that already has both brackets is copied as it is, so quoting a quoted name
// does not nest brackets.
std::string sqlQuoteName(std::string_view name) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        std::string part = alltrim(name.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!out.empty() || start > 0) out += '.';
        if (part.size() >= 2 && part.front() == '[' && part.back() == ']') {
            out += part;
        } else {
            out += '[';
            for (char c : part) {
                out += c;
                if (c == ']') out += ']';
            }
            out += ']';
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

sql::~sql() {
    session_.reset();
    wipe(mdp);
}

void sql::Init(std::optional<std::string> suffix) {
    objname = suffix ? *suffix : std::string();
}

// On success the handle is a fresh number from a counter shared by all instances; -1 means the
// connection failed and 0 is what sqldeconnect leaves. Callers test handle, as there is no return
// value. A failure is shown and logged here, so they need not report it again.
void sql::sqlconnect() {
    SqlCallLevel level("sql.sqlconnect");
    static long long counter = 0;
    std::string cs = "DRIVER=SQL Server;SERVER=" + serveur + ";UID=" + user + ";PWD=" + mdp +
                     ";DATABASE=" + base;
    plat::odbc::ConnectResult r = sqlDriver().connect(cs);
    // Holds the password in clear, so it is overwritten before either outcome is handled.
    wipe(cs);
    if (r.session) {
        session_ = std::move(r.session);
        handle = ++counter;
        return;
    }
    session_.reset();
    handle = -1;
    setLastError(r.diagnostics);
    const std::string& text = cp("La connexion à la base SQL a échoué ...");
    box(text, cp("Erreur SQL"), plat::ui::Buttons::Ok, plat::ui::Icon::None);
    mlog(text, "");
}

void sql::sqldeconnect() {
    session_.reset();  // disconnects when one is open
    handle = 0;
}

void sql::sqlerror(int& number, std::string& message) const {
    number = lastError().number;
    message = lastError().message;
}

// Makes one try and shows no message itself. It returns -1 with the last error filled, or at least
// 1: an UPDATE that yields no result set still counts as 1, which lets sqlexecute read a negative
// value as failure.
int sql::attempt(std::string_view statement, std::string_view cursor, const SqlVariables* vars) {
    if (!session_ || handle < 1) {
        lastError() = {kSqlGenericError, "Connection handle is invalid."};
        return -1;
    }
    plat::odbc::BoundText bound = plat::odbc::bindMarkers(
        statement, [vars](std::string_view n) { return vars ? vars->resolve(n) : std::nullopt; });
    if (!bound.missing.empty()) {
        lastError() = {xbase::kVariableNotFound,
                       "Variable '" + xbase::upperAscii(bound.missing) + "' is not found."};
        return -1;
    }
    plat::odbc::ExecResult r = session_->execute(bound.text, bound.params);
    if (!r.ok) {
        setLastError(r.diagnostics);
        return -1;
    }
    if (r.cursor) {
        std::string name = alltrim(cursor);
        sqlCursors().open(name.empty() ? "SQLRESULT" : name, std::move(r.cursor));
    }
    return std::max(1, r.resultSets);
}

// Shows and then logs the last error, so nothing that could overwrite it may run between the
// failed attempt and this call. The statement is printed with its markers, not with the bound
// values.
void sql::reportFailure(std::string_view statement, std::string_view cursor,
                        const std::string& caller) {
    int number = 0;
    std::string message;
    sqlerror(number, message);
    const std::string cr = "\r";
    std::string text = cp("Cette requête n'a pas fonctionné : ") + cr + trimStatement(statement) +
                       cr + cr + cp("Appelée depuis  : ") + caller + cr + cr +
                       std::to_string(number) + cr + message;
    box(text, "ERREUR SQLEXEC", plat::ui::Buttons::Ok, plat::ui::Icon::None);
    mlog(statement, cursor);
}

// Runs a statement, on its own short connection when connect is set and otherwise on the one
// already open. A deadlock is retried; another failure is reported at once. The result is that of
// the last try, or -1 when the connection failed.
int sql::sqlexecute(std::string_view statement, std::string_view cursor, bool connect,
                    const SqlVariables* vars) {
    // Read before this method adds its own level, or the report would name sqlexecute itself as
    // the caller.
    std::string caller = ownChain().empty() ? std::string() : ownChain().back();
    if (caller.empty() && sqlEnvironment().callChain) {
        auto outer = sqlEnvironment().callChain();
        if (!outer.empty()) caller = outer.back();
    }
    SqlCallLevel level("sql.sqlexecute");
    if (caller.empty()) caller = "sql.sqlexecute";
    auto& env = sqlEnvironment();
    const double start = env.monotonicSeconds();
    int result = -1;
    bool connected = true;
    if (connect) {
        sqlconnect();
        connected = handle > 0;  // a failed connection has been reported once
    }
    if (connected) {
        result = attempt(statement, cursor, vars);
        if (result < 0) {
            int number = 0;
            std::string message;
            sqlerror(number, message);
            if (number == kDeadlockVictim) {
                // Another workstation holds the rows: try again, telling the
                // user after every further failure, within a bound.
                int tries = 1;
                // The first retry is silent. With a bound of 5, up to three more tries would
                // follow, each after a message, since tries is then 2 and the loop stops at 5.
                result = attempt(statement, cursor, vars);
                ++tries;
                while (result <= 0 && tries < kDeadlockAttempts) {
                    sqlerror(number, message);
                    // Only a repeated deadlock leads to another try; a different error leaves the
                    // loop and is reported below.
                    if (number != kDeadlockVictim) break;
                    box(cp("Un fichier est en cours d'utilisation, veuillez patienter..."),
                        cp("Erreur SQL"), plat::ui::Buttons::Ok, plat::ui::Icon::Exclamation);
                    result = attempt(statement, cursor, vars);
                    ++tries;
                }
                if (result <= 0) reportFailure(statement, cursor, caller);
            } else {
                reportFailure(statement, cursor, caller);
            }
        }
    }
    // Set before mlogexecution, which prints it. It covers the connection, the retries and the
    // time a message box stays open.
    duration_ = env.monotonicSeconds() - start;
    mlogexecution(statement, cursor, result, rowsOf(cursor));
    // Also runs after a failed connection, which turns the handle from -1 back to 0.
    if (connect) sqldeconnect();
    return result;
}

void sql::mlog(std::string_view statement, std::string_view cursor) {
    SqlCallLevel level("sql.mlog");
    auto& env = sqlEnvironment();
    std::tm now = env.now();
    const std::string cr = "\r";
    std::string block = cr + std::string(40, '-') + cr;
    block += "Le " + dateText(now) + cp(" à ") + timeText(now) + cr;
    block += "Programme : " + sqlCallChainText() + cr;
    block += "Curseur : " + std::string(cursor) + cr;
    block += cp("Requête : ") + std::string(statement);
    appendTo(env.currentFolder() / sqlErrorLogName(), block);
}

void sql::mlogexecution(std::string_view statement, std::string_view cursor, int result,
                        int64_t rows) {
    SqlCallLevel level("sql.mlogexecution");
    auto& env = sqlEnvironment();
    std::filesystem::path folder = env.currentFolder();
    std::error_code ec;
    // The marker file switches this log on. It is looked for at each call, so it can be added or
    // removed while the program runs; the error_code overload keeps a file-system error from
    // throwing.
    if (!std::filesystem::exists(folder / sqlExecutionMarkerName(), ec)) return;
    std::tm now = env.now();
    const std::string cr = "\r";
    char dur[64], count[32];
    std::snprintf(dur, sizeof dur, "%15.2f", duration_);
    std::snprintf(count, sizeof count, "%10lld", static_cast<long long>(rows));
    std::string block = cr + std::string(40, '-') + cr;
    block += "Le " + dateText(now) + " " + timeText(now) + cp(" - Requête ") +
             (result == -1 ? "ECHEC" : "EXECUTEE") + cp(" -> Durée = ") + dur + cr;
    block += "Programme : " + sqlCallChainText() + cr;
    block += cp("Requête : ") + std::string(statement) + cr;
    block += "Curseur : " + std::string(cursor) + " - Contient " + count + " Enregistrements" + cr;
    appendTo(folder / sqlExecutionLogName(), block);
}

// Makes cursor the selected one and puts it in tag order, building the tag from the catalogue when
// the cursor lacks it. The unnamed flag has no effect. catalogueTable gives the table name to look
// up when it differs from the cursor's name.
void sql::sqlorder(std::string_view cursor, std::string_view tag, bool,
                   std::optional<std::string> catalogueTable) {
    SqlCallLevel level("sql.sqlorder");
    SqlCursors& cs = sqlCursors();
    if (!cs.select(cursor))
        throw xbase::Error(xbase::kAliasNotFound, "Alias '" + xbase::upperAscii(cursor) + "' is not found.");
    std::string t = alltrim(tag);
    if (globals().gcsql != "O" || t.empty()) {
        cs.setOrder(cursor, t);
        return;
    }
    xbase::Cursor& c = *cs.find(cursor);
    // 0 records that the cursor stood at its end; it is then sent to its first row once the tag is
    // built.
    const int64_t keep = c.eof() ? 0 : c.recno();
    if (cs.hasTag(cursor, t)) {
        cs.setOrder(cursor, t);
        return;
    }
    std::string table =
        xbase::upperAscii(alltrim(catalogueTable ? *catalogueTable : std::string(cursor)));
    xbase::Cursor* cat = catalogue();
    if (!cat) {
        // Product letters that never load the catalogue: the cursor goes on
        // without an order.
        cs.setOrder(cursor, "");
        return;
    }
    // The catalogue key is the table name padded to 30 characters followed by the tag padded to
    // 20, both upper case, so CLIENTS and NUM give a 50-character key. The scan below pads its
    // fields the same way to compare equal.
    const std::string wanted = xbase::padRight(table, 30) + xbase::padRight(xbase::upperAscii(t), 20);
    std::string expression;
    bool found = false;
    const int fTable = cat->fieldIndex("NOMTABLE"), fTag = cat->fieldIndex("NOMTAG"),
              fList = cat->fieldIndex("LISTECHAMP");
    if (fTable >= 0 && fTag >= 0 && fList >= 0) {
        const int64_t catKeep = cat->eof() ? 0 : cat->recno();
        if (cs.hasTag("xGroutab", "NomIndex")) {
            // One keyed lookup on the catalogue's own order.
            const std::string savedOrder = cs.order("xGroutab");
            cs.setOrder("xGroutab", "NomIndex");
            if (xbase::seek(Value::text(wanted), "xGroutab", false)) {
                found = true;
                expression = xbase::upperAscii(alltrim(cat->get(fList).str()));
            }
            // Other lookups use the same catalogue cursor, so its order is put back here and its
            // row below.
            cs.setOrder("xGroutab", savedOrder);
        } else {
            for (int64_t r = 1; r <= cat->recordCount() && !found; ++r) {
                cat->position(r);
                if (cat->deleted()) continue;
                std::string k = xbase::padRight(xbase::upperAscii(cat->get(fTable).str()), 30) +
                                xbase::padRight(xbase::upperAscii(cat->get(fTag).str()), 20);
                if (k == wanted) {
                    found = true;
                    expression = xbase::upperAscii(alltrim(cat->get(fList).str()));
                }
            }
        }
        cat->position(catKeep);
    }
    if (found) {
        try {
            cs.buildTag(cursor, t, expression);
        } catch (const xbase::Error&) {
            cs.buildTag(cursor, t, expression);
        }
        if (keep == 0)
            c.goTop();
        else
            c.go(keep);
        cs.setOrder(cursor, t);
        return;
    }
    box(cp("Le TAG : ") + xbase::upperAscii(t) + cp(" de la table : ") + table +
            cp(" n'a pas été trouvé dans xGROUTAB !") + "\r" + cp("Voulez-vous vous arrêter ?"),
        cp("Information technique de SQLOrder !"), plat::ui::Buttons::YesNo,
        plat::ui::Icon::Question, plat::ui::DefaultButton::Second);
    cs.select(cursor);
    cs.setOrder(cursor, "");
}

// Builds the tags the catalogue lists for model on cursor. Unlike sqlorder it throws when the
// catalogue or one of its fields is absent. When gcsql is not O it only selects the cursor.
void sql::sqlstruwithcdx(std::string_view cursor, std::string_view model, bool) {
    SqlCallLevel level("sql.sqlstruwithcdx");
    SqlCursors& cs = sqlCursors();
    if (!cs.select(cursor))
        throw xbase::Error(xbase::kAliasNotFound, "Alias '" + xbase::upperAscii(cursor) + "' is not found.");
    if (globals().gcsql != "O") return;
    xbase::Cursor& c = *cs.find(cursor);
    const int64_t keep = c.eof() ? 0 : c.recno();
    xbase::Cursor* cat = catalogue();
    if (!cat) throw xbase::Error(xbase::kAliasNotFound, "Alias 'XGROUTAB' is not found.");
    const int fTable = cat->fieldIndex("NOMTABLE"), fTag = cat->fieldIndex("NOMTAG"),
              fList = cat->fieldIndex("LISTECHAMP");
    if (fTable < 0 || fTag < 0 || fList < 0)
        throw xbase::Error(xbase::kFieldNotFound, "Variable 'NOMTAG' is not found.");
    // The catalogue's rows of the model, in tag-name order (its NomIndex order).
    const std::string m = xbase::upperAscii(alltrim(model));
    // Collected first so that the catalogue is back on its row before any tag is built.
    std::vector<std::pair<std::string, std::string>> defs;
    const int64_t catKeep = cat->eof() ? 0 : cat->recno();
    for (int64_t r = 1; r <= cat->recordCount(); ++r) {
        cat->position(r);
        if (cat->deleted()) continue;
        if (xbase::upperAscii(alltrim(cat->get(fTable).str())) != m) continue;
        defs.emplace_back(xbase::upperAscii(cat->get(fTag).str()), cat->get(fList).str());
    }
    cat->position(catKeep);
    std::stable_sort(defs.begin(), defs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string last;
    for (const auto& [tagName, list] : defs) {
        std::string t = alltrim(tagName);
        if (t.empty()) continue;
        cs.buildTag(cursor, t, xbase::upperAscii(alltrim(list)));
        last = t;
    }
    if (keep == 0)
        c.goTop();
    else
        c.go(keep);
    // The last tag in name order becomes the active one: with NUM and DATE defined, DATE is built
    // first and NUM sets the order.
    if (!last.empty()) cs.setOrder(cursor, last);
}

bool sql::sqlexistetable(std::string_view table, bool connect, std::string_view kind) {
    SqlCallLevel level("sql.sqlexistetable");
    if (connect) {
        sqlconnect();
        if (handle < 1) {  // reported once; nothing to ask
            sqldeconnect();
            return false;
        }
    }
    // Kind SAV asks the companion database, so base COMPTA becomes COMPTA_SAV. The name is quoted
    // because an identifier cannot be bound as a parameter, whereas the table name, compared as a
    // value, can.
    std::string database = base + (kind == "SAV" ? "_SAV" : "");
    SqlVariables vars;
    vars.set("tctable", Value::text(std::string(table)));
    sqlexecute("SELECT * FROM " + sqlQuoteName(database) +
                   ".INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?tctable",
               "xTableExiste", false, &vars);
    xbase::Cursor* c = sqlCursors().find("xTableExiste");
    bool exists = c && c->recordCount() > 0;
    sqlCursors().close("xTableExiste");
    if (connect) sqldeconnect();
    return exists;
}

// Deletes the archived rows, those with pk_archive at 1, and narrows this to the current gcdossier
// and gcfolio for tables that have those columns. The connection must be open before the column
// checks, as they run on it without connecting.
void sql::sqlpack(std::string_view table, bool connect) {
    SqlCallLevel level("sql.sqlpack");
    if (connect) {
        sqlconnect();
        if (handle < 1) {  // reported once; nothing is deleted
            sqldeconnect();
            return;
        }
    }
    SqlVariables vars;
    vars.set("gcdossier", Value::text(globals().gcdossier));
    vars.set("gcfolio", Value::text(globals().gcfolio));
    std::string condition = "pk_archive = 1";
    if (sqlHasColumn(*this, table, "pk_dossier")) condition += " AND pk_dossier = ?gcdossier";
    if (sqlHasColumn(*this, table, "pk_folio")) condition += " AND pk_folio = ?gcfolio";
    sqlexecute("DELETE FROM " + sqlQuoteName(table) + " WHERE " + condition, table, false, &vars);
    if (connect) sqldeconnect();
}

// column goes into the statement as it stands, so pass a fixed name without quotes; the table is
// bound. The object must already be connected, since the query does not connect.
bool sqlHasColumn(sql& s, std::string_view table, const char* column) {
    SqlVariables vars;
    vars.set("tctable", Value::text(std::string(table)));
    s.sqlexecute(std::string("SELECT * FROM sys.columns WHERE Name = '") + column +
                     "' AND Object_ID = Object_ID(?tctable)",
                 "syscolumns", false, &vars);
    xbase::Cursor* c = sqlCursors().find("syscolumns");
    bool has = c && c->recordCount() > 0;
    sqlCursors().close("syscolumns");
    return has;
}

// Creates an empty local table with the server table's fields and leaves it open and selected
// under alias.
void sql::sqlcopystru(std::string_view serverTable, std::string_view localFile,
                      std::string_view alias, bool withTags, bool connect) {
    SqlCallLevel level("sql.sqlcopystru");
    // The condition is never true, so the server returns the column definitions and no rows.
    sqlexecute("Select * From " + sqlQuoteName(serverTable) + " where 1 = 0", "curTableACopier",
               connect);
    xbase::Cursor* src = sqlCursors().find("curTableACopier");
    if (!src) throw xbase::Error(xbase::kAliasNotFound, "Alias 'CURTABLEACOPIER' is not found.");
    // Copied, because the definitions belong to the cursor that the next line closes.
    std::vector<xbase::FieldDef> fields = src->fields();
    sqlCursors().close("curTableACopier");
    // A free table keeps ten characters of a name, as the run-time's copy does.
    std::vector<std::string> taken;
    for (auto& f : fields) {
        std::string n = xbase::upperAscii(f.name).substr(0, 10);
        // Duplicates after the cut get a number within the ten characters: DESIGNATION1 gives
        // DESIGNATIO, then DESIGNATION2 gives DESIGNATI1.
        for (int k = 1; std::find(taken.begin(), taken.end(), n) != taken.end(); ++k) {
            std::string digits = std::to_string(k);
            n = xbase::upperAscii(f.name).substr(0, 10 - digits.size()) + digits;
        }
        taken.push_back(n);
        f.name = n;
    }
    xbase::Table::create(localFile, fields);
    xbase::UseOptions use;
    use.alias = alltrim(alias);
    use.exclusive = true;
    use.area = xbase::kFreeArea;
    use.select = true;
    xbase::workAreas().use(localFile, use);
    if (withTags) sqlstruwithcdx(alias, serverTable);
    sqlCursors().select(alias);
    sqlCursors().find(alias)->goTop();
}

std::string sql::decoderCall(bool encrypt, std::string_view text, std::string_view folder) {
    auto& env = sqlEnvironment();
    std::string dir = alltrim(folder);
    if (dir.empty()) {
        dir = env.currentFolder().string();
        if (dir.empty() || dir.back() != '/') dir += '/';
    } else {
        // The library name is appended directly, so a given folder must still end in a separator
        // after mapping; only the default gets one added.
        dir = env.hostPath(dir);
    }
    std::string keyText;
    // The key is passed on as text. Whole values below 1e15 print without a decimal point, so
    // 1234.0 gives 1234, while 12.5 stays 12.5.
    if (const double* n = std::get_if<double>(&key)) {
        char b[64];
        if (std::floor(*n) == *n && std::fabs(*n) < 1e15)
            std::snprintf(b, sizeof b, "%.0f", *n);
        else
            std::snprintf(b, sizeof b, "%.10g", *n);
        keyText = b;
    } else if (const std::string* s = std::get_if<std::string>(&key)) {
        keyText = alltrim(*s);
    } else {
        throw plat::decoder::Error("The settings decoder key is not set");
    }
    return plat::decoder::call(
        dir + "Decrypt_Dll.dll",
        encrypt ? plat::decoder::Direction::Encrypt : plat::decoder::Direction::Decrypt, keyText,
        text);
}

std::string sql::sqlencode(std::string_view text, std::string_view folder) {
    return decoderCall(true, text, folder);
}

std::string sql::sqldecode(std::string_view text, std::string_view folder) {
    return decoderCall(false, text, folder);
}

// Replaces an object of the same name; the old one is destroyed unless another shared_ptr still
// holds it.
void storeSqlGlobal(const std::string& name, std::shared_ptr<sql> object) {
    sqlGlobals()[xbase::upperAscii(name)] = std::move(object);
}

// The pointer is borrowed from the table, so do not keep it past the next store under that name.
sql* findSqlGlobal(std::string_view name) {
    auto it = sqlGlobals().find(xbase::upperAscii(name));
    return it == sqlGlobals().end() ? nullptr : it->second.get();
}

sql& sqlGlobal(std::string_view name) {
    if (name == "goSQL" || xbase::upperAscii(name) == "GOSQL") return goSQL();
    sql* s = findSqlGlobal(name);
    if (!s)
        throw xbase::Error(xbase::kVariableNotFound,
                           "Variable '" + xbase::upperAscii(name) + "' is not found.");
    return *s;
}

// Creates the object on first use and stores it before returning, so later calls get the same one.
sql& goSQL() {
    sql* s = findSqlGlobal("goSQL");
    if (!s) {
        auto o = std::make_shared<sql>();
        o->Init();
        s = o.get();
        storeSqlGlobal("goSQL", std::move(o));
    }
    return *s;
}

}  // namespace zd
