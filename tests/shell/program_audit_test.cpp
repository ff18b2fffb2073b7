// The program as main() composes it, in-process: the real start-up hooks,
// the Qt host window and the main window's own hooks on a test start
// folder. The window must open maximised with its four buttons, and its quit
// button must end the run through the shutdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdlib>

#include "common/data/globals.h"
#include "fixture.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/frmkdprcpl.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/startup.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"
#include "support/qt_environment.h"

namespace {

namespace fs = std::filesystem;

QApplication& application() {
    return zdtest::application();
}

// Sets an environment variable for the test's length.
struct ScopedEnv {
    std::string name;
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(name.c_str()); }
};

struct WindowSeen {
    bool activated = false, maximised = false, central = false, timedOut = false;
    std::vector<std::string> captions;
    std::vector<bool> enabled, visible;
};

}  // namespace

TEST(ProgramAudit, MainWindowOpensMaximisedWithFourButtonsAndQuitRunsTheShutdown) {
    application();
    const fs::path root = zdtest::makeTempDir("zd_program");
    const fs::path start = root / "agence";
    zdtest::writeInstallation(start);
    // The start-up's registry key and key files stay inside the test.
    ScopedEnv registry("ZD_REGISTRY_FILE", (root / "registre.json").string());
    ScopedEnv config("XDG_CONFIG_HOME", (root / "config").string());
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped(boxes);
    zd::globals() = zd::Globals{};

    zd::StartEnvironment env;
    env.startFolder = start.string();
    env.systemTemp = [&] { return root.string(); };
    env.getenv = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    env.screenWidth = [] { return 1280; };

    WindowSeen seen;
    zd::QtHostWindow host;
    zd::EngineStartTables tables;
    zd::StartHooks hooks = zd::applicationHooks();
    hooks.runMainWindow = [&] {
        auto* poll = new QTimer(&application());
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            zd::FrmKdPrcpl* w = zd::goapp();
            if (!w || !w->mlwarn()) return;
            poll->stop();
            poll->deleteLater();
            seen.activated = true;
            seen.maximised = host.window()->isMaximized();
            seen.central = host.window()->centralWidget() == w;
            for (zd::VcxImgBtn* b :
                 {w->btnsele(), w->vcximgbtn2(), w->vcximgbtn3(), w->vcximgbtn4()}) {
                seen.enabled.push_back(b->enabled());
                seen.visible.push_back(b->isVisibleTo(w));
            }
            for (int i = 1; i <= 4; ++i)
                seen.captions.push_back(w->vcxlabel(i)->text().toStdString());
            QTimer::singleShot(0, [w] {
                if (zd::goapp() == w) w->vcximgbtn4()->cmdStd()->click();
            });
        });
        poll->start(10);
        // Never wait on a window that does not come.
        QTimer::singleShot(20000, [&] {
            if (zd::FrmKdPrcpl* w = zd::goapp(); w && !seen.activated) {
                seen.timedOut = true;
                w->quitter();
            }
        });
        zd::runFrmkdprcpl(host.window(), zd::mainWindowHooks());
    };

    zd::Startup startup(env, host, tables, hooks);
    const zd::StartOutcome outcome = startup.run();

    EXPECT_EQ(outcome, zd::StartOutcome::Ran);
    EXPECT_FALSE(seen.timedOut) << "the first activation never ended";
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_TRUE(seen.activated);
    EXPECT_TRUE(seen.maximised);
    EXPECT_TRUE(seen.central);
    EXPECT_EQ(seen.captions,
              (std::vector<std::string>{"Sélection des biens à envoyer", "Transfert des biens",
                                        "Paramètres", "Quitter"}));
    EXPECT_EQ(seen.enabled, std::vector<bool>(4, true));
    EXPECT_EQ(seen.visible, std::vector<bool>(4, true));

    // The shutdown: the window gone, the host shown minimised, every table
    // closed, so the single-copy marker is free again.
    EXPECT_EQ(zd::goapp(), nullptr);
    EXPECT_TRUE(host.window()->isMinimized());
    EXPECT_FALSE(xbase::workAreas().used("EONCE"));
    EXPECT_FALSE(zd::ErrorHandler::installed());
    EXPECT_NO_THROW(xbase::Table::open((start / "eonce.dbf").string(), true));

    xbase::workAreas().closeAll();
    xbase::setPathMapper(nullptr);
    zd::ErrorHandler::remove();
    fs::remove_all(root);
}
