// The real program and the error-handler driver in processes of their own,
// in temporary start folders. Boxes go to a record file; every run has a
// time limit, so no test waits on a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "platform/registry/store.h"
#include "platform/xbase/table.h"

namespace {

namespace fs = std::filesystem;

struct RunSpec {
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
};

class Process {
  public:
    Process(const std::string& program, const fs::path& folder, const RunSpec& run) {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen",
                                        "LC_ALL=C.UTF-8"};
        for (const auto& [k, v] : run.env) env.push_back(k + "=" + v);
        std::vector<std::string> args = {program};
        args.insert(args.end(), run.args.begin(), run.args.end());
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            std::vector<char*> argv, envp;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            for (auto& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Exit code, or -1 after the time limit (the process is then killed).
    int wait(int seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool alive() {
        int status = 0;
        return !done_ && waitpid(pid_, &status, WNOHANG) == 0;
    }
    void terminate() {
        kill(pid_, SIGTERM);
        wait(10);
    }

  private:
    pid_t pid_ = -1;
    bool done_ = false;
};

class BraluwebTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = zdtest::makeTempDir("zd_braluweb");
        start_ = root_ / "agence";
        home_ = root_ / "home";
        fs::create_directories(start_);
        fs::create_directories(home_);
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root_); }

    RunSpec base(const std::string& boxes = "boxes.txt") const {
        RunSpec r;
        r.env = {{"HOME", home_.string()},
                 {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                 {"TMPDIR", "/tmp"},
                 {"ZD_BOXES_LOG", (root_ / boxes).string()},
                 {"ZD_QUIT_AFTER_START", "1"}};
        return r;
    }
    int braluweb(const RunSpec& r, const fs::path& folder) {
        Process p(ZD_BRALUWEB, folder, r);
        return p.wait();
    }
    std::vector<std::string> boxes(const std::string& name = "boxes.txt") const {
        std::vector<std::string> out;
        std::istringstream in(zdtest::readAll(root_ / name));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    fs::path root_, start_, home_;
};

TEST_F(BraluwebTest, WithoutParamIniOnlyTheMessage) {
    EXPECT_EQ(braluweb(base(), start_), 1);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"16|Erreur|Fichier PARAM.INI manquant."}));
    EXPECT_TRUE(zdtest::entries(start_).empty());
    // No registry store, no settings of any kind written.
    EXPECT_TRUE(zdtest::entries(home_).empty());
}

TEST_F(BraluwebTest, TemporaryFolderAndTempWithBlanksStop) {
    zdtest::writeInstallation(start_);
    RunSpec r = base();
    r.env["TMPDIR"] = "/tmp/dossier temp";
    r.env["TEMP"] = "/tmp/autre temp";
    EXPECT_EQ(braluweb(r, start_), 1);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "16|CONTROLE LANCEMENT|PROBLEME DE PARAMETRAGE DU CHEMIN D'ACCES AUX "
                           "FICHIERS TEMPORAIRES\\r\\rLe nom du PATH d'acc\xE8s aux fichiers "
                           "temporaires de WINDOWS est :\\rZ:\\tmp\\autre temp\\r\\rIl faut "
                           "v\xE9rifier le TMP de Windows et le braluweb.ini"}));
    EXPECT_FALSE(fs::exists(start_ / "eonce.dbf"));
}

