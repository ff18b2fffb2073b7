// The real start sequence on an installation, as the end-to-end tests run
// it: the program's own hooks, a host window that shows nothing, no
// environment variable, a 1280-pixel screen.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/data/globals.h"
#include "platform/secret/seal.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/workarea.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"
#include "shell/startup.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"
#include "tests/support/ftpserver.h"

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

#ifdef ZD_MAKE_DEMO
// The demo installation, written by the project's tool into a new
// temporary folder against a loopback FTP server that holds the portal's
// member folders (the transfer changes into them and makes none); the
// registry and the password key live in that folder, the data's Windows
// paths are mapped. All of it is undone when the object goes.
class Demo {
  public:
    Demo(const std::string& prefix, const std::string& password) {
        std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
        root = tmpl;
        setenv("ZD_REGISTRY_FILE", (root / "registre.json").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        plat::secret::setKeyFile((root / "config" / "zelbor-diffusion" / "comptes.key").string());
        server = std::make_unique<zdtest::FtpServer>(
            zdtest::FtpServerOptions::withUsers({{"demo", password, "elradfmw"}}));
        std::filesystem::create_directories(server->root() / "base" / "DEMO01");
        std::filesystem::create_directories(server->root() / "photos" / "DEMO01");
        // The password goes in a file only the user reads, never on a
        // command line.
        const std::filesystem::path passe = root / "passe";
        {
            std::ofstream(passe, std::ios::binary) << password << "\n";
            std::filesystem::permissions(passe, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
        }
        const std::string command = std::string(ZD_MAKE_DEMO) + " --out " +
                                    (root / "demo").string() + " --resources " + ZD_SOURCE_DIR +
                                    "/resources --ftp-port " + std::to_string(server->port()) +
                                    " --ftp-password-file " + passe.string() + " > /dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("make_demo failed");
        start = root / "demo" / "Zelbor" / "Diffusion";
        if (!std::filesystem::exists(start / "DATA" / "ptrsfrt.dbf"))
            throw std::runtime_error("the demo has no portal accounts table");
        xbase::setPathMapper([](std::string_view p) {
            bool windows = (p.size() > 1 && p[1] == ':') || p.substr(0, 2) == "\\";
            return windows ? plat::winpath::mapper().toHost(p) : std::string(p);
        });
    }
    ~Demo() {
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        zd::ErrorHandler::remove();
        zd::ErrorHandler::setCancelAction({});
        plat::secret::setKeyFile({});
        server.reset();
        unsetenv("ZD_REGISTRY_FILE");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    std::filesystem::path root, start;
    std::unique_ptr<zdtest::FtpServer> server;
};
#endif

}  // namespace e2e
