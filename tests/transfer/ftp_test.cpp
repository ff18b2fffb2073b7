// Class ftp against a real pyftpdlib server on loopback: the calls of the
// transfer window, the remote layout, the streamed copies and the listing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "support/ftpserver.h"
#include "transfer/ftp.h"

namespace fs = std::filesystem;
using plat::text::cp;
using zd::ftp;

namespace {

const char* const kPassword = "Mdp-Agence!7";
const char* const kReaderPassword = "lecture";

std::string binaryContent(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 7 + i / 251) & 0xff);
    s += "\r\n\0\r\n\n";
    return s;
}

// What the progress window was told.
struct RecordingWindow : zd::AttenteMiseAJour {
    std::vector<std::string> texts;
    std::vector<std::pair<int64_t, int64_t>> steps;
    int closed = 0;
    void ouvrir(const std::string& t) override { texts.push_back(t); }
    void Echelle(int64_t done, int64_t expected) override { steps.emplace_back(done, expected); }
    void fermer() override { ++closed; }
};

class FtpClassTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<zdtest::FtpServer>(zdtest::FtpServerOptions::withUsers(
            {{"agence", kPassword}, {"lecteur", kReaderPassword, "elr"}}));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        server_->clearTree();
        server_->clearLog();
        char tmpl[] = "/tmp/zd-ftpclass-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        local_ = tmpl;
        savedTimeout_ = zd::globals().gctxftp_timeout;
        zd::globals().gctxftp_timeout = "5";
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        scoped_ = std::make_unique<plat::ui::ScopedBoxes>(boxes_);
        window_ = std::make_shared<RecordingWindow>();
        previousWindow_ = zd::setAttenteMiseAJour(window_);
    }
    void TearDown() override {
        zd::setAttenteMiseAJour(previousWindow_);
        scoped_.reset();
        zd::globals().gctxftp_timeout = savedTimeout_;
        fs::remove_all(local_);
    }

    // Windows form of a local file, as the application passes it.
    std::string win(const std::string& name) const {
        auto w = plat::winpath::mapper().fromHost((local_ / name).string());
        return w ? *w : std::string();
    }
    std::string writeLocal(const std::string& name, const std::string& content) const {
        fs::create_directories((local_ / name).parent_path());
        std::ofstream((local_ / name), std::ios::binary) << content;
        return win(name);
    }
    static std::string onServer(const fs::path& rel) {
        return zdtest::FtpServer::readFile((server_->root() / rel).string());
    }
    static int count(const std::string& prefix) {
        int n = 0;
        for (const auto& c : server_->commands()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    static bool login(ftp& f, const std::string& mode = "P") {
        return f.connexion(server_->site(), "agence", kPassword, mode);
    }

    static std::unique_ptr<zdtest::FtpServer> server_;
    fs::path local_;
    std::string savedTimeout_;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_;
    std::unique_ptr<plat::ui::ScopedBoxes> scoped_;
    std::shared_ptr<RecordingWindow> window_;
    std::shared_ptr<zd::AttenteMiseAJour> previousWindow_;
};

std::unique_ptr<zdtest::FtpServer> FtpClassTest::server_;

TEST_F(FtpClassTest, ModesChooseActiveOrPassiveOrNothing) {
    const std::string content = binaryContent(70000);
    const std::string local = writeLocal("fichier.bin", content);
    struct Case {
        const char* mode;
        bool connects;
        const char* dataCommand;  // the command that opens the data connection
    } cases[] = {{"A", true, "EPRT"},   {"", true, "EPRT"},     {"   ", true, "EPRT"},
                 {"P", true, "EPSV"},   {"p", false, nullptr},  {"a", false, nullptr},
                 {"X", false, nullptr}, {"PA", false, nullptr}, {" P", false, nullptr}};
    int n = 0;
    for (const auto& c : cases) {
        server_->clearLog();
        ftp f;
        ASSERT_EQ(login(f, c.mode), c.connects) << "mode '" << c.mode << "'";
        if (!c.connects) {
            EXPECT_EQ(f.mOpen(), 0u);
            EXPECT_EQ(f.mConnect(), 0u);
            EXPECT_EQ(server_->logText(), "") << "nothing may be sent for mode " << c.mode;
            continue;
        }
        EXPECT_NE(f.mOpen(), 0u);
        EXPECT_NE(f.mConnect(), 0u);
        const std::string remote = "copie" + std::to_string(++n) + ".bin";
        ASSERT_TRUE(f.envoyerfichier(local, remote));
        EXPECT_EQ(onServer(remote), content) << "mode '" << c.mode << "'";
        EXPECT_EQ(count(c.dataCommand), 1) << server_->logText();
    }
}

TEST_F(FtpClassTest, ListingAndPhotosGoToTheirMemberFolders) {
    // As the transfer does it: one connection per file, folder change, put.
    writeLocal("transfert/biens.txt", "ligne 1\r\nligne 2\r\n");
    writeLocal("transfert/photo/A1.JPG", binaryContent(4096));
    writeLocal("transfert/photo/A2.JPG", "");  // deletion order: an empty file
    for (const char* base : {"", "Agences/"}) {
        server_->clearTree();
        ftp setup;
        ASSERT_TRUE(login(setup));
        const std::string b = base;
        std::vector<std::string> folders = {b + "base", b + "base/4711", b + "photos",
                                            b + "photos/4711"};
        if (!b.empty()) folders.insert(folders.begin(), b.substr(0, b.size() - 1));
        for (const auto& folder : folders) ASSERT_TRUE(setup.creerrepertoire(folder)) << folder;
        setup.Destroy();

        struct Upload {
            std::string folder, local, remote;
        } uploads[] = {{std::string(base) + "base/4711/", "transfert/biens.txt", "biens.txt"},
                       {std::string(base) + "photos/4711/", "transfert/photo/A1.JPG", "a1.jpg"},
                       {std::string(base) + "photos/4711/", "transfert/photo/A2.JPG", "a2.jpg"}};
        server_->clearLog();
        for (const auto& u : uploads) {
            ftp f;
            ASSERT_TRUE(login(f, "A"));
            ASSERT_TRUE(f.changerepertoire(u.folder)) << u.folder;
            EXPECT_EQ(f.repertoirecourant(), "/" + u.folder.substr(0, u.folder.size() - 1));
            ASSERT_TRUE(f.envoyerfichier(win(u.local), u.remote));
        }
        const fs::path root = server_->root() / base;
        EXPECT_EQ(onServer(fs::path(base) / "base/4711/biens.txt"), "ligne 1\r\nligne 2\r\n");
        EXPECT_EQ(onServer(fs::path(base) / "photos/4711/a1.jpg"), binaryContent(4096));
        ASSERT_TRUE(fs::exists(root / "photos/4711/a2.jpg"));
        EXPECT_EQ(fs::file_size(root / "photos/4711/a2.jpg"), 0u);
        EXPECT_EQ(count("CONNECT"), 3);
        EXPECT_EQ(count("STOR"), 3);
        EXPECT_EQ(count("QUIT"), 3);  // each object closes its connection
    }
}

TEST_F(FtpClassTest, FailedFolderChangeKeepsTheFileOutOfTheLoginFolder) {
    const std::string local = writeLocal("biens.txt", "x");
    ftp f;
    ASSERT_TRUE(login(f));
    ASSERT_TRUE(f.creerrepertoire("base"));
    ASSERT_TRUE(f.changerepertoire("base"));
    EXPECT_FALSE(f.changerepertoire("4711"));  // missing
    EXPECT_EQ(f.derniereErreur().reply, 550);
    EXPECT_FALSE(f.envoyerfichier(local, "biens.txt"));
    EXPECT_FALSE(f.estfichier("biens.txt"));
    EXPECT_FALSE(fs::exists(server_->root() / "biens.txt"));
    EXPECT_FALSE(fs::exists(server_->root() / "base/biens.txt"));
    EXPECT_EQ(count("STOR"), 0);
    // An absolute name is still meant; a good change restores the rest.
    EXPECT_TRUE(f.envoyerfichier(local, "/base/absolu.txt"));
    ASSERT_TRUE(f.changerepertoire("/base"));
    EXPECT_TRUE(f.envoyerfichier(local, "biens.txt"));
    EXPECT_TRUE(fs::exists(server_->root() / "base/biens.txt"));
}

TEST_F(FtpClassTest, RefusalsComeBackAsFalse) {
    const std::string local = writeLocal("biens.txt", "x");
    std::string seen;  // the server's log over the logins, for the password check
    {
        ftp f;
        EXPECT_FALSE(f.connexion(server_->site(), "agence", "mauvais", "P"));
        EXPECT_EQ(f.mOpen(), 0u);
        EXPECT_EQ(f.derniereErreur().reply, 530);
        // Nothing works without a connection.
        EXPECT_FALSE(f.envoyerfichier(local, "biens.txt"));
        EXPECT_FALSE(f.changerepertoire("/"));
        EXPECT_EQ(f.repertoirecourant(), "");
        EXPECT_EQ(f.taillefichier("biens.txt"), -1);
        EXPECT_EQ(f.ouvrirfichier("biens.txt", false), 0u);
        std::vector<zd::LigneFichier> table(2);
        EXPECT_EQ(f.fichiers2array("/*.*", table), 0);
        EXPECT_EQ(table.size(), 2u);
    }
    {
        ftp f;
        ASSERT_TRUE(f.connexion(server_->site(), "lecteur", kReaderPassword, "A"));
        EXPECT_FALSE(f.envoyerfichier(local, "biens.txt"));
        EXPECT_EQ(f.derniereErreur().reply, 550);
        EXPECT_FALSE(fs::exists(server_->root() / "biens.txt"));
        EXPECT_FALSE(f.creerrepertoire("base"));
    }
    {
        ftp f;
        ASSERT_TRUE(login(f));
        seen = server_->logText();
        server_->clearLog();
        EXPECT_FALSE(f.envoyerfichier(win("absent.txt"), "absent.txt"));
        EXPECT_EQ(count("STOR"), 0);
    }
    EXPECT_NE(seen.find("USER lecteur"), std::string::npos);
    EXPECT_EQ(seen.find(kPassword), std::string::npos);
    EXPECT_EQ(seen.find(kReaderPassword), std::string::npos);
}

TEST_F(FtpClassTest, StalledServerReturnsWithinTheTimeoutSetting) {
    zdtest::FtpServer stalled(zdtest::FtpServerOptions::stalled());
    zd::globals().gctxftp_timeout = " 2";
    ftp f;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.connexion(stalled.site(), "agence", kPassword, "P"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_EQ(f.derniereErreur().code, plat::ftp::ErrorCode::Timeout);
    EXPECT_EQ(f.mOpen(), 0u);
}

TEST_F(FtpClassTest, ControlCharactersInNamesSendNothing) {
    const std::string local = writeLocal("a.txt", "a");
    ftp f;
    ASSERT_TRUE(login(f));
    server_->clearLog();
    const std::string nul("a\0b", 3);
    EXPECT_FALSE(f.envoyerfichier(local, "a.txt\r\nDELE b.txt"));
    EXPECT_FALSE(f.envoyerfichier(local, nul));
    EXPECT_FALSE(f.changerepertoire("base\nCWD /"));
    EXPECT_FALSE(f.creerrepertoire("x\r"));
    EXPECT_FALSE(f.supprimerfichier("a\n"));
    EXPECT_FALSE(f.renommerfichier("a.txt", "b\r\n"));
    EXPECT_FALSE(f.estfichier(nul));
    EXPECT_EQ(f.taillefichier("a\r\n"), -1);
    EXPECT_EQ(server_->logText(), "");
    // The connection is still good afterwards.
    EXPECT_TRUE(f.envoyerfichier(local, "a.txt"));
}

TEST_F(FtpClassTest, DownloadsNeverOverwrite) {
    std::ofstream(server_->root() / "distant.bin", std::ios::binary) << binaryContent(50000);
    ftp f;
    ASSERT_TRUE(login(f, "A"));
    ASSERT_TRUE(f.prendrefichier("distant.bin", win("copie.bin")));
    EXPECT_EQ(zdtest::FtpServer::readFile((local_ / "copie.bin").string()), binaryContent(50000));

    writeLocal("deja.bin", "ancien");
    EXPECT_FALSE(f.prendrefichier("distant.bin", win("deja.bin")));
    EXPECT_EQ(zdtest::FtpServer::readFile((local_ / "deja.bin").string()), "ancien");

    EXPECT_FALSE(f.prendrefichier("absent.bin", win("nouveau.bin")));
    // No partial or temporary file is left behind.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(local_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copie.bin", "deja.bin"}));
}

TEST_F(FtpClassTest, SizeExistenceAndFolderOperations) {
    fs::create_directories(server_->root() / "dossier");
    std::ofstream(server_->root() / "dossier/f.txt", std::ios::binary) << "12345";
    ftp f;
    ASSERT_TRUE(login(f));
    EXPECT_EQ(f.repertoirecourant(), "/");
    EXPECT_EQ(f.taillefichier("dossier/f.txt"), 5);
    EXPECT_EQ(f.taillefichier("dossier/absent.txt"), -1);
    EXPECT_TRUE(f.estfichier("dossier/f.txt"));
    EXPECT_FALSE(f.estfichier("dossier/absent.txt"));
    EXPECT_FALSE(f.estfichier("dossier"));  // a folder cannot be opened for reading

    ASSERT_TRUE(f.changerepertoire("dossier"));
    EXPECT_EQ(f.repertoirecourant(), "/dossier");
    EXPECT_TRUE(f.renommerfichier("f.txt", "g.txt"));
    EXPECT_TRUE(fs::exists(server_->root() / "dossier/g.txt"));
    EXPECT_FALSE(f.renommerfichier("f.txt", "h.txt"));
    EXPECT_TRUE(f.creerrepertoire("sous"));
    EXPECT_FALSE(f.creerrepertoire("sous"));
    EXPECT_FALSE(f.creerrepertoire("a/b"));  // one level at a time
    EXPECT_TRUE(f.supprimerrepertoire("sous"));
    EXPECT_FALSE(f.supprimerrepertoire("sous"));
    EXPECT_TRUE(f.supprimerfichier("g.txt"));
    EXPECT_FALSE(f.supprimerfichier("g.txt"));
    ASSERT_TRUE(f.changerepertoire(".."));
    EXPECT_EQ(f.repertoirecourant(), "/");
    EXPECT_TRUE(f.supprimerrepertoire("dossier"));
    EXPECT_TRUE(fs::is_empty(server_->root()));
}

TEST_F(FtpClassTest, ListingRowsFollowTheFindRecord) {
    const fs::path root = server_->root();
    std::ofstream(root / "biens.txt") << "abc";
    std::ofstream(root / "A1.JPG") << "12";
    fs::create_directories(root / "photos");
    const std::string longName = std::string(247, 'n') + "1234.txt";  // 255 characters
    std::ofstream(root / longName) << "";
    // Sparse files: sizes past 2 GiB and 4 GiB without the disk space.
    fs::create_directories(root / "gros");
    std::ofstream(root / "gros/deux.bin").close();
    fs::resize_file(root / "gros/deux.bin", (uint64_t(1) << 31) + 5);
    std::ofstream(root / "gros/quatre.bin").close();
    fs::resize_file(root / "gros/quatre.bin", (uint64_t(1) << 32) + 7);
    // 2026-03-14 15:09:26 UTC as the file's time.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 15;
    tm.tm_min = 9;
    tm.tm_sec = 26;
    const timespec times[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "biens.txt").c_str(), times, 0), 0);

    ftp f;
    ASSERT_TRUE(login(f));
    std::vector<zd::LigneFichier> table(7);
    EXPECT_EQ(f.fichiers2array("/*.zip", table), 0);
    EXPECT_EQ(table.size(), 7u);  // left as it was

    ASSERT_EQ(f.fichiers2array("/*.*", table), 5);
    ASSERT_EQ(table.size(), 5u);
    std::map<std::string, zd::LigneFichier> byName;
    for (const auto& row : table) byName[row[0].str()] = row;
    ASSERT_EQ(byName.count("biens.txt"), 1u);
    const auto& biens = byName["biens.txt"];
    EXPECT_EQ(biens[1].num(), 3);
    EXPECT_EQ(biens[3].num(), 0);
    EXPECT_EQ(biens[2].type(), xbase::Type::DateTime);
    EXPECT_EQ(biens[2].julian(), xbase::julianFromYmd(2026, 3, 14));
    EXPECT_EQ(biens[2].msOfDay(), ((15 * 60 + 9) * 60 + 26) * 1000);
    EXPECT_EQ(byName["photos"][3].num(), 16);
    EXPECT_EQ(byName.count(longName.substr(0, 250)), 1u);

    ASSERT_EQ(f.fichiers2array("/*.jpg", table), 1);
    EXPECT_EQ(table[0][0].str(), "A1.JPG");

    ASSERT_TRUE(f.changerepertoire("gros"));
    ASSERT_EQ(f.fichiers2array("*.bin", table), 2);
    std::map<std::string, double> sizes;
    for (const auto& row : table) sizes[row[0].str()] = row[1].num();
    EXPECT_EQ(sizes["deux.bin"], -2147483643.0);  // low 32 bits, read signed
    EXPECT_EQ(sizes["quatre.bin"], 7.0);          // high 32 bits ignored
    // The size call keeps the low 32 bits too, read unsigned.
    EXPECT_EQ(f.taillefichier("deux.bin"), 2147483653);
    EXPECT_EQ(f.taillefichier("quatre.bin"), 7);
    EXPECT_EQ(f.fichiers2array("/absent/*.*", table), 0);
}