TEST_F(BraluwebTest, TempWithoutBlankRescuesTheStart) {
    zdtest::writeInstallation(start_);
    RunSpec r = base();
    r.env["TMPDIR"] = "/tmp/dossier temp";
    r.env["TEMP"] = "/tmp";
    EXPECT_EQ(braluweb(r, start_), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(fs::is_directory(start_ / "transfert" / "photo"));
}

TEST_F(BraluwebTest, SecondCopyIsRefusedFirstRunsOnOtherFolderRuns) {
    zdtest::writeInstallation(start_);
    RunSpec first = base("first.txt");
    first.env.erase("ZD_QUIT_AFTER_START");
    first.env["ZD_READY_FILE"] = (root_ / "ready").string();
    Process a(ZD_BRALUWEB, start_, first);
    for (int i = 0; i < 1500 && !fs::exists(root_ / "ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(root_ / "ready"));

    EXPECT_EQ(braluweb(base("second.txt"), start_), 1);
    EXPECT_EQ(boxes("second.txt"),
              (std::vector<std::string>{"16|Zelbor Diffusion|Vous ne pouvez lancer deux fois la "
                                        "m\xEAme application.\\nAbandon."}));
    EXPECT_TRUE(a.alive());

    fs::path other = root_ / "autre";
    zdtest::writeInstallation(other);
    EXPECT_EQ(braluweb(base("other.txt"), other), 0);
    EXPECT_TRUE(boxes("other.txt").empty());
    EXPECT_TRUE(a.alive());
    EXPECT_TRUE(boxes("first.txt").empty());

    // The lock dies with the first copy.
    a.terminate();
    EXPECT_EQ(braluweb(base("third.txt"), start_), 0);
    EXPECT_TRUE(boxes("third.txt").empty());
}

TEST_F(BraluwebTest, MissingPtrsfrtStops) {
    zdtest::writeFile(start_ / "param.ini", "[SITE]\r\n");
    EXPECT_EQ(braluweb(base(), start_), 1);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"16|Erreur|Fichier de param\xE9trage des "
                                                 "annonceurs, Ptrsfrt.dbf manquant."}));
    EXPECT_FALSE(fs::exists(start_ / "transfert"));
}

TEST_F(BraluwebTest, ScreenOf640RefusesThroughTheShutdown) {
    zdtest::writeInstallation(start_);
    RunSpec r = base();
    r.env["ZD_SCREEN_WIDTH"] = "640";
    EXPECT_EQ(braluweb(r, start_), 2);
    EXPECT_EQ(boxes(),
              (std::vector<std::string>{
                  "16||Votre r\xE9solution d'\xE9"
                  "cran est param\xE9tr\xE9"
                  "e en 640x480 ; "
                  "ceci est insuffisant pour d\xE9marrer le logiciel.\\r\\nVeuillez passer "
                  "en r\xE9solution 800x600 dans le param\xE9trage Windows de l'affichage "
                  "(onglet configuration) puis relancer le logiciel."}));
    EXPECT_FALSE(fs::exists(start_ / "transfert"));
    EXPECT_FALSE(fs::exists(start_ / "temp"));
    // The shutdown closed eonce.dbf: the next start runs.
    r.env["ZD_SCREEN_WIDTH"] = "800";
    EXPECT_EQ(braluweb(r, start_), 0);
}

