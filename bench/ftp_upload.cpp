// Upload of 500 photos of 200 KB to a loopback pyftpdlib server: one session
// for all files, one connection per file as the transfer does it (class
// ftp: connect, change folder, put, close), and the curl command line
// sending the same files in one run. Each reports the time per file and
// the throughput.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "platform/ftp/session.h"
#include "platform/winpath/winpath.h"
#include "tests/support/ftpserver.h"
#include "transfer/ftp.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;
constexpr size_t kFileSize = 200 * 1024;
const char* const kUser = "agence";
const char* const kPassword = "bench-Mdp-1";

struct Fixture {
    fs::path local;
    std::vector<std::string> names;
    std::unique_ptr<zdtest::FtpServer> server;

    Fixture() {
        char t[] = "/tmp/zd-ftpbench-XXXXXX";
        local = ::mkdtemp(t);
        std::mt19937 rng(42);
        std::string data(kFileSize, '\0');
        for (int i = 0; i < kFiles; ++i) {
            for (auto& c : data) c = char(rng() & 0xff);
            names.push_back("P" + std::to_string(100000 + i) + "_1.jpg");
            std::ofstream(local / names.back(), std::ios::binary) << data;
        }
        zdtest::FtpServerOptions o = zdtest::FtpServerOptions::withUsers({{kUser, kPassword}});
        o.lifetimeSeconds = 900;
        server = std::make_unique<zdtest::FtpServer>(o);
    }
    ~Fixture() {
        server.reset();
        fs::remove_all(local);
    }
    void freshFolder(const std::string& name) const {
        fs::remove_all(server->root() / name);
        fs::create_directories(server->root() / name);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void report(benchmark::State& state, double seconds) {
    state.counters["ms_per_file"] = seconds * 1000.0 / kFiles;
    state.counters["MB_per_s"] = double(kFiles) * double(kFileSize) / (1024.0 * 1024.0) / seconds;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BM_OneSession(benchmark::State& state) {
    Fixture& f = fixture();
    const bool passive = state.range(0) == 1;
    for (auto _ : state) {
        f.freshFolder("session");
        const double start = now();
        plat::ftp::Options o;
        o.site = f.server->site();
        o.user = kUser;
        o.password = plat::ftp::SecureString(kPassword);
        o.mode = passive ? plat::ftp::Mode::Passive : plat::ftp::Mode::Active;
        plat::ftp::Session s(std::move(o));
        if (!s.connect().ok()) {
            state.SkipWithError("login failed");
            return;
        }
        for (const auto& n : f.names)
            if (!s.putFile((f.local / n).string(), "session/" + n).ok()) {
                state.SkipWithError("upload failed");
                return;
            }
        s.close();
        const double seconds = now() - start;
        state.SetIterationTime(seconds);
        report(state, seconds);
    }
}
BENCHMARK(BM_OneSession)
    ->ArgName("passive")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConnectionPerFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.freshFolder("classe");
        const double start = now();
        for (const auto& n : f.names) {
            zd::ftp c;
            const auto local = plat::winpath::mapper().fromHost((f.local / n).string());
            if (!local || !c.connexion(f.server->site(), kUser, kPassword, "P") ||
                !c.changerepertoire("classe") || !c.envoyerfichier(*local, n)) {
                state.SkipWithError("upload failed");
                return;
            }
        }
        const double seconds = now() - start;
        state.SetIterationTime(seconds);
        report(state, seconds);
    }
}
BENCHMARK(BM_ConnectionPerFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CurlCommandLine(benchmark::State& state) {
    Fixture& f = fixture();
    // The credentials and file list go in a private config file, not argv.
    const fs::path config = f.local / "curl.cfg";
    {
        std::ofstream cfg(config);
        cfg << "user = \"" << kUser << ":" << kPassword << "\"\nsilent\nshow-error\n";
        for (const auto& n : f.names)
            cfg << "upload-file = \"" << (f.local / n).string() << "\"\nurl = \"ftp://"
                << f.server->site() << "/curl/" << n << "\"\n";
    }
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    for (auto _ : state) {
        f.freshFolder("curl");
        const double start = now();
        pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/bin/curl", "curl", "-K", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const double seconds = now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        size_t sent = 0;
        for (auto& e : fs::directory_iterator(f.server->root() / "curl"))
            sent += e.file_size() == kFileSize;
        if (sent != size_t(kFiles)) {
            state.SkipWithError("curl did not send every file");
            return;
        }
        state.SetIterationTime(seconds);
        report(state, seconds);
    }
}
BENCHMARK(BM_CurlCommandLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
