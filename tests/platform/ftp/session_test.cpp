// The session against a real pyftpdlib server on loopback: what lands on
// the server's disk and which commands the server saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/ftp/session.h"
#include "support/ftpserver.h"

using namespace plat::ftp;
namespace fs = std::filesystem;

namespace {

const char* const kPassword = "Pw!s3cret-9";
const char* const kReaderPassword = "lire-seulement";

std::string allBytes() {
    std::string s;
    for (int r = 0; r < 40; ++r)
        for (int b = 0; b < 256; ++b) s += char(b);
    s += "\r\n\n\r\0\r\n";  // line ends and NUL survive only a binary transfer
    s.push_back('\0');
    return s;
}

class SessionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<zdtest::FtpServer>(zdtest::FtpServerOptions::withUsers(
            {{"agence", kPassword}, {"lecteur", kReaderPassword, "elr"}}));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        server_->clearTree();
        server_->clearLog();
        char tmpl[] = "/tmp/zd-ftp-local-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        local_ = tmpl;
    }
    void TearDown() override { fs::remove_all(local_); }

    static Options options(Mode mode = Mode::Passive, std::string user = "agence",
                           std::string password = kPassword) {
        Options o;
        o.site = server_->site();
        o.user = std::move(user);
        o.password = SecureString(password);
        o.mode = mode;
        o.timeoutSeconds = 5;
        return o;
    }

    std::string writeLocal(const std::string& name, const std::string& content) {
        std::string p = (local_ / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    static bool saw(const std::string& prefix) {
        for (const auto& c : server_->commands())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    static std::unique_ptr<zdtest::FtpServer> server_;
    fs::path local_;
};

std::unique_ptr<zdtest::FtpServer> SessionTest::server_;

TEST_F(SessionTest, ActiveAndPassiveUploadsAreByteIdentical) {
    const std::string content = allBytes();
    const std::string path = writeLocal("donnees.bin", content);
    struct Case {
        Mode mode;
        const char* remote;
        const char* dataCommand;
    } cases[] = {{Mode::Active, "actif.bin", "EPRT"}, {Mode::Passive, "passif.bin", "EPSV"}};
    for (const auto& c : cases) {
        server_->clearLog();
        Session s(options(c.mode));
        ASSERT_TRUE(s.connect().ok());
        Error e = s.putFile(path, c.remote);
        ASSERT_TRUE(e.ok()) << e.describe();
        EXPECT_EQ(zdtest::FtpServer::readFile((server_->root() / c.remote).string()), content);
        EXPECT_TRUE(saw(c.dataCommand)) << server_->logText();
        EXPECT_TRUE(saw("TYPE I"));
        EXPECT_TRUE(saw(std::string("STOR ") + c.remote));
    }
}

TEST_F(SessionTest, OneLoginServesSeveralOperations) {
    Session s(options());
    ASSERT_TRUE(s.connect().ok());
    EXPECT_EQ(s.entryPath(), "/");
    const std::string p = writeLocal("a.txt", "abc");
    ASSERT_TRUE(s.makeFolder("base").ok());
    ASSERT_TRUE(s.putFile(p, "base/a.txt").ok());
    ASSERT_TRUE(s.putFile(p, "base/b.txt").ok());
    int connects = 0, users = 0;
    for (const auto& c : server_->commands()) {
        connects += c == "CONNECT";
        users += c.rfind("USER ", 0) == 0;
    }
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(users, 1);
}

TEST_F(SessionTest, FoldersWithParentsAndMissingFolders) {
    Session s(options());
    ASSERT_TRUE(s.connect().ok());
    ASSERT_TRUE(s.makeFolder("BaseDir/base/123", true).ok());
    EXPECT_TRUE(fs::is_directory(server_->root() / "BaseDir/base/123"));
    // Again: existing levels are no failure.
    EXPECT_TRUE(s.makeFolder("BaseDir/base/123", true).ok());
    EXPECT_TRUE(s.checkFolder("/BaseDir/base/123").ok());

    Error plain = s.makeFolder("BaseDir/base/123");  // one level, already there
    EXPECT_EQ(plain.code, ErrorCode::Refused);
    EXPECT_EQ(plain.reply, 550);

    Error missing = s.checkFolder("nulle/part");
    EXPECT_EQ(missing.code, ErrorCode::NoSuchFolder);
    EXPECT_EQ(missing.reply, 550);

    // An upload into a missing folder fails; nothing lands elsewhere.
    const std::string p = writeLocal("x.txt", "x");
    Error put = s.putFile(p, "nulle/part/x.txt");
    EXPECT_FALSE(put.ok());
    EXPECT_FALSE(fs::exists(server_->root() / "x.txt"));
}

TEST_F(SessionTest, EmptyFileIsUploaded) {
    const std::string p = writeLocal("VIDE.JPG", "");
    Session s(options(Mode::Active));
    ASSERT_TRUE(s.connect().ok());
    ASSERT_TRUE(s.putFile(p, "vide.jpg").ok());
    ASSERT_TRUE(fs::exists(server_->root() / "vide.jpg"));
    EXPECT_EQ(fs::file_size(server_->root() / "vide.jpg"), 0u);
}

TEST_F(SessionTest, ReadOnlyUserIsRefusedTheUpload) {
    const std::string p = writeLocal("a.txt", "abc");
    Session s(options(Mode::Passive, "lecteur", kReaderPassword));
    ASSERT_TRUE(s.connect().ok());
    Error e = s.putFile(p, "a.txt");
    EXPECT_EQ(e.code, ErrorCode::Refused) << e.describe();
    EXPECT_EQ(e.reply, 550);
    EXPECT_EQ(e.curl, 25);  // CURLE_UPLOAD_FAILED
    EXPECT_EQ(e.replyText, "550 Not enough privileges.");
    // Refused at STOR: no data connection, so nothing of the file can be
    // on the server.
    EXPECT_FALSE(s.transferStarted());
    EXPECT_FALSE(fs::exists(server_->root() / "a.txt"));
}

TEST_F(SessionTest, UploadThatFailsAfterItsDataStartedSaysSo) {
    zdtest::FtpServerOptions so = zdtest::FtpServerOptions::withUsers({{"agence", kPassword}});
    so.fault = "452-after";
    zdtest::FtpServer full(so);
    for (Mode m : {Mode::Passive, Mode::Active}) {
        Options o = options(m);
        o.site = full.site();
        Session s(o);
        ASSERT_TRUE(s.connect().ok());
        Error e = s.putFile(writeLocal("b.txt", std::string(1000, 'b')), "b.txt");
        EXPECT_FALSE(e.ok());
        EXPECT_EQ(e.replyText, "452 Insufficient storage space.") << e.describe();
        EXPECT_TRUE(s.transferStarted());
        EXPECT_TRUE(s.removeFile("b.txt").ok());
        EXPECT_FALSE(s.transferStarted());  // a command without data
    }
}

TEST_F(SessionTest, SourceThatEndsShortOfItsSizeFailsTheUpload) {
    Session s(options());
    ASSERT_TRUE(s.connect().ok());
    bool given = false;
    Error e = s.put(
        "court.txt",
        [&given](char* buf, size_t) -> size_t {
            if (given) return 0;
            given = true;
            std::memcpy(buf, "abc", 3);
            return 3;
        },
        10);
    EXPECT_EQ(e.code, ErrorCode::LocalFile) << e.describe();
    EXPECT_TRUE(s.transferStarted());
}

TEST_F(SessionTest, LoginFailures) {
    Session bad(options(Mode::Passive, "agence", "mauvais"));
    Error e = bad.connect();
    EXPECT_EQ(e.code, ErrorCode::LoginDenied);
    EXPECT_EQ(e.reply, 530);
    EXPECT_FALSE(bad.connected());
    EXPECT_EQ(bad.putFile(writeLocal("a", "a"), "a").code, ErrorCode::NotConnected);

    // A port nobody listens on: take one from the system and close it.
    Options o = options();
    {
        zdtest::FtpServer gone(zdtest::FtpServerOptions::withUsers({{"x", "y"}}));
        o.site = gone.site();
    }
    Session refused(o);
    EXPECT_EQ(refused.connect().code, ErrorCode::ConnectFailed);

    Options site = options();
    site.site = "agence:pw@127.0.0.1";
    EXPECT_EQ(Session(site).connect().code, ErrorCode::InvalidSite);
}

TEST_F(SessionTest, StalledServerGivesUpWithinTheTimeout) {
    zdtest::FtpServer stalled(zdtest::FtpServerOptions::stalled());
    Options o = options();
    o.site = stalled.site();
    o.timeoutSeconds = 2;
    Session s(o);
    const auto start = std::chrono::steady_clock::now();
    Error e = s.connect();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.code, ErrorCode::Timeout) << e.describe();
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_EQ(stalled.commands(), std::vector<std::string>{"CONNECT"});
}

TEST_F(SessionTest, WaitHookRunsAllAlongTheWaitForASilentServer) {
    zdtest::FtpServer stalled(zdtest::FtpServerOptions::stalled());
    Options o = options();
    o.site = stalled.site();
    o.timeoutSeconds = 1;
    std::vector<std::chrono::steady_clock::time_point> calls;
    auto previous = setWaitHook([&] { calls.push_back(std::chrono::steady_clock::now()); });
    Session s(o);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.connect().code, ErrorCode::Timeout);
    setWaitHook(std::move(previous));
    // Called through the whole second, not only at its start or end.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_LT(calls.front() - start, std::chrono::milliseconds(300));
    EXPECT_GT(calls.back() - start, std::chrono::milliseconds(700));
    // Without a hook nothing is called.
    calls.clear();
    Session quiet(o);
    EXPECT_EQ(quiet.connect().code, ErrorCode::Timeout);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SessionTest, ServerThatStopsAnsweringAfterLoginGivesUpToo) {
    zdtest::FtpServerOptions so = zdtest::FtpServerOptions::withUsers({{"agence", kPassword}});
    so.stallOn = {"STOR", "MKD"};
    zdtest::FtpServer mute(so);
    Options o = options(Mode::Passive);
    o.site = mute.site();
    o.timeoutSeconds = 1;
    Session s(o);
    ASSERT_TRUE(s.connect().ok());
    const std::string p = writeLocal("a.txt", "abc");
    for (int step = 0; step < 2; ++step) {
        const auto start = std::chrono::steady_clock::now();
        Error e = step == 0 ? s.putFile(p, "a.txt") : s.makeFolder("base");
        EXPECT_EQ(e.code, ErrorCode::Timeout) << e.describe();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
    auto seen = mute.commands();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "STOR a.txt"), seen.end());
}