// What a started program reported through ZD_READY_FILE.
std::map<std::string, std::string> readReport(const fs::path& file) {
    std::map<std::string, std::string> out;
    std::istringstream in(zdtest::readAll(file));
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

class ProfileTest : public BraluwebTest {
  protected:
    // The Dorsemi profile folder in the registry store, as a Windows path
    // under the Z: drive that maps to "/".
    RunSpec withProfile(const fs::path& profile) {
        std::string win = "Z:" + profile.string() + "/";
        std::replace(win.begin(), win.end(), '/', '\\');
        plat::registry::Store st((root_ / "registre.json").string());
        st.createKey(plat::registry::Root::CurrentUser, "Software\\Zelbor\\dorsemi");
        st.setValue(plat::registry::Root::CurrentUser, "Software\\Zelbor\\dorsemi", "repprofile",
                    {plat::registry::Type::String, win, 0});
        RunSpec r = base();
        r.env["ZD_REGISTRY_FILE"] = (root_ / "registre.json").string();
        r.env["ZD_READY_FILE"] = (root_ / "report.txt").string();
        return r;
    }
    static std::string win(const fs::path& p) {
        std::string w = "Z:" + p.string();
        std::replace(w.begin(), w.end(), '/', '\\');
        return w;
    }
};

TEST_F(ProfileTest, ProgramFolderIsCutAfterPrgAndBlankDatabaseMeansDbfMode) {
    zdtest::writeInstallation(start_);
    fs::path prg = root_ / "Zelbor" / "PRG";
    zdtest::writeFile(prg / "dupont" / "jprofile.ini", "[SYSTEM]\r\ngrepfesric=F:\\FESRIC\\\r\n");
    zdtest::writeFile(prg / "SQL.ini", "[PARAM]\r\nserver=SRV\r\ndatabase=   \r\n");
    EXPECT_EQ(braluweb(withProfile(prg / "dupont"), start_), 0);
    EXPECT_TRUE(boxes().empty());
    auto rep = readReport(root_ / "report.txt");
    EXPECT_EQ(rep["grepuser"], win(prg / "dupont") + "\\");
    EXPECT_EQ(rep["gcrepdorsemi"], win(prg) + "\\");
    EXPECT_EQ(rep["gvekcommun"], win(prg) + "\\..\\..\\vekcommun\\");
    EXPECT_EQ(rep["gcrepfesric"], "F:\\FESRIC\\..\\hgestion\\");
    EXPECT_EQ(rep["gcsqldorsemi"], "N");
    EXPECT_EQ(rep["gcrepexec"], win(start_) + "\\");
    EXPECT_EQ(rep["gcreptemp"], win(start_) + "\\temp\\");
    EXPECT_EQ(rep["glannexiste"], "O");
}

TEST_F(ProfileTest, MissingProfileValueStartsWithoutProfileFolders) {
    zdtest::writeInstallation(start_);
    RunSpec r = base();
    r.env["ZD_REGISTRY_FILE"] = (root_ / "registre.json").string();
    r.env["ZD_READY_FILE"] = (root_ / "report.txt").string();
    EXPECT_EQ(braluweb(r, start_), 0);
    auto rep = readReport(root_ / "report.txt");
    EXPECT_EQ(rep["grepuser"], "");
    EXPECT_EQ(rep["gcrepdorsemi"], "");
    EXPECT_EQ(rep["gcsqldorsemi"], "N");
    // jbasereg created the key.
    plat::registry::Store st((root_ / "registre.json").string());
    EXPECT_TRUE(st.keyExists(plat::registry::Root::CurrentUser, "Software\\Zelbor\\dorsemi"));
}

TEST_F(BraluwebTest, FirstStartSeedsParamIniAndRecordsTheRevisionLevels) {
    zdtest::writeInstallation(start_);
    ASSERT_EQ(zdtest::readAll(start_ / "param.ini"), "[SITE]\r\n");
    EXPECT_EQ(braluweb(base(), start_), 0);
    EXPECT_EQ(zdtest::readAll(start_ / "param.ini"),
              "[SITE]\r\n"
              "Adh\xE9rent=\r\n"
              "gnDoss007=\r\n"
              "Pemrolan=N\r\n"
              "[Position]\r\n"
              "Vendeur=8\r\nGenre=2\r\nPrix=9\r\nMandataire=4\r\nNumero=6\r\nMandat=5\r\n"
              "Avancement=7\r\nTransfert=10\r\nTransaction=3\r\nSource=1\r\n"
              "[Taille]\r\n"
              "Vendeur=142\r\nGenre=69\r\nPrix=71\r\nMandataire=70\r\nNumero=62\r\nMandat=50\r\n"
              "Avancement=27\r\nTransfert=90\r\nTransaction=56\r\nSource=75\r\n"
              "[FTP]\r\n"
              "BaseDir=\r\nSite=\r\nCompte=\r\nPasse=\r\n"
              "txftp_upload=20\r\ntxftp_mode=2\r\ntxftp_port=21\r\ntxftp_timeout=60\r\n"
              "txftp_position=0\r\nMode=A\r\n"
              "[PHOTO]\r\n"
              "TrOvPhoto1=O\r\nTrOvPhoto2=O\r\nTrOvPhoto3=O\r\nTrOvPhoto4=O\r\nTrOvPhoto5=O\r\n"
              // The data revision's levels.
              "[VERSION]\r\nnoversion=3.0.2\r\n"
              "[QUILVANA]\r\nDateVente=O\r\n"
              "[Application]\r\nDonn\xE9"
              "es=2.60\r\n");
}

// Every record of a table, fields trimmed and joined by "|".
std::vector<std::string> tableRows(const fs::path& table) {
    auto t = xbase::Table::open(table.string());
    std::vector<std::string> out;
    for (t->goTop(); !t->eof(); t->skip()) out.push_back(zdtest::StartFolder::rowText(*t));
    return out;
}

std::vector<std::string> fieldNames(const fs::path& table) {
    auto t = xbase::Table::open(table.string());
    std::vector<std::string> out;
    for (const auto& f : t->fields()) out.push_back(f.name);
    return out;
}

// A first start runs the revision, the linking and the main window: the
// reference rubrics merged, the package's folders recorded and mirrored,
// the rejected-listings table widened, and no box on the way.
TEST_F(BraluwebTest, FirstStartRevisesLinksAndOpensTheMainWindow) {
    zdtest::writeInstallation(start_);
    RunSpec r = base();
    r.env["ZD_READY_FILE"] = (root_ / "ready").string();
    ASSERT_EQ(braluweb(r, start_), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(fs::exists(root_ / "ready"));
    fs::path data = start_ / "DATA";
    EXPECT_EQ(tableRows(data / "prbbral.dbf"),
              (std::vector<std::string>{"A|V|001|reference|C||10|0|O|\"001\"|T"}));
    std::vector<std::string> prp = tableRows(data / "prp.dbf");
    EXPECT_NE(std::find(prp.begin(), prp.end(), "001|D||T|C:\\BRALUNE\\DATA\\"), prp.end())
        << ::testing::PrintToString(prp);
    EXPECT_NE(zdtest::readAll(start_ / "prp.ini").find("C:\\BRALUNE\\DATA\\"), std::string::npos);
    EXPECT_EQ(zdtest::readAll(start_ / "ptr.ini").rfind("V,Vente,001\r\n", 0), 0u);
    // The intake of the first activation took in the package's sale, read
    // through the drive map.
    std::vector<std::string> reg = tableRows(data / "plsbi.dbf");
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].rfind(std::string("001|000001|") + zdtest::kVenteNumero + "|", 0), 0u)
        << reg[0];
    EXPECT_GT(fieldNames(data / "pobbral.dbf").size(), 4u);
    // A second start finds nothing left to revise.
    ASSERT_EQ(braluweb(r, start_), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(tableRows(data / "prbbral.dbf").size(), 1u);
}

// The agency package's listing table is not where the linking looks and
// the user cancels the file dialog: the start ends through the shutdown.
TEST_F(BraluwebTest, LinkingThatCannotFindTheListingsEndsTheRun) {
    zdtest::writeInstallation(start_);
    fs::remove(start_ / "c" / "BRALUNE" / "DATA" / "ebien.dbf");
    RunSpec r = base();
    r.env["ZD_BOXES_ANSWERS"] = "2";
    EXPECT_EQ(braluweb(r, start_), 2);
    std::vector<std::string> b = boxes();
    ASSERT_EQ(b.size(), 3u) << ::testing::PrintToString(b);
    EXPECT_EQ(b[0],
              "48|Zelbor Diffusion|Vous allez devoir pr\xE9"
              "ciser o\xF9 se trouve le fichier EBIEN.DBF de Bralune");
    EXPECT_EQ(b[1].rfind("FILE|", 0), 0u) << b[1];
    EXPECT_EQ(b[2].rfind("16|Zelbor Diffusion|Impossible de continuer sans pr\xE9"
                         "ciser o\xF9 se trouve EBIEN.DBF",
                         0),
              0u)
        << b[2];
    EXPECT_FALSE(fs::exists(start_ / "transfert"));
}

// No transaction type has a source yet: after the intake the main window
// says so and opens the source set-up.
TEST_F(BraluwebTest, WithoutSourcesTheMainWindowAsksForThem) {
    zdtest::writeInstallation(start_);
    zdtest::writeAppTable("ptr", start_ / "DATA" / "ptr.dbf",
                          {{zdtest::C("V"), zdtest::C("Vente"), zdtest::C("")}});
    ASSERT_EQ(braluweb(base(), start_), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "64|Zelbor Diffusion|Vous allez devoir d\xE9"
                           "finir pour chaque type de transaction (location, location "
                           "saisonni\xE8re et vente) le logiciel que vous utilisez pour la "
                           "saisie.\\r\\nCliquez sur Ok pour continuer."}));
}

