// A loopback SMTP server for tests: smtpserver.py (next to this header)
// with Debian's python3 and python3-aiosmtpd on an ephemeral port, stopped
// when the object goes. Messages received are read back as JSON lines.
// Throws when the server does not come up.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/loopback_process.h"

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
        process_ = std::make_unique<LoopbackProcess>(
            args, (dir_ / "server.err").string(),
            "the SMTP test server (python3-aiosmtpd missing?)");
    }
    ~SmtpServer() {
        process_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    int port() const { return process_->port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }

    // The messages received so far, in order.
    std::vector<nlohmann::json> messages() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(LoopbackProcess::readFile(out_.string()));
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) out.push_back(nlohmann::json::parse(l));
        return out;
    }

  private:
    static std::filesystem::path script() {
#ifdef ZD_SOURCE_DIR
        return std::filesystem::path(ZD_SOURCE_DIR) / "tests" / "support" / "smtpserver.py";
#else
        return std::filesystem::path(__FILE__).parent_path() / "smtpserver.py";
#endif
    }

    std::filesystem::path dir_, out_;
    std::unique_ptr<LoopbackProcess> process_;
};

}  // namespace zdtest
