// braluweb: the program's entry point. One optional argument; a non-empty
// one selects development mode.
//
// Test-only environment (never set in an installation):
//   ZD_BOXES_LOG, ZD_BOXES_ANSWERS  recorded boxes (shell/startup_boxes.h)
//   ZD_SCREEN_WIDTH                 screen width the start-up sees
//   ZD_READY_FILE                   written when the event loop starts, with
//                                   the folders and modes the start-up chose
//   ZD_QUIT_AFTER_START             leaves the event loop once the main
//                                   window's first activation has run
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/data/globals.h"
#include "common/ui/apparence.h"
#include "platform/ftp/session.h"
#include "platform/ui/boxes.h"
#include "shell/frmkdprcpl.h"
#include "shell/hostwindow.h"
#include "shell/kit/application.h"
#include "shell/kit/erreur.h"
#include "shell/kit/kthermo.h"
#include "shell/startup.h"
#include "shell/startup_boxes.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"

namespace {

std::optional<std::string> environment(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

int screenWidth() {
    if (auto forced = environment("ZD_SCREEN_WIDTH"); forced && !forced->empty()) {
        return std::atoi(forced->c_str());
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

// Leaves the event loop once the main window's first activation (intake,
// missing-source check) has run.
void quitAfterFirstActivation(QApplication& app) {
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll, &app] {
        zd::FrmKdPrcpl* w = zd::goapp();
        if (!w || !w->mlwarn()) return;
        // A window the activation opened (the source set-up) goes first.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            return;
        }
        poll->stop();
        QTimer::singleShot(0, &app, [w] {
            if (zd::goapp() == w) w->quitter();
        });
    });
    poll->start(10);
}

}  // namespace

int main(int argc, char** argv) {
    zd::Application app(argc, argv);
    zd::habillerApplication(app, QStringLiteral("Zelbor Diffusion"));
    // The transfer runs on the interface thread: its windows paint while
    // the server is waited for.
    plat::ftp::setWaitHook([] { zd::laisserPeindre(); });
    if (auto recorded = zd::recordingBoxesFromEnvironment()) plat::ui::setBoxes(recorded);

    zd::StartEnvironment env;
    env.argument = argc > 1 ? argv[1] : "";
    env.systemTemp = [] {
        auto tmpdir = environment("TMPDIR");
        return tmpdir && !tmpdir->empty() ? *tmpdir : std::string("/tmp");
    };
    env.getenv = environment;
    env.screenWidth = screenWidth;

    zd::QtHostWindow host;
    zd::EngineStartTables tables;
    zd::StartHooks hooks = zd::applicationHooks();
    hooks.swallowKeys = [] { zd::swallowEscapeAndF1(); };
    hooks.runMainWindow = [&] {
        if (auto ready = environment("ZD_READY_FILE"); ready && !ready->empty()) {
            // What the start-up decided, for the tests that run the program.
            const zd::Globals& g = zd::globals();
            std::ofstream(*ready, std::ios::binary)
                << "gcrepexec=" << g.gcrepexec << "\ngrepuser=" << g.grepuser
                << "\ngcrepdorsemi=" << g.gcrepdorsemi << "\ngvekcommun=" << g.gvekcommun
                << "\ngcrepfesric=" << g.gcrepfesric << "\ngcsqldorsemi=" << g.gcsqldorsemi
                << "\ngsys2023=" << g.gsys2023 << "\ngcreptemp=" << g.gcreptemp
                << "\nglannexiste=" << (g.glannexiste ? "O" : "N") << "\n";
        }
        if (environment("ZD_QUIT_AFTER_START")) quitAfterFirstActivation(app);
        zd::runFrmkdprcpl(host.window(), zd::mainWindowHooks());
        zd::ErrorHandler::resumeCancel();
    };

    // Cancel in gerreur: every event loop returns, and one started later
    // returns at once, so the Cancel reaches the top without another event.
    zd::ErrorHandler::setCancelAction([] { QCoreApplication::exit(zd::kExitCancelled); });
    zd::Startup startup(std::move(env), host, tables, std::move(hooks));
    zd::StartOutcome outcome;
    try {
        outcome = startup.run();
        zd::ErrorHandler::resumeCancel();
    } catch (const zd::RunCancelled&) {
        // Cancel in gerreur: the stack is unwound, the windows are gone; the
        // tables close before the statics do.
        tables.closeAll();
        return zd::kExitCancelled;
    } catch (const std::exception& e) {
        // An error outside every recovery unit (development mode, or the
        // steps before the handler): the default handling ends the run.
        std::fprintf(stderr, "braluweb: %s\n", e.what());
        tables.closeAll();
        return 70;
    }
    switch (outcome) {
        case zd::StartOutcome::Ran:
            return 0;
        case zd::StartOutcome::ScreenRefused:
        case zd::StartOutcome::LinkingRefused:
            return 2;
        default:
            return 1;
    }
}