// A damaged register: the intake's error box is answered OK and the main
// window's first activation goes on to the missing-source check; the run
// ends normally when the window is quit.
TEST_F(BraluwebTest, AfterOkOnADamagedRegisterTheMainWindowGoesOn) {
    zdtest::writeInstallation(start_);
    zdtest::writeAppTable("ptr", start_ / "DATA" / "ptr.dbf",
                          {{zdtest::C("V"), zdtest::C("Vente"), zdtest::C("")}});
    fs::remove(start_ / "DATA" / "plsbi.cdx");
    std::ofstream(start_ / "DATA" / "plsbi.dbf", std::ios::binary | std::ios::trunc)
        << std::string("\x03\x7a\x01\x01\x05\0\0\0\x41", 9);
    RunSpec r = base();
    r.env["ZD_BOXES_ANSWERS"] = "1,1,1,1,1,1";
    ASSERT_EQ(braluweb(r, start_), 0);
    std::vector<std::string> b = boxes();
    ASSERT_GE(b.size(), 2u) << ::testing::PrintToString(b);
    EXPECT_NE(std::find_if(b.begin(), b.end(),
                           [](const std::string& l) {
                               return l.find("|Information utilisateur|") != std::string::npos;
                           }),
              b.end())
        << ::testing::PrintToString(b);
    EXPECT_EQ(b.back().rfind("64|Zelbor Diffusion|Vous allez devoir d\xE9", 0), 0u)
        << ::testing::PrintToString(b);
    EXPECT_TRUE(fs::exists(start_ / "error.log"));
}

