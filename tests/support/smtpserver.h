// A loopback SMTP server for tests: starts smtpserver.py (next to this
// header) with Debian's python3 and python3-aiosmtpd, reads the port it
// picked, and stops it when the object goes. Messages received are read
// back as JSON lines. Throws when the server does not come up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zdtest {

class SmtpServer {
  public:
    explicit SmtpServer(bool refuseRecipients = false) {
        char tmpl[] = "/tmp/zd-smtpserver-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        out_ = dir_ / "messages.jsonl";
        std::vector<std::string> args = {"/usr/bin/python3", script().string(), "--out",
                                         out_.string()};
        if (refuseRecipients) args.push_back("--refuse");
        int p[2];
        if (pipe(p) != 0) throw std::runtime_error("pipe failed");
        const std::string errPath = (dir_ / "server.err").string();
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(p[1], 1);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, 2);
            close(p[0]);
            close(p[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(p[1]);
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd f{p[0], POLLIN, 0};
            if (poll(&f, 1, 200) > 0) {
                char buf[64];
                ssize_t n = read(p[0], buf, sizeof buf);
                if (n <= 0) break;
                line.append(buf, size_t(n));
            }
        }
        close(p[0]);
        if (line.rfind("PORT ", 0) != 0) {
            stop();
            throw std::runtime_error("the SMTP test server did not start (python3-aiosmtpd missing?): " +
                                     readFile(errPath));
        }
        port_ = std::stoi(line.substr(5));
    }
    ~SmtpServer() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The messages received so far, in order.
    std::vector<nlohmann::json> messages() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(readFile(out_.string()));
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) out.push_back(nlohmann::json::parse(l));
        return out;
    }

  private:
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::filesystem::path script() {
#ifdef ZD_SOURCE_DIR
        return std::filesystem::path(ZD_SOURCE_DIR) / "tests" / "support" / "smtpserver.py";
#else
        return std::filesystem::path(__FILE__).parent_path() / "smtpserver.py";
#endif
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::filesystem::path dir_, out_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace zdtest