TEST_F(SessionTest, ControlCharactersInNamesAreRefusedBeforeSending) {
    Session s(options());
    ASSERT_TRUE(s.connect().ok());
    server_->clearLog();
    const std::string p = writeLocal("a.txt", "abc");
    const std::string nul("a\0b.txt", 7);
    std::vector<Error> errors;
    errors.push_back(s.putFile(p, "a.txt\r\nDELE important.txt"));
    errors.push_back(s.putFile(p, nul));
    errors.push_back(s.makeFolder("x\ny"));
    errors.push_back(s.removeFile("a\rb"));
    errors.push_back(s.rename("a.txt", "b\n.txt"));
    errors.push_back(s.checkFolder("base\r\nRMD base"));
    errors.push_back(s.size("a\n").error);
    errors.push_back(s.list("x\r").error);
    errors.push_back(s.get("a\nb", [](const char*, size_t) { return true; }));
    for (const auto& e : errors) EXPECT_EQ(e.code, ErrorCode::InvalidName) << e.describe();
    EXPECT_EQ(server_->logText(), "");

    Session user(options(Mode::Passive, "agence\r\nSITE x", kPassword));
    EXPECT_EQ(user.connect().code, ErrorCode::InvalidName);
    Session pass(options(Mode::Passive, "agence", "pw\r\nDELE x"));
    EXPECT_EQ(pass.connect().code, ErrorCode::InvalidName);
    EXPECT_EQ(server_->logText(), "");
}

