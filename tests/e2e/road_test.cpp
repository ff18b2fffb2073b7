// End to end: one publication on the demo installation. The demo tool
// writes the installation against a loopback FTP server; the start
// sequence runs on it and takes in the listings; the modes of slot 1 are
// chosen by code; the transfer screen's logic prepares and sends. The test
// then reads the local transfer folder, the server tree, the tables and
// the logs, and looks for the account's clear password in every file.
// A second transfer with nothing changed sends only the listing file.
// No process started on the way (the FTP server, the demo writer) carries
// the password in its arguments: the /proc/*/cmdline of the test and of
// everything it started is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "export/pbralpr.h"
#include "export/prtrlog.h"
#include "platform/secret/seal.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/frmkdprcpl.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/kit/tables.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"
#include "shell/startup.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"
#include "tests/e2e/start_support.h"
#include "tests/support/ftpserver.h"
#include "tests/support/gui_application.h"
#include "transfer/comptes.h"
#include "transfer/pbraltr.h"
#include "transfer/pcomm.h"

namespace {

namespace fs = std::filesystem;
using xbase::Value;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A listing of the demo package as the test chose it.
struct Choice {
    std::string numero;
    int mode = 0;
    int photos = 0;  // photo files the package holds for it
    std::string transaction;
};

const char kPassword[] = "Rq7-zw!Kp2vTx9";  // nothing else in the tree can read so

// The arguments of this process and of every process it started (at any
// depth), NULs as blanks. Other programs on the machine are not ours to
// judge.
std::map<int, std::string> commandLines() {
    std::map<int, int> parent;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string n = e.path().filename().string();
        if (n.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = slurp(e.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) == 1)
            parent[std::stoi(n)] = ppid;
    }
    std::map<int, std::string> out;
    const int self = getpid();
    for (const auto& [pid, ppid] : parent) {
        int p = pid;
        for (int depth = 0; p > 1 && p != self && depth < 64; ++depth) {
            auto it = parent.find(p);
            p = it == parent.end() ? 0 : it->second;
        }
        if (p != self) continue;
        std::string line = slurp(fs::path("/proc") / std::to_string(pid) / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        out[pid] = line;
    }
    return out;
}

void noPasswordInArguments(const char* when) {
    const auto lines = commandLines();
    EXPECT_TRUE(lines.count(getpid())) << when;
    for (const auto& [pid, line] : lines)
        EXPECT_EQ(line.find(kPassword), std::string::npos)
            << when << ": process " << pid << ": " << line;
}

// Runs the demo writer with the password handed over through a named pipe
// that only the user may open: the writer waits on it, so its arguments
// (and every other process's) are read while it runs. Exit status, or -1.
int makeDemo(const std::vector<std::string>& args, const fs::path& pipe, std::string& seen) {
    if (mkfifo(pipe.c_str(), 0600) != 0) return -1;
    std::vector<std::string> argv = {ZD_MAKE_DEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--ftp-password-file");
    argv.push_back(pipe.string());
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        std::vector<char*> v;
        for (auto& a : argv) v.push_back(a.data());
        v.push_back(nullptr);
        execv(v[0], v.data());
        _exit(127);
    }
    const fs::path cmdline = fs::path("/proc") / std::to_string(pid) / "cmdline";
    int fd = -1;
    for (int i = 0; i < 6000 && fd < 0; ++i) {
        // Once the writer has opened its end, it is past exec.
        fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                ADD_FAILURE() << "the demo writer ended before reading its password";
                return -1;
            }
            usleep(10000);
        }
    }
    if (fd < 0) {
        ADD_FAILURE() << "the demo writer never opened its password file";
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    seen = slurp(cmdline);
    std::replace(seen.begin(), seen.end(), '\0', ' ');
    EXPECT_TRUE(commandLines().count(pid));
    noPasswordInArguments("while the demo writer runs");
    const std::string line = std::string(kPassword) + "\n";
    const bool written = write(fd, line.data(), line.size()) == ssize_t(line.size());
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    unlink(pipe.c_str());
    return written && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Road : public ::testing::Test {
  protected:
    void SetUp() override {
        zdtest::ensureGuiApplication();

        char tmpl[] = "/tmp/zd_e2e_road_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        setenv("ZD_REGISTRY_FILE", (root_ / "registre.json").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        plat::secret::setKeyFile((root_ / "config" / "zelbor-diffusion" / "comptes.key").string());
        server_ = std::make_unique<zdtest::FtpServer>(
            zdtest::FtpServerOptions::withUsers({{"demo", kPassword, "elradfmw"}}));
        // The portal keeps a listing folder and a photo folder per member;
        // the transfer changes into them and makes none.
        fs::create_directories(server_->root() / "base" / "DEMO01");
        fs::create_directories(server_->root() / "photos" / "DEMO01");
        std::string seen;
        ASSERT_EQ(makeDemo({"--out", (root_ / "demo").string(), "--resources",
                            std::string(ZD_SOURCE_DIR) + "/resources", "--ftp-port",
                            std::to_string(server_->port())},
                           root_ / "passe", seen),
                  0);
        EXPECT_NE(seen.find(" --ftp-password-file "), std::string::npos) << seen;
        // The server is one of the processes looked at.
        const auto lines = commandLines();
        ASSERT_TRUE(lines.count(server_->pid()));
        EXPECT_NE(lines.at(server_->pid()).find("--users"), std::string::npos);
        start_ = root_ / "demo" / "Zelbor" / "Diffusion";
        ASSERT_TRUE(fs::exists(start_ / "DATA" / "ptrsfrt.dbf"));

        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        previous_ = plat::ui::setBoxes(boxes_);
        xbase::setPathMapper([](std::string_view p) {
            bool windows = (p.size() > 1 && p[1] == ':') || p.substr(0, 2) == "\\\\";
            return windows ? plat::winpath::mapper().toHost(p) : std::string(p);
        });
        readPackage();
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        zd::ErrorHandler::remove();
        zd::ErrorHandler::setCancelAction({});
        plat::ui::setBoxes(previous_);
        plat::secret::setKeyFile({});
        server_.reset();
        unsetenv("ZD_REGISTRY_FILE");
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    // Photos per listing of the agency's dossier, from the packages
    // themselves: Bralune holds the sales and rentals, Ovrin the seasonal
    // rentals (listing numbers do not repeat between them).
    void readPackage() {
        for (const char* package : {"bralune", "ovrin5"}) {
            auto e = xbase::Table::open(
                (root_ / "demo" / "c" / package / "DATA" / "ebien.dbf").string());
            for (e->goTop(); !e->eof(); e->skip()) {
                if (std::string(e->get("mandataire").str()) != "000001") continue;
                std::string n = trim(e->get("numero").str());
                int count = 0;
                for (int i = 1; i <= 10; ++i)
                    if (!trim(e->get("photo" + std::to_string(i)).str()).empty()) ++count;
                photos_[n] = count;
                transactionOf_[n] = trim(e->get("type_trans").str());
                packageOf_[n] = package;
                // Ovrin keeps the garden in a numbered field.
                if (e->fieldIndex("b06") >= 0) gardenOf_[n] = trim(e->get("b06").str());
            }
            e->close();
        }
    }

    // The selection's write-back for slot 1: the first available listings
    // in key order, and the first three of Ovrin (the seasonal rentals),
    // get modes 1, 2, 3 in turn; every other one is off.
    void choose(int howMany) {
        zd::gsele("plsbi", "smn");
        xbase::Cursor& p = xbase::workAreas().cursor("plsbi");
        int i = 0, ovrin = 0;
        for (p.goTop(); !p.eof(); p.skip()) {
            const bool available = p.get("tr_able_br").num() != 0;
            const bool fromOvrin = std::string(p.get("source").str()) == "002";
            int mode = 0;
            if (available && (i < howMany || (fromOvrin && ovrin < 3))) {
                mode = 1 + i % 3;
                std::string n = trim(p.get("numero").str());
                chosen_.push_back({n, mode, photos_[n], transactionOf_[n]});
                ++i;
                ovrin += fromOvrin;
            }
            p.put("tr_able_br", Value::number(mode));
        }
    }

    // One run of the transfer screen, slot 1, both ticks.
    std::string transfer() {
        zd::HooksPcomm h;
        h.preparation = [] { zd::pbralpr(nullptr); };
        h.transfert = [] {
            zd::OptionsTransfert o;
            o.pause = std::chrono::milliseconds(0);
            zd::pbraltr(o);
        };
        zd::PcommLogique screen(h);
        screen.ouvrir();
        for (size_t i = 0; i < screen.entrees().size(); ++i)
            if (screen.entrees()[i].slot == 1) screen.choisir(int(i));
        EXPECT_EQ(zd::etatRun().gnNocolplsbi, 1);
        EXPECT_TRUE(screen.ecran().chkPrep && screen.ecran().chkTransf);
        screen.lancer();
        return screen.ecran().edtTransfert;
    }

    // The start sequence; the main window's first activation runs the
    // intake, then `road` stands for the user's clicks.
    void run(const std::function<void()>& road) {
        zd::StartHooks hooks = e2e::programHooks();
        hooks.runMainWindow = [&] {
            zd::FrmKdPrcplHooks h;
            h.pentree = [] { zd::pentree(); };
            h.pssource = [] { ADD_FAILURE() << "set-up window opened"; };
            zd::FrmKdPrcplLogique(h).activation();
            road();
        };
        // The program runs from its folder (the run command goes there).
        struct Here {
            fs::path before = fs::current_path();
            explicit Here(const fs::path& p) { fs::current_path(p); }
            ~Here() { fs::current_path(before); }
        } here(start_);
        EXPECT_EQ(e2e::start(start_, root_, hooks), zd::StartOutcome::Ran);
    }

    // Rows of a table as maps of trimmed field values, deleted rows left out.
    std::vector<std::map<std::string, std::string>> rows(const char* table,
                                                         std::vector<std::string> fields) {
        std::vector<std::map<std::string, std::string>> out;
        auto t = xbase::Table::open((start_ / "DATA" / (std::string(table) + ".dbf")).string());
        for (int64_t r = 1; r <= t->recordCount(); ++r) {
            t->go(r);
            if (t->deleted()) continue;
            std::map<std::string, std::string> row;
            for (const auto& f : fields) {
                Value v = t->get(f);
                row[f] = v.type() == xbase::Type::Numeric ? std::to_string(int64_t(v.num()))
                         : v.type() == xbase::Type::Date  ? v.dtos()
                                                          : trim(v.str());
            }
            out.push_back(row);
        }
        t->close();
        return out;
    }

    fs::path root_, start_;
    std::unique_ptr<zdtest::FtpServer> server_;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_;
    std::shared_ptr<plat::ui::Boxes> previous_;
    std::map<std::string, int> photos_;
    std::map<std::string, std::string> transactionOf_;
    std::map<std::string, std::string> packageOf_;
    std::map<std::string, std::string> gardenOf_;
    std::vector<Choice> chosen_;
};

// What the folders and tables hold right after one transfer.
struct Snapshot {
    std::string biens, serverBiens;
    std::set<std::string> local, server;
    std::vector<std::map<std::string, std::string>> pbralph;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The values of one listing line: "v1"|"v2"|...|"vn"|
std::vector<std::string> values(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] != '"') return {};
        size_t end = line.find("\"|", at + 1);
        if (end == std::string::npos) return {};
        out.push_back(line.substr(at + 1, end - at - 1));
        at = end + 2;
    }
    return out;
}