TEST(FtpConversions, Buf2numReadsLittleEndianSigned) {
    const std::string b("\x01\x02\x03\x04\xff\xff\xff\xff\x00\x00\x00\x80", 12);
    struct Case {
        size_t offset;
        int count;
        int32_t expected;
    } cases[] = {{0, 1, 1},  {0, 2, 0x0201}, {0, 4, 0x04030201}, {1, 3, 0x040302},
                 {4, 4, -1}, {4, 2, 0xffff}, {8, 4, INT32_MIN},  {2, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ftp::buf2num(b, c.offset, c.count), c.expected) << c.offset << "/" << c.count;
}

TEST(FtpConversions, Ftime2dtimeKeepsTheCalendarTime) {
    auto filetime = [](uint64_t v) {
        std::string s(8, '\0');
        for (int i = 0; i < 8; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xff);
        return s;
    };
    // 2023-01-01 00:00:00 UTC, and one later with a time of day and
    // milliseconds that are dropped.
    xbase::Value newYear = ftp::ftime2dtime(filetime(133170048000000000ull));
    EXPECT_EQ(newYear.julian(), xbase::julianFromYmd(2023, 1, 1));
    EXPECT_EQ(newYear.msOfDay(), 0);
    const uint64_t later =
        133170048000000000ull + ((13ull * 3600 + 45 * 60 + 7) * 1000 + 999) * 10000;
    xbase::Value afternoon = ftp::ftime2dtime(filetime(later));
    EXPECT_EQ(afternoon.julian(), xbase::julianFromYmd(2023, 1, 1));
    EXPECT_EQ(afternoon.msOfDay(), (13 * 3600 + 45 * 60 + 7) * 1000);
    xbase::Value epoch = ftp::ftime2dtime(filetime(0));
    EXPECT_EQ(epoch.julian(), xbase::julianFromYmd(1601, 1, 1));
}

TEST_F(FtpClassTest, StreamedDownloadReplacesTheLocalCopyOnlyWhenComplete) {
    const std::string content = binaryContent(100000);
    std::ofstream(server_->root() / "gros.bin", std::ios::binary) << content;
    std::ofstream(server_->root() / "vide.bin", std::ios::binary).close();
    writeLocal("sortie.bin", "ancienne copie");
    ftp f;
    ASSERT_TRUE(login(f, "A"));

    const uint32_t h = f.ouvrirfichier("gros.bin", false);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(f.ouvrirfichier("vide.bin", false), 0u);  // one open file per connection
    ASSERT_TRUE(
        f.misjour_ftp_vers_local("gros.bin", win("sortie.bin"), h, int64_t(content.size())));
    EXPECT_EQ(zdtest::FtpServer::readFile((local_ / "sortie.bin").string()), content);
    ASSERT_EQ(window_->texts.size(), 1u);
    EXPECT_EQ(window_->texts[0], cp("Réception du fichier gros.bin vers ") + win("sortie.bin"));
    const std::vector<std::pair<int64_t, int64_t>> steps = {
        {32768, int64_t(content.size())},
        {65536, int64_t(content.size())},
        {98304, int64_t(content.size())},
        {int64_t(content.size()), int64_t(content.size())}};
    EXPECT_EQ(window_->steps, steps);
    EXPECT_EQ(window_->closed, 1);
    // The handle stays the caller's.
    EXPECT_EQ(f.ouvrirfichier("vide.bin", false), 0u);
    EXPECT_TRUE(f.InternetCloseHandle(h));

    const uint32_t empty = f.ouvrirfichier("vide.bin", false);
    ASSERT_NE(empty, 0u);
    EXPECT_TRUE(f.misjour_ftp_vers_local("vide.bin", win("sortie.bin"), empty, 0));
    EXPECT_EQ(fs::file_size(local_ / "sortie.bin"), 0u);
    EXPECT_TRUE(f.InternetCloseHandle(empty));

    // A handle that reads nothing fails, and the local copy stays.
    writeLocal("garde.bin", "garde");
    EXPECT_FALSE(f.misjour_ftp_vers_local("x", win("garde.bin"), 12345, 0));
    EXPECT_EQ(zdtest::FtpServer::readFile((local_ / "garde.bin").string()), "garde");

    EXPECT_EQ(f.ouvrirfichier("absent.bin", false), 0u);
    boxes_->answer(plat::ui::Ok);
    EXPECT_FALSE(f.misjour_ftp_vers_local("gros.bin", win("nulle/part/x.bin"), h, 0));
    ASSERT_EQ(boxes_->messages().size(), 1u);
    EXPECT_EQ(boxes_->messages()[0].text,
              cp("Impossible d'ouvrir ou de créer le fichier de sortie"));
}

TEST_F(FtpClassTest, StreamedUpload) {
    const std::string content = binaryContent(70000);
    writeLocal("envoi.bin", content);
    writeLocal("vide.bin", "");
    ftp f;
    ASSERT_TRUE(login(f));

    const uint32_t h = f.ouvrirfichier("envoi.bin", true);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(f.misjour_ftp_vers_web("envoi.bin", win("envoi.bin"), h));
    EXPECT_EQ(onServer("envoi.bin"), content);
    EXPECT_EQ(window_->steps.back(),
              (std::pair<int64_t, int64_t>(int64_t(content.size()), int64_t(content.size()))));
    EXPECT_EQ(window_->steps.size(), 3u);
    EXPECT_EQ(window_->closed, 1);
    EXPECT_FALSE(f.InternetCloseHandle(h));  // closed by the upload

    window_->steps.clear();
    const uint32_t e = f.ouvrirfichier("vide.bin", true);
    ASSERT_NE(e, 0u);
    EXPECT_TRUE(f.misjour_ftp_vers_web("vide.bin", win("vide.bin"), e));
    EXPECT_TRUE(window_->steps.empty());  // nothing written
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].kind, plat::ui::ScriptedBoxes::Kind::Notice);
    EXPECT_EQ(boxes_->shown()[0].text, cp("Ce fichier est vide!"));
    EXPECT_TRUE(fs::exists(server_->root() / "vide.bin"));

    const uint32_t m = f.ouvrirfichier("manque.bin", true);
    ASSERT_NE(m, 0u);
    EXPECT_FALSE(f.misjour_ftp_vers_web("manque.bin", win("manque.bin"), m));
    EXPECT_TRUE(f.InternetCloseHandle(m));

    // A refused upload surfaces when the handle closes.
    ftp reader;
    ASSERT_TRUE(reader.connexion(server_->site(), "lecteur", kReaderPassword, "P"));
    const uint32_t r = reader.ouvrirfichier("refus.bin", true);
    ASSERT_NE(r, 0u);
    EXPECT_FALSE(reader.misjour_ftp_vers_web("refus.bin", win("envoi.bin"), r));
    EXPECT_FALSE(fs::exists(server_->root() / "refus.bin"));
}

}  // namespace
