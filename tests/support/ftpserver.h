// A loopback FTP server for tests and benches: starts ftpserver.py (next to
// this header) with Debian's python3, reads the port it picked, and stops it
// when the object goes. Each server has its own temporary folder holding the
// served tree and the log of the commands it saw. Fails loudly (throws)
// when the server does not come up.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_process.h"

namespace zdtest {

struct FtpUser {
    FtpUser(std::string n, std::string pw, std::string rights = "elradfmwMT", std::string h = {})
        : name(std::move(n)),
          password(std::move(pw)),
          perm(std::move(rights)),
          home(std::move(h)) {}
    std::string name;
    std::string password;
    std::string perm;  // pyftpdlib rights; "elr" is read-only
    std::string home;  // below the served root; empty: the root
};

struct FtpServerOptions {
    std::vector<FtpUser> users;
    bool stall = false;      // accept connections and never answer
    bool blackhole = false;  // never complete a connection
    // Commands the server takes and never answers ("STOR", "CWD" ...).
    std::vector<std::string> stallOn;
    // Commands answered with 500, as by a server that lacks them ("MLSD").
    std::vector<std::string> refuse;
    // Misbehaviour on command (see ftpserver.py): every reply this many
    // seconds late; uploads read at most readLimit bytes a second; one
    // upload fault ("cut-control", "452-after" ...) once faultAfter bytes
    // came.
    double lateSeconds = 0;
    int readLimit = 0;
    std::string fault;
    int faultAfter = 65536;
    int lifetimeSeconds = 300;

    static FtpServerOptions withUsers(std::vector<FtpUser> users) {
        FtpServerOptions o;
        o.users = std::move(users);
        return o;
    }
    static FtpServerOptions stalled() {
        FtpServerOptions o;
        o.stall = true;
        return o;
    }
};

class FtpServer {
  public:
    explicit FtpServer(FtpServerOptions options) {
        char tmpl[] = "/tmp/zd-ftpserver-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        root_ = dir_ / "root";
        log_ = dir_ / "commands.log";
        std::filesystem::create_directories(root_);
        std::ofstream(log_).close();

        std::vector<std::string> args = {"/usr/bin/python3",
                                         script().string(),
                                         "--root",
                                         root_.string(),
                                         "--log",
                                         log_.string(),
                                         "--lifetime",
                                         std::to_string(options.lifetimeSeconds)};
        if (options.stall) args.push_back("--stall");
        if (options.blackhole) args.push_back("--blackhole");
        for (const auto& c : options.stallOn) {
            args.push_back("--stall-on");
            args.push_back(c);
        }
        for (const auto& c : options.refuse) {
            args.push_back("--refuse");
            args.push_back(c);
        }
        if (options.lateSeconds > 0) {
            args.push_back("--late");
            args.push_back(std::to_string(options.lateSeconds));
        }
        if (options.readLimit > 0) {
            args.push_back("--read-limit");
            args.push_back(std::to_string(options.readLimit));
        }
        if (!options.fault.empty()) {
            args.push_back("--fault");
            args.push_back(options.fault);
            args.push_back("--fault-after");
            args.push_back(std::to_string(options.faultAfter));
        }
        // The accounts go in a file only its owner reads, never on the
        // command line.
        if (!options.users.empty()) {
            const std::string users = (dir_ / "users").string();
            int fd = open(users.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0) throw std::runtime_error("cannot write the users file");
            std::string text;
            for (const auto& u : options.users)
                text += u.name + ":" + u.password + ":" + u.perm + ":" + u.home + "\n";
            const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            ::close(fd);
            if (!written) throw std::runtime_error("cannot write the users file");
            args.push_back("--users");
            args.push_back(users);
        }

        process_ = std::make_unique<LoopbackProcess>(
            args, (dir_ / "server.err").string(),
            "the FTP test server (python3-pyftpdlib missing?)");
    }

    ~FtpServer() {
        process_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int port() const { return process_->port(); }
    pid_t pid() const { return process_->pid(); }
    // "127.0.0.1:<port>", the form a portal account's site may take.
    std::string site() const { return "127.0.0.1:" + std::to_string(port()); }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& folder() const { return dir_; }

    // Commands seen, one per line, "CONNECT" for each new client.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        std::istringstream in(logText());
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string logText() const { return readFile(log_.string()); }
    std::string errorText() const { return readFile((dir_ / "server.err").string()); }
    void clearLog() const { std::ofstream(log_, std::ios::trunc).close(); }

    // Empties the served tree (user homes are made again).
    void clearTree(const std::vector<FtpUser>& users = {}) const {
        for (auto& e : std::filesystem::directory_iterator(root_))
            std::filesystem::remove_all(e.path());
        for (const auto& u : users)
            if (!u.home.empty()) std::filesystem::create_directories(root_ / u.home);
    }

    static std::string readFile(const std::string& path) { return LoopbackProcess::readFile(path); }

  private:
    static std::filesystem::path script() {
#ifdef ZD_SOURCE_DIR
        // Absolute: a test may have changed the current folder.
        return std::filesystem::path(ZD_SOURCE_DIR) / "tests/support/ftpserver.py";
#else
        std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
#ifdef ZD_BINARY_DIR
        if (here.is_relative()) here = std::filesystem::path(ZD_BINARY_DIR) / here;
#endif
        return here / "ftpserver.py";
#endif
    }

    std::filesystem::path dir_, root_, log_;
    std::unique_ptr<LoopbackProcess> process_;
};

}  // namespace zdtest