TEST_F(Road, DemoListingsGoFromTheSelectionToThePortalServerAndASecondRunSendsNoPhoto) {
    Snapshot first, second;
    std::vector<std::string> commands1, commands2;
    std::vector<std::map<std::string, std::string>> decisions;
    auto snapshot = [this] {
        Snapshot s;
        s.biens = slurp(start_ / "transfert" / "biens.txt");
        s.serverBiens = slurp(server_->root() / "base" / "DEMO01" / "biens.txt");
        s.local = names(start_ / "transfert" / "photo");
        s.server = names(server_->root() / "photos" / "DEMO01");
        s.pbralph = rows("pbralph", {"numero", "photo", "dest", "taille"});
        return s;
    };
    run([&] {
        choose(15);
        boxes_->answer(plat::ui::Yes);  // "Certains biens manquent de renseignements..."
        transfer();
        first = snapshot();
        commands1 = server_->commands();
        server_->clearLog();
        boxes_->answer(plat::ui::Yes);
        transfer();
        second = snapshot();
        decisions = rows("tmpbrlph", {"dest", "codemaj"});
        commands2 = server_->commands();
    });
    ASSERT_EQ(chosen_.size(), 18u);
    EXPECT_EQ(boxes_->messages().size(), 2u) << "one confirmation per transfer, no error box";

    std::vector<Choice> accepted, rejected;
    // The demo maps its three transactions to portal codes; a listing with
    // none is rejected for its transaction.
    const std::set<std::string> mapped = {"Vente", "Location",
                                          plat::text::cp("Location saisonnière")};
    for (const auto& c : chosen_) (mapped.count(c.transaction) ? accepted : rejected).push_back(c);
    std::set<int> modes;
    for (const auto& c : accepted)
        if (c.photos > 0) modes.insert(c.mode);
    ASSERT_EQ(modes, (std::set<int>{1, 2, 3})) << "the demo must give every mode a listing";
    ASSERT_FALSE(rejected.empty());

    // The listing file: one line per accepted listing in key order, CR LF,
    // quoted values and a final "|"; the photo marker says whether photos
    // went with it.
    std::set<std::string> photos;  // server names, upper case
    for (const auto& c : accepted) {
        int n = c.mode == 1 ? 0 : c.mode == 2 ? std::min(1, c.photos) : c.photos;
        for (int i = 1; i <= n; ++i)
            photos.insert("DEMO01@0001" + c.numero + "@" + std::to_string(i) + ".JPG");
    }
    std::vector<std::string> ls = lines(first.biens);
    int fromOvrin = 0;
    ASSERT_EQ(ls.size(), accepted.size()) << first.biens;
    EXPECT_EQ(first.biens.substr(first.biens.size() - 2), "\r\n");
    for (size_t i = 0; i < ls.size(); ++i) {
        SCOPED_TRACE(ls[i]);
        EXPECT_EQ(ls[i].find('\n'), std::string::npos);
        EXPECT_EQ(ls[i].back(), '|');
        std::vector<std::string> v = values(ls[i]);
        ASSERT_GE(v.size(), 4u) << "every value quoted";
        EXPECT_EQ(v[2], "0001" + accepted[i].numero);
        bool withPhotos = accepted[i].mode > 1 && accepted[i].photos > 0;
        EXPECT_EQ(v[3], withPhotos ? "O" : "N");
        // The seasonal rentals come from Ovrin through its own rubrics.
        if (gardenOf_.count(accepted[i].numero)) {
            ++fromOvrin;
            const std::string garden = "<jardin>" + gardenOf_[accepted[i].numero] + "</jardin>";
            EXPECT_NE(ls[i].find(garden), std::string::npos) << garden;
        }
    }
    EXPECT_EQ(fromOvrin, 3);
    EXPECT_EQ(first.local, photos);

    // The server holds the same listing file and exactly those photos, in
    // lower case; pbralph records each with its size.
    EXPECT_TRUE(first.serverBiens == first.biens);
    std::set<std::string> lower;
    for (const auto& p : photos) lower.insert(lowerAscii(p));
    EXPECT_EQ(first.server, lower);
    std::set<std::string> recorded;
    for (const auto& r : first.pbralph) {
        recorded.insert(r.at("dest"));
        const std::string& package = packageOf_[trim(r.at("numero"))];
        EXPECT_EQ(r.at("taille"), std::to_string(fs::file_size(root_ / "demo" / "c" / package /
                                                               "PHOTO" / r.at("photo"))))
            << r.at("dest");
    }
    EXPECT_EQ(recorded, photos);
    std::vector<std::string> stored;
    for (const auto& c : commands1)
        if (c.rfind("STOR ", 0) == 0) stored.push_back(c.substr(5));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front(), "biens.txt") << "the listing file goes before the photos";
    EXPECT_EQ(std::set<std::string>(stored.begin() + 1, stored.end()), lower);
    EXPECT_EQ(stored.size(), lower.size() + 1);

    // The rejected listings and their reason.
    std::set<std::string> expectedRejects, rejects;
    for (const auto& c : rejected) expectedRejects.insert(c.numero + ":TRANSACTION.");
    for (const auto& r : rows("pobbral", {"numero", "manque", "grlib", "cp", "ville"})) {
        rejects.insert(r.at("numero") + ":" + r.at("manque"));
        // The report takes the genre's label from the package's evb and
        // the address from the listing.
        EXPECT_NE(r.at("grlib"), "?") << r.at("numero");
        EXPECT_EQ(r.at("cp").size(), 5u) << r.at("numero");
        EXPECT_FALSE(r.at("ville").empty()) << r.at("numero");
    }
    EXPECT_EQ(rejects, expectedRejects);

    // The second transfer, nothing changed: the listing file only, no photo
    // re-sent, the server photo table as it was.
    std::vector<std::string> stored2;
    for (const auto& c : commands2)
        if (c.rfind("STOR ", 0) == 0) stored2.push_back(c.substr(5));
    EXPECT_EQ(stored2, std::vector<std::string>{"biens.txt"});
    std::map<std::string, std::string> decided;
    for (const auto& d : decisions) decided[d.at("dest")] = d.at("codemaj");
    for (const auto& p : photos) EXPECT_EQ(decided[p], "-") << p << " is already on the server";
    for (const auto& [dest, code] : decided) EXPECT_EQ(code, "-") << dest;
    EXPECT_TRUE(second.local.empty());
    // The marker tells of photos copied by this preparation: none now.
    std::string unmarked;
    for (const auto& l : ls) {
        size_t at = 0;
        for (int k = 0; k < 3; ++k) at = l.find("\"|", at) + 2;
        unmarked += l.substr(0, at) + "\"N\"|" + l.substr(l.find("\"|", at) + 2) + "\r\n";
    }
    EXPECT_TRUE(second.biens == unmarked) << second.biens;
    EXPECT_TRUE(second.serverBiens == second.biens);
    EXPECT_EQ(second.server, first.server);
    EXPECT_EQ(second.pbralph, first.pbralph);

    // The logs: the preparation-transfer log of the run's minute and
    // pscomm.log, with the two runs' lines.
    std::vector<fs::path> prtr;
    for (const auto& e : fs::directory_iterator(start_ / "log")) prtr.push_back(e.path());
    ASSERT_GE(prtr.size(), 1u);
    std::string prtrText;
    for (const auto& p : prtr) {
        std::string n = p.filename().string();
        EXPECT_TRUE(n.size() == 22 && n.rfind("PrTr_", 0) == 0 && n[13] == '_' &&
                    n.substr(18) == ".log")
            << n;
        prtrText += slurp(p);
    }
    std::string pscomm = slurp(start_ / "pscomm.log");
    auto occurrences = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const std::string biensOk = "Envoi fichier transfert\\biens.txt -> OK";
    EXPECT_EQ(occurrences(prtrText, biensOk), 2u);
    EXPECT_EQ(occurrences(pscomm, biensOk), 2u);
    EXPECT_EQ(occurrences(pscomm, "Fin de transfert Zelbor Diffusion"), 2u);
    for (const auto& p : lower) {
        EXPECT_EQ(occurrences(prtrText, "Envoi photo : " + p + " -> OK"), 1u) << p;
        EXPECT_EQ(occurrences(pscomm, "Envoi photo : " + p + " -> OK"), 1u) << p;
    }
    for (const auto& c : rejected)
        EXPECT_NE(prtrText.find("001.000001." + c.numero), std::string::npos) << c.numero;
    EXPECT_EQ(occurrences(prtrText, "PB champs obligatoires ; TRANSACTION."), 2 * rejected.size());

    noPasswordInArguments("after the transfers");

    // The account's clear password is in no file of the installation.
    for (const auto& e : fs::recursive_directory_iterator(root_ / "demo")) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(slurp(e.path()).find(kPassword), std::string::npos) << e.path();
    }
}

}  // namespace

namespace {

int run(const std::vector<std::string>& args) {
    std::string command = ZD_MAKE_DEMO;
    for (const auto& a : args) command += " '" + a + "'";
    command += " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoWriter, TakesThePasswordNeitherOnTheCommandLineNorFromAFileOthersRead) {
    char tmpl[] = "/tmp/zd_e2e_passe_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    const fs::path file = root / "passe";
    std::ofstream(file) << "secret\n";
    const std::string out = (root / "demo").string();

    EXPECT_EQ(run({"--out", out, "--ftp-password", "secret"}), 2);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(run({"--out", out, "--ftp-password-file", file.string()}), 1);
    EXPECT_EQ(run({"--out", out, "--ftp-password-file", (root / "absent").string()}), 1);
    EXPECT_FALSE(fs::exists(root / "demo"));
    fs::remove_all(root);
}

}  // namespace
