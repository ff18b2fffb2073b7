#include "shell/kit/erreur.h"

#include <cstdio>
#include <exception>

#include "platform/ui/boxes.h"
#include "platform/xbase/names.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/pslog.h"

namespace zd {

namespace {

struct HandlerState {
    bool installed = false;
    std::string folder;
    std::function<std::optional<CurrentTable>()> probe;
    std::function<void()> cancel;
    // A Cancel held at an entry point until the event loops have ended.
    bool cancelHeld = false;
    std::vector<std::string> chain;
    // The chain as it stood where an exception was raised, taken by the
    // first level that unwinds.
    std::vector<std::string> raisedChain;
};

HandlerState& state() {
    static HandlerState s;
    return s;
}

}  // namespace

std::string erreurMessageLine(int number, std::string_view message) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d", number);
    std::string line = buf;
    line += ':';
    line += message;
    return line;
}

std::string erreurBlock(const ErreurInfo& info, const std::tm& when) {
    static const std::string at = logText(" à ");
    static const std::string lineLabel = logText("Ligne numéro :");
    const char* crlf = "\r\n";
    std::string b(40, '-');
    b += crlf;
    b += "Le " + logDate(when) + at + logTime(when) + crlf;
    b += erreurMessageLine(info.number, info.message) + crlf;
    b += info.program + crlf;
    b += "Enchainement:";
    for (const std::string& level : info.chain) b += "/" + level;
    b += "/gerreur";
    b += crlf;
    b += lineLabel + std::to_string(info.line) + crlf;
    if (info.table) {
        b += "Table courante : " + xbase::upperAscii(info.table->alias) +
             "   enreg : " + std::to_string(info.table->recno) + crlf;
    }
    return b;
}

void ErrorHandler::install() {
    state().installed = true;
}
void ErrorHandler::remove() {
    state().installed = false;
}
bool ErrorHandler::installed() {
    return state().installed;
}
void ErrorHandler::setLogFolder(std::string folder) {
    state().folder = std::move(folder);
}
void ErrorHandler::setCurrentTable(std::function<std::optional<CurrentTable>()> probe) {
    state().probe = std::move(probe);
}
void ErrorHandler::setCancelAction(std::function<void()> action) {
    state().cancel = std::move(action);
}

void gerreur(const ErreurInfo& info) {
    HandlerState& s = state();
    // An error inside the handler goes to the default handling.
    s.installed = false;
    std::string path = s.folder.empty() ? std::string("error.log") : s.folder + "/error.log";
    appendToLog(path, erreurBlock(info, logNow()));
    static const std::string title = logText("Information utilisateur");
    plat::ui::boxes().clearTypeahead();
    plat::ui::MessageBoxRequest box;
    box.text = erreurMessageLine(info.number, info.message);
    box.title = title;
    box.buttons = plat::ui::Buttons::OkCancel;
    box.icon = plat::ui::Icon::Exclamation;
    bool ok = plat::ui::boxes().messageBox(box) == plat::ui::Ok;
    if (ok) {
        s.installed = true;
        return;
    }
    if (s.cancel) s.cancel();
    throw RunCancelled{};
}

void ErrorHandler::resumeCancel() {
    HandlerState& s = state();
    if (!s.cancelHeld) return;
    s.cancelHeld = false;
    throw RunCancelled{};
}

void RecoveryUnit::holdCancel() {
    state().cancelHeld = true;
}

CallLevel::CallLevel(std::string name) : unwinding_(std::uncaught_exceptions()) {
    state().raisedChain.clear();
    state().chain.push_back(std::move(name));
}

CallLevel::~CallLevel() {
    HandlerState& s = state();
    if (std::uncaught_exceptions() > unwinding_ && s.raisedChain.empty()) s.raisedChain = s.chain;
    s.chain.pop_back();
}

const std::vector<std::string>& callChain() {
    return state().chain;
}

namespace {

ErreurInfo describeCurrentException(int line) {
    ErreurInfo info;
    info.line = line;
    try {
        throw;
    } catch (const plat::Error& e) {
        info.number = e.number();
        info.message = e.what();
        if (const auto* raised = dynamic_cast<const ShellError*>(&e)) {
            info.line = raised->line();
            info.chain = raised->chain();
        }
    } catch (const std::exception& e) {
        info.number = kErreurSansNumero;
        info.message = e.what();
    } catch (...) {
        info.number = kErreurSansNumero;
    }
    HandlerState& s = state();
    if (info.chain.empty()) {
        info.chain = s.raisedChain.size() > s.chain.size() ? s.raisedChain : s.chain;
    }
    s.raisedChain.clear();
    info.program = info.chain.empty() ? std::string() : info.chain.back();
    return info;
}

}  // namespace

void RecoveryUnit::handleCurrentException() {
    ErreurInfo info = describeCurrentException(line_);
    HandlerState& s = state();
    if (s.probe) {
        info.table = s.probe();
    } else if (xbase::workAreas().used()) {
        info.table = CurrentTable{xbase::workAreas().alias(), xbase::workAreas().recno()};
    }
    gerreur(info);
}

RecoveryUnit::~RecoveryUnit() noexcept(false) {
    // Left by another exception: that one goes on up to the enclosing unit.
    if (done_ || !caught_ || std::uncaught_exceptions() > unwinding_) return;
    const std::exception_ptr failure = std::exchange(caught_, nullptr);
    if (entry_) {
        entry([&] { std::rethrow_exception(failure); });
    } else {
        run([&] { std::rethrow_exception(failure); });
    }
}

void RecoveryUnit::handleAtEntry() {
    // Only a Cancel action that throws its own exception (tests) gets out
    // of here.
    try {
        if (ErrorHandler::installed())
            handleCurrentException();
        else
            reportWithoutHandler();
    } catch (const RunCancelled&) {
        holdCancel();
    }
}

void RecoveryUnit::reportWithoutHandler() {
    const ErreurInfo info = describeCurrentException(line_);
    const std::string line = erreurMessageLine(info.number, info.message);
    std::fprintf(stderr, "%s (%s)\n", line.c_str(), info.program.c_str());
    plat::ui::MessageBoxRequest box;
    box.text = line;
    box.title = info.program;
    box.icon = plat::ui::Icon::Stop;
    plat::ui::boxes().messageBox(box);
}

}  // namespace zd