// gerreur's OK and Cancel in a process of their own.
class ErreurProcessTest : public BraluwebTest {
  protected:
    int driver(const std::string& answers) {
        RunSpec r = base();
        r.env["ZD_BOXES_ANSWERS"] = answers;
        Process p(ZD_ERREUR_DRIVER, start_, RunSpec{r.env, {start_.string()}});
        return p.wait();
    }
    std::vector<std::pair<std::string, std::string>> rows() {
        auto t = xbase::Table::open((start_ / "plsbi.dbf").string());
        std::vector<std::pair<std::string, std::string>> out;
        for (t->goTop(); !t->eof(); t->skip())
            out.emplace_back(t->get("SOURCE").str(), t->get("NUMERO").str());
        return out;
    }
};

TEST_F(ErreurProcessTest, OkGoesOnWithTheNextListing) {
    EXPECT_EQ(driver("1"), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "49|Information utilisateur| 1705:Fichier en cours d'utilisation."}));
    EXPECT_TRUE(fs::exists(start_ / "fin.txt"));
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].second, "N3        ");
    // The block, line by line; the date and the line number vary.
    std::string log = zdtest::readAll(start_ / "error.log");
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < log.size();) {
        size_t end = log.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(log.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], std::string(40, '-'));
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex("Le \\d\\d/\\d\\d/\\d{4} \xE0 \\d\\d:\\d\\d:\\d\\d")))
        << lines[1];
    EXPECT_EQ(lines[2], " 1705:Fichier en cours d'utilisation.");
    EXPECT_EQ(lines[3], "pentree");
    EXPECT_EQ(lines[4], "Enchainement:/braluweb/pentree/gerreur");
    EXPECT_TRUE(std::regex_match(lines[5], std::regex("Ligne num\xE9ro :[1-9]\\d*"))) << lines[5];
    EXPECT_EQ(lines[6], "Table courante : PLSBI   enreg : 2");
}

TEST_F(ErreurProcessTest, CancelEndsTheProcessWithItsTableIntact) {
    EXPECT_EQ(driver("2"), 3);
    EXPECT_FALSE(fs::exists(start_ / "fin.txt"));
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{{"001", "N1        "},
                                                                        {"001", "N2        "}}));
    // An independent reader agrees on the header and the records.
    std::string cmd =
        "/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
        "print(len(t), ','.join(r['NUMERO'] for r in t))\" " +
        (start_ / "plsbi.dbf").string() + " > " + (root_ / "peer.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(zdtest::readAll(root_ / "peer.txt"), "2 N1,N2\n");
}

// Cancel unwinds the stack to the top, which closes the table before any
// static goes; OK leaves the same traces after a normal end.
TEST_F(ErreurProcessTest, CancelUnwindsToTheTopBeforeTheStaticsGo) {
    for (const char* answer : {"2", "1"}) {
        SCOPED_TRACE(answer);
        fs::remove(start_ / "pile.txt");
        fs::remove(start_ / "statiques.txt");
        fs::remove(start_ / "plsbi.dbf");
        EXPECT_EQ(driver(answer), answer[0] == '2' ? 3 : 0);
        EXPECT_EQ(zdtest::readAll(start_ / "pile.txt"), "deroulee\n");
        EXPECT_EQ(zdtest::readAll(start_ / "statiques.txt"), "plsbi fermee\n");
    }
}

}  // namespace
