// The real start sequence on an installation, as the end-to-end tests run
// it: the program's own hooks, a host window that shows nothing, no
// environment variable, a 1280-pixel screen.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/data/globals.h"
#include "platform/xbase/workarea.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"
#include "shell/startup.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"

namespace e2e {

class Host : public zd::HostWindow {
  public:
    long long handle() const override { return 1; }
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& c) override { caption_ = c; }
    void setIcon(const std::string&) override {}
    void hide() override {}
    void showMinimized() override {}
    void showMaximized() override {}
    void center() override {}
    void setFrameButtons(bool) override {}
    void setReportMenu(bool) override {}
    bool visible() const override { return false; }

  private:
    std::string caption_;
};

// The hooks of the program itself, with the real linking and table closing.
inline zd::StartHooks programHooks() {
    zd::StartHooks hooks = zd::applicationHooks();
    if (!hooks.gliaison) hooks.gliaison = [] { return zd::gliaison(); };
    hooks.closeAllTables = [] { xbase::workAreas().closeAll(); };
    return hooks;
}

// Starts the program on the installation whose start folder is given, from
// a clean state; hooks.runMainWindow stands for the main window. Cancel in
// gerreur throws.
inline zd::StartOutcome start(const std::filesystem::path& startFolder,
                              const std::filesystem::path& systemTemp,
                              const zd::StartHooks& hooks) {
    xbase::workAreas().closeAll();
    zd::globals() = zd::Globals{};
    zd::setIntakeHooks({});
    zd::StartEnvironment env;
    env.startFolder = startFolder.string();
    env.systemTemp = [systemTemp] { return systemTemp.string(); };
    env.getenv = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    env.screenWidth = [] { return 1280; };
    zd::ErrorHandler::setCancelAction([] { throw std::runtime_error("Cancel in gerreur"); });
    Host host;
    zd::EngineStartTables tables;
    return zd::Startup(env, host, tables, hooks).run();
}

}  // namespace e2e
