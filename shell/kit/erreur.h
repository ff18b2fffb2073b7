// Global error handler gerreur and the recovery units that stand in for the
// run-time's "resume at the next statement".
//
// A treatment names its units of work (a step, a folder, a listing, a
// rubric) with RecoveryUnit. An exception raised inside a unit unwinds to
// it; while the handler is installed, gerreur appends its block to
// error.log and asks OK/Cancel. OK goes on after the unit (the caller moves
// to its next unit); Cancel throws RunCancelled, which unwinds every unit to
// the top of the program: there the tables are closed and the run ends with
// kExitCancelled. Without the handler (development mode, start-up before the
// handler step) the exception goes on up.
#pragma once

#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace zd {

// Number of failures that carry none of their own (user-defined error).
inline constexpr int kErreurSansNumero = plat::kUnnumbered;
// Exit code of a run ended by Cancel in gerreur.
inline constexpr int kExitCancelled = 3;

// Cancel in gerreur. Not a std::exception, so that no handler on the way
// takes it for an error of its own; only the top of the program catches it.
struct RunCancelled {};

// Names of the current call chain (see CallLevel), outermost first.
const std::vector<std::string>& callChain();

// An error raised by the application itself, with the line that raised it
// and the call chain as it stood there.
class ShellError : public plat::Error {
  public:
    ShellError(int number, const std::string& message,
               std::source_location where = std::source_location::current())
        : plat::Error(number, message),
          line_(static_cast<int>(where.line())),
          chain_(callChain()) {}
    int line() const { return line_; }
    const std::vector<std::string>& chain() const { return chain_; }

  private:
    int line_;
    std::vector<std::string> chain_;
};

struct CurrentTable {
    std::string alias;
    long long recno = 0;
};

// What gerreur is told about one error. Texts are cp1252.
struct ErreurInfo {
    int number = 0;
    std::string message;
    std::string program;             // the executing program
    std::vector<std::string> chain;  // call chain, outermost first, without gerreur
    int line = 0;
    std::optional<CurrentTable> table;  // the selected table, if any
};

// "  123:message": the number right-aligned in 5 characters.
std::string erreurMessageLine(int number, std::string_view message);
// The error.log block, CR LF after each line.
std::string erreurBlock(const ErreurInfo& info, const std::tm& when);

// The process-wide handler state and its seams.
struct ErrorHandler {
    static void install();
    static void remove();
    static bool installed();
    // Folder of error.log (host path; current folder when empty).
    static void setLogFolder(std::string folder);
    // The selected table; by default the current work area's.
    static void setCurrentTable(std::function<std::optional<CurrentTable>()> probe);
    // Runs on Cancel before RunCancelled is thrown (tests throw their own
    // exception from it). None by default.
    static void setCancelAction(std::function<void()> action);
    // A Cancel stopped at an entry point (it cannot cross the event loop)
    // waits here, the cancel action having ended the loops: this throws it
    // again once they have returned. Does nothing when no Cancel waits.
    static void resumeCancel();
};

// Writes the block, shows the box (platform/ui: exclamation icon, OK and
// Cancel, title "Information utilisateur"). Returns on OK with the handler installed
// again; on Cancel runs the cancel action, then throws RunCancelled.
void gerreur(const ErreurInfo& info);

// One level of the call chain: a program, procedure or method name.
class CallLevel {
  public:
    explicit CallLevel(std::string name);
    ~CallLevel();
    CallLevel(const CallLevel&) = delete;
    CallLevel& operator=(const CallLevel&) = delete;

  private:
    int unwinding_;
};

// A unit of work of a treatment; see the file comment.
//
// An entry point that Qt calls (an activation, a button, a menu entry, a
// timer, a key) runs its body through entry(): nothing ever leaves it, so no
// exception crosses the event loop. With the handler installed it behaves as
// run(); without it (development mode) the error is shown in a plain box, as
// the run-time's default handling does, and the event loop goes on. A Cancel
// is held and thrown again after the loops (resumeCancel).
//
// The unit is also a scope, for work that is not one body: the catch block
// that takes the unit's failure calls caught(), the work that ends normally
// calls done(), and the end of the scope recovers what was caught (as entry()
// does for a unit made with Kind::Entry, as run() does otherwise). A done unit
// leaves nothing to recover; an exception that leaves the scope uncaught goes
// on up to the enclosing unit.
class RecoveryUnit {
  public:
    enum class Kind { Step, Entry };

    explicit RecoveryUnit(std::string program, Kind kind = Kind::Step,
                          std::source_location where = std::source_location::current())
        : level_(program),
          line_(static_cast<int>(where.line())),
          entry_(kind == Kind::Entry),
          unwinding_(std::uncaught_exceptions()) {}
    // Recovers what caught() kept unless done() was called. A Cancel chosen
    // in gerreur (or, without the handler, the error itself) leaves a step
    // unit from here.
    ~RecoveryUnit() noexcept(false);
    RecoveryUnit(const RecoveryUnit&) = delete;
    RecoveryUnit& operator=(const RecoveryUnit&) = delete;

    // The unit's work ended normally: nothing is left to recover.
    void done() noexcept {
        done_ = true;
        caught_ = nullptr;
    }
    // Called in a catch block: the exception being handled is the unit's
    // failure, recovered when the unit ends.
    void caught() noexcept {
        done_ = false;
        caught_ = std::current_exception();
    }

    // Runs body. True when it ended normally; false after the user chose OK
    // in gerreur (the caller goes on with its next unit).
    template <class Body>
    bool run(Body&& body) {
        if (!ErrorHandler::installed()) {
            body();
            ErrorHandler::resumeCancel();
            return true;
        }
        try {
            body();
        } catch (const RunCancelled&) {
            throw;
        } catch (...) {
            handleCurrentException();
            return false;
        }
        ErrorHandler::resumeCancel();
        return true;
    }

    template <class Body>
    bool entry(Body&& body) {
        try {
            body();
            return true;
        } catch (const RunCancelled&) {
            holdCancel();
            return false;
        } catch (...) {
            handleAtEntry();
            return false;
        }
    }

  private:
    void handleCurrentException();
    void reportWithoutHandler();
    void handleAtEntry();
    static void holdCancel();
    CallLevel level_;
    int line_;
    bool entry_;
    int unwinding_;
    bool done_ = false;
    std::exception_ptr caught_;
};

// A slot for connect(): body run as the entry point program (see
// RecoveryUnit::entry). It takes the signal's arguments that body takes.
template <class Body>
auto entryPoint(std::string program, Body body) {
    return [program = std::move(program), body = std::move(body)](auto&&... args) mutable
           -> decltype(std::declval<Body&>()(std::forward<decltype(args)>(args)...), void()) {
        RecoveryUnit(program).entry([&] { body(std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace zd