TEST_F(SessionTest, PasswordAppearsInNoLog) {
    std::string trace;
    Session s(options(Mode::Active));
    s.setTrace([&trace](std::string_view t) { trace.append(t); });
    ASSERT_TRUE(s.connect().ok());
    ASSERT_TRUE(s.putFile(writeLocal("a.txt", "abc"), "a.txt").ok());
    Session bad(options(Mode::Passive, "agence", "FauxSecret#42"));
    bad.setTrace([&trace](std::string_view t) { trace.append(t); });
    Error e = bad.connect();
    ASSERT_FALSE(e.ok());

    EXPECT_NE(trace.find("USER agence"), std::string::npos) << trace;
    EXPECT_NE(trace.find("PASS ****"), std::string::npos);
    for (const std::string& secret : {std::string(kPassword), std::string("FauxSecret#42")}) {
        EXPECT_EQ(trace.find(secret), std::string::npos);
        EXPECT_EQ(server_->logText().find(secret), std::string::npos);
        EXPECT_EQ(server_->errorText().find(secret), std::string::npos);
        EXPECT_EQ(e.describe().find(secret), std::string::npos);
    }
}

TEST_F(SessionTest, DownloadSizeRenameDeleteAndFolders) {
    const std::string content = allBytes();
    fs::create_directories(server_->root() / "dossier");
    std::ofstream(server_->root() / "dossier/source.bin", std::ios::binary) << content;
    Session s(options(Mode::Active));
    ASSERT_TRUE(s.connect().ok());

    std::string got;
    ASSERT_TRUE(s.get("dossier/source.bin", [&got](const char* d, size_t n) {
                     got.append(d, n);
                     return true;
                 }).ok());
    EXPECT_EQ(got, content);
    Error aborted = s.get("dossier/source.bin", [](const char*, size_t) { return false; });
    EXPECT_EQ(aborted.code, ErrorCode::LocalFile);
    EXPECT_EQ(s.get("dossier/absent.bin", [](const char*, size_t) { return true; }).code,
              ErrorCode::Refused);

    auto size = s.size("/dossier/source.bin");
    ASSERT_TRUE(size.ok()) << size.error.describe();
    EXPECT_EQ(size.value, int64_t(content.size()));
    auto missing = s.size("dossier/absent.bin");
    EXPECT_EQ(missing.error.code, ErrorCode::Refused);
    EXPECT_EQ(missing.value, -1);

    ASSERT_TRUE(s.rename("dossier/source.bin", "dossier/renomme.bin").ok());
    EXPECT_TRUE(fs::exists(server_->root() / "dossier/renomme.bin"));
    EXPECT_FALSE(fs::exists(server_->root() / "dossier/source.bin"));
    EXPECT_EQ(s.removeFolder("dossier").code, ErrorCode::Refused);  // not empty
    ASSERT_TRUE(s.removeFile("dossier/renomme.bin").ok());
    ASSERT_TRUE(s.removeFolder("dossier").ok());
    EXPECT_FALSE(fs::exists(server_->root() / "dossier"));
    EXPECT_EQ(s.removeFile("dossier/renomme.bin").code, ErrorCode::Refused);
}

