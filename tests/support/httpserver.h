// A loopback HTTP server for tests: httpserver.py (next to this header) on
// an ephemeral port. The test gives the routes and their canned replies and
// reads back every request as it arrived: method, target, headers, body.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/loopback_process.h"

namespace zdtest {

class HttpServer {
  public:
    struct Request {
        std::string method, target, body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string header(const std::string& name) const {
            for (const auto& [k, v] : headers)
                if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
            return {};
        }
    };

    HttpServer() {
        char tmpl[] = "/tmp/zd-httpserver-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        routes(nlohmann::json::array());
        process_ = std::make_unique<LoopbackProcess>(
            std::vector<std::string>{"/usr/bin/python3", script().string(), "--out",
                                     (dir_ / "requests.jsonl").string(), "--routes",
                                     (dir_ / "routes.json").string()},
            (dir_ / "server.err").string(), "the HTTP test server");
    }
    ~HttpServer() {
        process_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(process_->port()); }

    // [{"method": "POST", "prefix": "/api/orders/", "replies": [{"status": 200, "body": "..."}]}]
    void routes(const nlohmann::json& r) {
        const auto tmp = dir_ / "routes.json.tmp";
        std::ofstream(tmp) << r.dump();
        std::filesystem::rename(tmp, dir_ / "routes.json");
    }

    std::vector<Request> requests() const {
        std::vector<Request> out;
        std::istringstream in(LoopbackProcess::readFile((dir_ / "requests.jsonl").string()));
        for (std::string l; std::getline(in, l);) {
            if (l.empty()) continue;
            const nlohmann::json j = nlohmann::json::parse(l);
            Request r;
            r.method = j["method"];
            r.target = j["target"];
            for (const auto& h : j["headers"]) r.headers.emplace_back(h[0], h[1]);
            r.body = base64(j["body"].get<std::string>());
            out.push_back(std::move(r));
        }
        return out;
    }

  private:
    static std::string base64(const std::string& in) {
        static const std::string chars =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        int val = 0, bits = -8;
        for (unsigned char c : in) {
            const size_t p = chars.find(char(c));
            if (p == std::string::npos) continue;
            val = (val << 6) + int(p);
            bits += 6;
            if (bits >= 0) {
                out.push_back(char((val >> bits) & 0xFF));
                bits -= 8;
            }
        }
        return out;
    }
    static std::filesystem::path script() {
        return std::filesystem::path(ZD_SOURCE_DIR) / "tests" / "support" / "httpserver.py";
    }

    std::filesystem::path dir_;
    std::unique_ptr<LoopbackProcess> process_;
};

}  // namespace zdtest