TEST_F(SessionTest, ListingAndCodePageNames) {
    // A cp1252 name goes over the wire and onto the disk byte for byte.
    const std::string name = "r\xe9sum\xe9 \xe0 voir.txt";
    Session s(options());
    ASSERT_TRUE(s.connect().ok());
    ASSERT_TRUE(s.makeFolder("liste").ok());
    ASSERT_TRUE(s.putFile(writeLocal("a", "12345"), "liste/" + name).ok());
    ASSERT_TRUE(s.makeFolder("liste/sous dossier").ok());
    EXPECT_TRUE(fs::exists(server_->root() / "liste" / name));

    auto r = s.list("liste");
    ASSERT_TRUE(r.ok()) << r.error.describe();
    ASSERT_EQ(r.value.size(), 2u);
    const Entry* file = r.value[0].folder ? &r.value[1] : &r.value[0];
    const Entry* folder = r.value[0].folder ? &r.value[0] : &r.value[1];
    EXPECT_EQ(file->name, name);
    EXPECT_EQ(file->size, 5u);
    EXPECT_GE(file->year, 2024);
    EXPECT_EQ(folder->name, "sous dossier");
    EXPECT_TRUE(saw("MLSD"));

    EXPECT_EQ(s.list("absent").error.code, ErrorCode::NoSuchFolder);
}

TEST_F(SessionTest, ListingFallsBackOnListWithoutMlsd) {
    zdtest::FtpServerOptions so = zdtest::FtpServerOptions::withUsers({{"agence", kPassword}});
    so.refuse = {"MLSD"};
    zdtest::FtpServer old(so);
    fs::create_directories(old.root() / "photos/sous dossier");
    std::ofstream(old.root() / "photos/a 1.jpg") << "1234567";
    Options o = options();
    o.site = old.site();
    Session s(o);
    ASSERT_TRUE(s.connect().ok());
    auto r = s.list("photos");
    ASSERT_TRUE(r.ok()) << r.error.describe();
    ASSERT_EQ(r.value.size(), 2u);
    const Entry* file = r.value[0].folder ? &r.value[1] : &r.value[0];
    EXPECT_EQ(file->name, "a 1.jpg");
    EXPECT_EQ(file->size, 7u);
    EXPECT_GT(file->year, 2000);
    auto seen = old.commands();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "MLSD"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "LIST"), seen.end());
}

TEST_F(SessionTest, MissingLocalFileSendsNothing) {
    Session s(options());
    ASSERT_TRUE(s.connect().ok());
    server_->clearLog();
    Error e = s.putFile((local_ / "absent.txt").string(), "absent.txt");
    EXPECT_EQ(e.code, ErrorCode::LocalFile);
    EXPECT_FALSE(saw("STOR"));
}

}  // namespace
