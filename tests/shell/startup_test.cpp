// The start sequence in-process: a fake host window, scripted boxes, real
// tables in a temporary start folder.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <map>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "common/ui/vcxfrmprincipale.h"
#include "fixture.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"
#include "support/qt_environment.h"

namespace {

using zdtest::fs::path;
namespace fs = std::filesystem;

class FakeHost : public zd::HostWindow {
  public:
    long long handle() const override { return 4242; }
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& c) override {
        caption_ = c;
        calls.push_back("caption:" + c);
    }
    void setIcon(const std::string& f) override { calls.push_back("icon:" + f); }
    void hide() override { calls.push_back("hide"); }
    void showMinimized() override { calls.push_back("minimized"); }
    void showMaximized() override { calls.push_back("maximized"); }
    void center() override { calls.push_back("center"); }
    void setFrameButtons(bool on) override { calls.push_back(on ? "buttons:on" : "buttons:off"); }
    void setReportMenu(bool on) override { calls.push_back(on ? "menu:on" : "menu:off"); }
    bool visible() const override { return false; }

    std::vector<std::string> calls;
    bool has(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

  private:
    std::string caption_ = "Zelbor Diffusion";
};

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_ = zdtest::makeTempDir("zd_start");
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        previous_ = plat::ui::setBoxes(boxes_);
        zd::globals() = zd::Globals{};
        env_.startFolder = start_.string();
        env_.systemTemp = [] { return std::string("/tmp"); };
        env_.getenv = [this](const std::string& name) -> std::optional<std::string> {
            auto it = vars_.find(name);
            if (it == vars_.end()) return std::nullopt;
            return it->second;
        };
        env_.screenWidth = [this] { return width_; };
        hooks_.swallowKeys = [this] { trace_.push_back("swallowKeys"); };
        hooks_.psini = [this] { trace_.push_back("psini"); };
        hooks_.pbralini = [this] { trace_.push_back("pbralini"); };
        hooks_.gliaison = [this] {
            trace_.push_back("gliaison");
            return true;
        };
        hooks_.runMainWindow = [this] { trace_.push_back("main"); };
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        zd::ErrorHandler::remove();
        plat::ui::setBoxes(previous_);
        fs::remove_all(start_);
    }

    zd::StartOutcome run() {
        zd::Startup s(env_, host_, tables_, hooks_);
        return s.run();
    }
    // The message boxes shown, as "code|title|text".
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& b : boxes_->messages())
            out.push_back(
                std::to_string(
                    plat::ui::MessageBoxRequest{b.text, b.title, b.buttons, b.icon}.code()) +
                "|" + b.title + "|" + b.text);
        return out;
    }
    bool traced(const std::string& what) const {
        return std::find(trace_.begin(), trace_.end(), what) != trace_.end();
    }

    fs::path start_;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_;
    std::shared_ptr<plat::ui::Boxes> previous_;
    zd::StartEnvironment env_;
    zd::StartHooks hooks_;
    FakeHost host_;
    zd::EngineStartTables tables_;
    std::map<std::string, std::string> vars_;
    std::vector<std::string> trace_;
    int width_ = 1024;
};

TEST_F(StartupTest, FullStartSetsGlobalsFoldersCaptionAndShutsDown) {
    zdtest::writeInstallation(start_);
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_TRUE(shown().empty());
    const zd::Globals& g = zd::globals();
    std::string win = "Z:" + start_.string();
    std::replace(win.begin(), win.end(), '/', '\\');
    EXPECT_EQ(g.gcrepexec, win + "\\");
    EXPECT_EQ(g.grepetat, win + "\\Etats\\");
    EXPECT_EQ(g.gcreptemp, win + "\\temp\\");
    EXPECT_EQ(g.gsys2023, "Z:\\tmp");
    EXPECT_EQ(g.gctypehg, "M");
    EXPECT_EQ(g.gcsqldorsemi, "N");
    EXPECT_EQ(g.gcsql, "N");
    EXPECT_TRUE(g.glannexiste);
    EXPECT_TRUE(g.glcachehost);
    EXPECT_EQ(g.gnhosthwnd, 4242);
    for (const char* f : {"transfert", "transfert/photo", "temp"})
        EXPECT_TRUE(fs::is_directory(start_ / f)) << f;
    EXPECT_TRUE(fs::exists(start_ / "eonce.dbf"));
    EXPECT_EQ(trace_,
              (std::vector<std::string>{"swallowKeys", "psini", "pbralini", "gliaison", "main"}));
    // Hidden when taken, captioned before the main window, minimised by the
    // shutdown.
    auto at = [&](const std::string& c) {
        return std::find(host_.calls.begin(), host_.calls.end(), c) - host_.calls.begin();
    };
    EXPECT_LT(at("hide"), at("caption:Zelbor Diffusion - v. 2.40"));
    EXPECT_LT(at("caption:Zelbor Diffusion - v. 2.40"), at("minimized"));
    EXPECT_TRUE(host_.has("icon:icone.ico"));
    EXPECT_FALSE(xbase::workAreas().used("EONCE"));
    EXPECT_FALSE(zd::ErrorHandler::installed());
}

TEST_F(StartupTest, MissingParamIniShowsOnlyItsMessage) {
    bool registry = false;
    hooks_.jbasereg = [&](std::string&) {
        registry = true;
        return 0;
    };
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::NoParamIni);
    EXPECT_EQ(shown(), (std::vector<std::string>{"16|Erreur|Fichier PARAM.INI manquant."}));
    EXPECT_FALSE(registry);
    EXPECT_TRUE(trace_.empty());
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_TRUE(zdtest::entries(start_).empty());
}

TEST_F(StartupTest, ParamIniIsFoundWithoutRegardToCase) {
    zdtest::writeInstallation(start_);
    fs::rename(start_ / "param.ini", start_ / "PARAM.INI");
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
}

// Tables copied from a Windows installation keep their upper-case names:
// the accounts and the single-copy marker are the files already there.
TEST_F(StartupTest, StartTablesAreFoundWithoutRegardToCase) {
    zdtest::writeInstallation(start_);
    fs::rename(start_ / "DATA" / "ptrsfrt.dbf", start_ / "DATA" / "PTRSFRT.DBF");
    zd::createSingleCopyMarker((start_ / "EOnce.DBF").string());
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_TRUE(zd::globals().glannexiste);
    EXPECT_FALSE(fs::exists(start_ / "eonce.dbf"));
    EXPECT_FALSE(fs::exists(start_ / "DATA" / "ptrsfrt.dbf"));
}

TEST_F(StartupTest, ScreenOf640RefusesAfterSettingsAndStillShutsDown) {
    zdtest::writeInstallation(start_);
    width_ = 640;
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::ScreenRefused);
    EXPECT_EQ(
        shown(),
        (std::vector<std::string>{
            "16||Votre r\xE9solution d'\xE9"
            "cran est param\xE9tr\xE9"
            "e en 640x480 ; ceci "
            "est insuffisant pour d\xE9marrer le logiciel.\r\nVeuillez passer en r\xE9solution "
            "800x600 dans le param\xE9trage Windows de l'affichage (onglet configuration) "
            "puis relancer le logiciel."}));
    EXPECT_TRUE(traced("psini"));
    EXPECT_TRUE(traced("pbralini"));
    EXPECT_FALSE(traced("gliaison"));
    EXPECT_FALSE(traced("main"));
    EXPECT_FALSE(fs::exists(start_ / "transfert"));
    EXPECT_FALSE(fs::exists(start_ / "temp"));
    EXPECT_FALSE(host_.has("caption:Zelbor Diffusion - v. 2.40"));
    // The shutdown: host minimised, every table closed.
    EXPECT_TRUE(host_.has("minimized"));
    EXPECT_FALSE(xbase::workAreas().used("EONCE"));
    EXPECT_FALSE(xbase::workAreas().used("PTRSFRT"));
}

TEST_F(StartupTest, OnlyExactly640IsRefused) {
    zd::Startup s(env_, host_, tables_, hooks_);
    for (int w : {639, 641, 720, 800, 1920}) {
        width_ = w;
        EXPECT_TRUE(s.gresolut()) << w;
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(StartupTest, LinkingRefusalGoesToShutdown) {
    zdtest::writeInstallation(start_);
    hooks_.gliaison = [] { return false; };
    EXPECT_EQ(run(), zd::StartOutcome::LinkingRefused);
    EXPECT_FALSE(traced("main"));
    EXPECT_FALSE(fs::exists(start_ / "transfert"));
    EXPECT_TRUE(host_.has("minimized"));
}

// An error that escapes the linking goes to the handler; after OK the start
// reaches the main window: only the linking's own stops end it.
TEST_F(StartupTest, AfterOkOnAnErrorInsideTheLinkingTheMainWindowOpens) {
    zdtest::writeInstallation(start_);
    hooks_.gliaison = [this]() -> bool {
        trace_.push_back("gliaison");
        throw xbase::Error(xbase::kFileNotFound, "Fichier inexistant", "lparame.dbf");
    };
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_TRUE(traced("main"));
    ASSERT_EQ(boxes_->messages().size(), 1u);
    EXPECT_EQ(boxes_->messages()[0].title, "Information utilisateur");
}

TEST_F(StartupTest, MissingPtrsfrtStopsWithHostHidden) {
    zdtest::writeFile(start_ / "param.ini", "");
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::NoPtrsfrt);
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "16|Erreur|Fichier de param\xE9trage des annonceurs, Ptrsfrt.dbf manquant."}));
    EXPECT_TRUE(host_.has("hide"));
    EXPECT_FALSE(host_.has("minimized"));
    EXPECT_FALSE(traced("psini"));
}

struct TempCase {
    const char* system;
    std::optional<std::string> temp;
    std::optional<std::string> tmpdir;
    const char* expected;  // gsys2023, or nullptr for the stop
    const char* rejected;  // path in the stop message
};

TEST_F(StartupTest, TemporaryFolderWithoutBlanks) {
    const TempCase cases[] = {
        {"/tmp", std::nullopt, std::nullopt, "Z:\\tmp", nullptr},
        {"/tmp/", std::nullopt, std::nullopt, "Z:\\tmp", nullptr},
        {"/tmp/mes docs", std::string("/var/tmp"), std::nullopt, "Z:\\var\\tmp", nullptr},
        {"/tmp/mes docs", std::string(""), std::string("/srv/tmp"), "Z:\\srv\\tmp", nullptr},
        {"/tmp/mes docs", std::string("/var/un tmp"), std::nullopt, nullptr, "Z:\\var\\un tmp"},
        {"/tmp/mes docs", std::nullopt, std::nullopt, nullptr, "Z:\\tmp\\mes docs"},
    };
    zdtest::writeInstallation(start_);
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.system);
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::setBoxes(boxes_);
        if (!c.expected) boxes_->answer(plat::ui::Ok);
        env_.systemTemp = [&] { return std::string(c.system); };
        vars_.clear();
        if (c.temp) vars_["TEMP"] = *c.temp;
        if (c.tmpdir) vars_["TMPDIR"] = *c.tmpdir;
        zd::StartOutcome o = run();
        if (c.expected) {
            EXPECT_EQ(o, zd::StartOutcome::Ran);
            EXPECT_EQ(zd::globals().gsys2023, c.expected);
            EXPECT_TRUE(shown().empty());
        } else {
            EXPECT_EQ(o, zd::StartOutcome::TempFolder);
            EXPECT_EQ(
                shown(),
                (std::vector<std::string>{
                    std::string("16|CONTROLE LANCEMENT|PROBLEME DE PARAMETRAGE DU "
                                "CHEMIN D'ACCES AUX FICHIERS TEMPORAIRES\r\rLe nom "
                                "du PATH d'acc\xE8s aux fichiers temporaires de "
                                "WINDOWS est :\r") +
                    c.rejected + "\r\rIl faut v\xE9rifier le TMP de Windows et le braluweb.ini"}));
            // Stopped before the single-copy guard.
            EXPECT_FALSE(xbase::workAreas().used("EONCE"));
        }
        xbase::workAreas().closeAll();
    }
}

TEST(DorsemiFolder, CutAfterPrg) {
    struct Case {
        const char* grepuser;
        const char* expected;
    } cases[] = {
        {"C:\\Zelbor\\PRG\\dupont\\", "C:\\Zelbor\\PRG\\"},
        {"\\\\SERVEUR\\zelbor\\PRG\\u1\\", "\\\\SERVEUR\\zelbor\\PRG\\"},
        {"C:\\PRGM\\x\\", "C:\\PRGM"},           // four characters from "\PRG" on
        {"C:\\Zelbor\\prg\\dupont\\", "C:\\Z"},  // upper case only
        {"D:\\profils\\dupont\\", "D:\\p"},
        {"C:", "C:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zd::Startup::dorsemiProgramFolder(c.grepuser), c.expected) << c.grepuser;
}

TEST_F(StartupTest, ProfileFolderGivesProgramCommonAndFesricFolders) {
    zdtest::writeInstallation(start_);
    hooks_.jbasereg = [](std::string& v) {
        v = "C:\\Zelbor\\PRG\\dupont\\";
        return 0;
    };
    std::vector<std::string> reads;
    hooks_.ginird = [&](const std::string& s, const std::string& k, const std::string& f) {
        reads.push_back(s + "|" + k + "|" + f);
        return k == "grepfesric" ? std::string("F:\\FESRIC\\") : std::string(" ");
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    const zd::Globals& g = zd::globals();
    EXPECT_EQ(g.grepuser, "C:\\Zelbor\\PRG\\dupont\\");
    EXPECT_EQ(g.gcrepdorsemi, "C:\\Zelbor\\PRG\\");
    EXPECT_EQ(g.gvekcommun, "C:\\Zelbor\\PRG\\..\\..\\vekcommun\\");
    EXPECT_EQ(g.gcrepfesric, "F:\\FESRIC\\..\\hgestion\\");
    EXPECT_EQ(reads.front(), "SYSTEM|grepfesric|C:\\Zelbor\\PRG\\dupont\\jprofile.ini");
}

TEST_F(StartupTest, NoProfileFolderReadsNoProfileFiles) {
    zdtest::writeInstallation(start_);
    // A SQL.ini in the start folder must not be taken for the product's.
    zdtest::writeFile(start_ / "SQL.ini", "[PARAM]\r\ndatabase=autre\r\n");
    hooks_.jbasereg = [](std::string&) { return 2; };
    int reads = 0;
    hooks_.ginird = [&](const std::string&, const std::string&, const std::string&) {
        ++reads;
        return std::string("x");
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(zd::globals().grepuser, "");
    EXPECT_EQ(zd::globals().gcrepfesric, " ..\\hgestion\\");
    EXPECT_EQ(zd::globals().gcsqldorsemi, "N");
}

TEST_F(StartupTest, SqlModeNeedsANonBlankDatabase) {
    struct Case {
        const char* database;  // nullptr: no SQL.ini
        const char* mode;
    } cases[] = {{nullptr, "N"}, {" ", "N"}, {"   ", "N"}, {"  AGENCE ", "O"}};
    zdtest::writeInstallation(start_);
    fs::path prg = start_ / "Zelbor" / "PRG";
    fs::create_directories(prg / "dupont");
    std::string profile = "Z:" + (prg / "dupont").string() + "/";
    std::replace(profile.begin(), profile.end(), '/', '\\');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database ? c.database : "(none)");
        fs::remove(prg / "SQL.ini");
        std::map<std::string, std::string> values;
        if (c.database) {
            zdtest::writeFile(prg / "SQL.ini", "[PARAM]\r\n");
            values = {
                {"database", c.database}, {"server", " SRV "}, {"uid", "ENC1"}, {"pwd", " ENC2"}};
        }
        hooks_.jbasereg = [&](std::string& v) {
            v = profile;
            return 0;
        };
        hooks_.ginird = [&](const std::string&, const std::string& k, const std::string& f) {
            EXPECT_TRUE(k == "grepfesric" || f.ends_with("PRG\\SQL.ini")) << f;
            auto it = values.find(k);
            return it == values.end() ? std::string(" ") : it->second;
        };
        std::optional<zd::SqlIniSettings> got;
        hooks_.setSqlSettings = [&](const zd::SqlIniSettings& s) { got = s; };
        bool released = false;
        hooks_.releaseDataAccess = [&] { released = true; };
        EXPECT_EQ(run(), zd::StartOutcome::Ran);
        EXPECT_EQ(zd::globals().gcsqldorsemi, c.mode);
        EXPECT_EQ(zd::globals().gcsql, c.mode);
        EXPECT_EQ(got.has_value(), std::string(c.mode) == "O");
        EXPECT_EQ(released, std::string(c.mode) == "O");
        if (got) {
            EXPECT_EQ(got->server, "SRV");
            EXPECT_EQ(got->uid, "ENC1");
            EXPECT_EQ(got->pwd, "ENC2");
            EXPECT_EQ(got->database, "AGENCE");
            EXPECT_TRUE(got->folder.ends_with("\\PRG\\")) << got->folder;
        }
    }
}

TEST_F(StartupTest, UsableAccountNeedsActiveServerAndAccount) {
    struct Case {
        std::vector<zdtest::Account> accounts;
        bool expected;
    } cases[] = {
        {{}, false},
        {{{true, "", "agence"}, {true, "ftp.x", "  "}, {false, "ftp.x", "agence"}}, false},
        {{{false, "ftp.x", "agence"}, {true, " ftp.y ", "a"}}, true},
    };
    zdtest::writeFile(start_ / "param.ini", "");
    for (const Case& c : cases) {
        zdtest::writePtrsfrt(start_, c.accounts);
        EXPECT_EQ(run(), zd::StartOutcome::Ran);
        EXPECT_EQ(zd::globals().glannexiste, c.expected) << c.accounts.size();
    }
}

TEST_F(StartupTest, PtrsfrtStaysOpenAtEndOfTableForTheRun) {
    zdtest::writePtrsfrt(start_, {{true, "ftp.x", "a"}, {false, "", ""}});
    zdtest::writeFile(start_ / "param.ini", "");
    hooks_.runMainWindow = [&] {
        xbase::WorkAreas& w = xbase::workAreas();
        EXPECT_TRUE(w.used("PTRSFRT"));
        EXPECT_TRUE(w.eof("PTRSFRT"));
        EXPECT_TRUE(w.used("EONCE"));
        EXPECT_TRUE(zd::ErrorHandler::installed());
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
}

TEST_F(StartupTest, DamagedPtrsfrtGoesToGerreurAndOkGoesOn) {
    zdtest::writeFile(start_ / "param.ini", "");
    zdtest::writeFile(start_ / "DATA" / "ptrsfrt.dbf", "pas une table");
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    std::vector<std::string> b = shown();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].rfind("49|Information utilisateur|", 0), 0u) << b[0];
    EXPECT_FALSE(zd::globals().glannexiste);
    EXPECT_TRUE(traced("psini"));
    EXPECT_TRUE(traced("main"));
    std::string log = zdtest::readAll(start_ / "error.log");
    EXPECT_NE(log.find("\r\nptrsfrt\r\nEnchainement:/braluweb/ptrsfrt/gerreur\r\n"),
              std::string::npos)
        << log;
}

TEST_F(StartupTest, DevelopmentModeLeavesKeysHostAndHandlerAlone) {
    zdtest::writeInstallation(start_);
    env_.argument = "dev";
    boxes_->answer(plat::ui::Ok);
    hooks_.runMainWindow = [&] {
        EXPECT_FALSE(zd::ErrorHandler::installed());
        trace_.push_back("main");
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_EQ(shown(), (std::vector<std::string>{"64|Information|Mode d\xE9veloppement"}));
    EXPECT_FALSE(zd::globals().glcachehost);
    EXPECT_FALSE(traced("swallowKeys"));
    EXPECT_FALSE(host_.has("hide"));
    EXPECT_FALSE(host_.has("minimized"));
}

TEST_F(StartupTest, FirstStartCreatesTheSingleCopyMarker) {
    zdtest::writeInstallation(start_);
    ASSERT_EQ(run(), zd::StartOutcome::Ran);
    std::string bytes = zdtest::readAll(start_ / "eonce.dbf");
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03);  // no memo
    auto t = xbase::Table::open((start_ / "eonce.dbf").string());
    ASSERT_EQ(t->fields().size(), 1u);
    EXPECT_EQ(t->fields()[0].name, "LOGIQ");
    EXPECT_EQ(t->fields()[0].type, xbase::Type::Logical);
    EXPECT_EQ(t->recordCount(), 1);
    t->goTop();
    EXPECT_FALSE(t->get(0).boolean());
    EXPECT_FALSE(fs::exists(start_ / "tmponce.dbf"));
    // An independent reader sees the same table: one blank logical record.
    std::string out = (start_ / "peer.txt").string();
    std::string cmd =
        "/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
        "print([(f.name, f.type, f.length) for f in t.fields], "
        "[dict(r) for r in t])\" " +
        (start_ / "eonce.dbf").string() + " > " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(zdtest::readAll(out), "[('LOGIQ', 'L', 1)] [{'LOGIQ': None}]\n");
}

TEST_F(StartupTest, MarkerHeldElsewhereRefusesTheStart) {
    zdtest::writeInstallation(start_);
    zd::createSingleCopyMarker((start_ / "eonce.dbf").string());
    auto other = xbase::Table::open((start_ / "eonce.dbf").string(), true);
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::SecondCopy);
    EXPECT_EQ(shown(), (std::vector<std::string>{"16|Zelbor Diffusion|Vous ne pouvez lancer deux "
                                                 "fois la m\xEAme application.\nAbandon."}));
    EXPECT_EQ(host_.caption(), "");
    EXPECT_FALSE(zd::ErrorHandler::installed());
}

TEST_F(StartupTest, GonceSelectsThePreviousAliasAgain) {
    zdtest::writeInstallation(start_);
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.select = true;
    w.use((start_ / "DATA" / "ptrsfrt.dbf").string(), o);
    ASSERT_EQ(w.alias(), "PTRSFRT");
    ASSERT_EQ(run(), zd::StartOutcome::Ran);  // fills the start folder globals
    w.use((start_ / "DATA" / "ptrsfrt.dbf").string(), o);
    zd::Startup s(env_, host_, tables_, hooks_);
    EXPECT_TRUE(s.gonce());
    EXPECT_EQ(w.alias(), "PTRSFRT");
    EXPECT_TRUE(w.used("EONCE"));
}

// Tables named by Windows paths reach their host files through the drive
// map of the start folder, whatever the case of the names.
TEST_F(StartupTest, WindowsPathsOfTablesGoThroughLecteursIni) {
    zdtest::writeInstallation(start_);
    zdtest::writeFile(start_ / "lecteurs.ini", "C:=c\nK:=partage\n");
    zdtest::writeAppTable("ptr", start_ / "partage" / "Agence" / "DATA" / "ptr.dbf",
                          {{zdtest::C("L"), zdtest::C("Location"), zdtest::C("004")}});
    struct Case {
        const char* path;
        const char* libelle;  // nullptr: the typed error
        int error;
    } cases[] = {
        {"K:\\AGENCE\\DATA\\PTR.DBF", "Location", 0},
        {"k:\\agence\\data\\ptr", "Location", 0},
        {"K:\\AGENCE\\DATA\\..\\DATA\\ptr.dbf", "Location", 0},
        {"DATA\\PTR.DBF", "Vente", 0},  // relative to the start folder
        {"Q:\\AGENCE\\DATA\\ptr.dbf", nullptr, xbase::kInvalidPath},
        {"K:\\AGENCE\\DATA\\absente.dbf", nullptr, xbase::kFileNotFound},
    };
    hooks_.runMainWindow = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            xbase::UseOptions o;
            o.alias = "probe";
            o.area = xbase::kFreeArea;
            try {
                xbase::workAreas().use(c.path, o);
                ASSERT_NE(c.libelle, nullptr);
                xbase::Cursor& t = xbase::workAreas().cursor("probe");
                t.goTop();
                EXPECT_EQ(std::string(xbase::trimRight(t.get("libelle").str())), c.libelle);
                xbase::workAreas().close("probe");
            } catch (const xbase::Error& e) {
                EXPECT_EQ(c.libelle, nullptr) << e.what();
                EXPECT_EQ(e.number(), c.error) << e.what();
            }
        }
        trace_.push_back("main");
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_TRUE(traced("main"));
}

TEST_F(StartupTest, UnreadableDriveMapStopsOnItsLine) {
    zdtest::writeInstallation(start_);
    zdtest::writeFile(start_ / "lecteurs.ini", "; agence\nC:=c\nK:\\partage\n");
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(run(), zd::StartOutcome::BadDriveMap);
    EXPECT_EQ(
        shown(),
        (std::vector<std::string>{"16|Erreur|Ligne 3 de lecteurs.ini sans signe = : K:\\partage"}));
    EXPECT_FALSE(traced("psini"));
    EXPECT_FALSE(fs::exists(start_ / "eonce.dbf"));
}

// The program's own hooks, with the linking, the revision and the settings
// steps left out: the data access, its decoder key and the reloads.
class ApplicationHooksTest : public StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        zd::StartHooks own = zd::applicationHooks();
        hooks_.ginird = own.ginird;
        hooks_.createDataAccess = own.createDataAccess;
        hooks_.setSqlSettings = own.setSqlSettings;
        hooks_.releaseDataAccess = own.releaseDataAccess;
        resetSql();
        zdtest::writeInstallation(start_);
    }
    void TearDown() override {
        resetSql();
        zd::sqlEnvironment() = zd::defaultSqlEnvironment();
        zd::rechargementParametres() = zd::RechargementParametres{};
        StartupTest::TearDown();
    }
    static void resetSql() {
        zd::sql& o = zd::goSQL();
        o.key = std::monostate{};
        o.serveur = o.user = o.mdp = o.base = "stale";
    }
    // A Dorsemi program folder in SQL mode, its settings encoded with key.
    void sqlProgramFolder(const std::string& key, bool withDecoder = true) {
        fs::path prg = start_ / "Zelbor" / "PRG";
        fs::create_directories(prg / "dupont");
        if (withDecoder) fs::copy_file(ZD_DECRYPT_DLL, prg / "Decrypt_Dll.dll");
        std::string win = zd::windowsForm((prg / "dupont").string()) + "\\";
        hooks_.jbasereg = [win](std::string& v) {
            v = win;
            return 0;
        };
        zd::sql enc;
        enc.key = key;
        const std::string folder = fs::path(ZD_DECRYPT_DLL).parent_path().string() + "/";
        zdtest::writeFile(prg / "SQL.ini",
                          "[PARAM]\r\nserver=" + enc.sqlencode("SRV\\AGENCE", folder) +
                              "\r\nuid=" + enc.sqlencode("dupont", folder) +
                              "\r\npwd=" + enc.sqlencode("s3cret", folder) +
                              "\r\ndatabase=" + enc.sqlencode("AGENCE", folder) + "\r\n");
    }
};

TEST_F(ApplicationHooksTest, SqlSettingsAreDecodedWithTheKeyOfParamIni) {
    sqlProgramFolder("Agence-7Q");
    zdtest::writeFile(start_ / "param.ini", "[SITE]\r\n[SQL]\r\nCle= Agence-7Q \r\n");
    std::vector<std::string> seen;
    hooks_.runMainWindow = [&] {
        const zd::sql& o = zd::goSQL();
        seen = {o.serveur, o.user, o.mdp, o.base};
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_EQ(zd::globals().gcsqldorsemi, "O");
    EXPECT_EQ(seen, (std::vector<std::string>{"SRV\\AGENCE", "dupont", "s3cret", "AGENCE"}));
    EXPECT_TRUE(shown().empty());
    // The key is read, never written into the settings file.
    EXPECT_EQ(zdtest::readAll(start_ / "param.ini"), "[SITE]\r\n[SQL]\r\nCle= Agence-7Q \r\n");
}

TEST_F(ApplicationHooksTest, MissingKeyIsToldOnceAndLeavesTheSettingsEmpty) {
    const char* params[] = {"[SITE]\r\n", "[SQL]\r\nCle=   \r\n"};
    for (const char* param : params) {
        SCOPED_TRACE(param);
        fs::remove_all(start_ / "Zelbor");
        sqlProgramFolder("Agence-7Q");
        zdtest::writeFile(start_ / "param.ini", param);
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::setBoxes(boxes_);
        boxes_->answer(plat::ui::Ok);
        resetSql();
        std::vector<std::string> seen;
        hooks_.runMainWindow = [&] {
            const zd::sql& o = zd::goSQL();
            seen = {o.serveur, o.user, o.mdp, o.base};
        };
        EXPECT_EQ(run(), zd::StartOutcome::Ran);
        EXPECT_EQ(seen, (std::vector<std::string>{"", "", "", ""}));
        EXPECT_EQ(shown(), (std::vector<std::string>{
                               "16|Erreur|Cl\xE9 de d\xE9"
                               "codage des param\xE8tres SQL absente : compl\xE9tez la cl\xE9 "
                               "Cle de la section [SQL] de param.ini."}));
        EXPECT_EQ(zdtest::readAll(start_ / "param.ini"), param);
        xbase::workAreas().closeAll();
    }
}

TEST_F(ApplicationHooksTest, MissingDecoderIsToldAndLeavesTheSettingsEmpty) {
    sqlProgramFolder("Agence-7Q", false);
    zdtest::writeFile(start_ / "param.ini", "[SQL]\r\nCle=Agence-7Q\r\n");
    boxes_->answer(plat::ui::Ok);
    std::vector<std::string> seen;
    hooks_.runMainWindow = [&] {
        const zd::sql& o = zd::goSQL();
        seen = {o.serveur, o.user, o.mdp, o.base};
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "16|Erreur|D\xE9"
                           "codage des param\xE8tres SQL impossible : Decrypt_Dll.dll absent ou "
                           "illisible dans le dossier du programme Dorsemi."}));
}

TEST_F(ApplicationHooksTest, DbfModeNeedsNoKey) {
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_EQ(zd::globals().gcsqldorsemi, "N");
    EXPECT_TRUE(shown().empty());
}

TEST_F(ApplicationHooksTest, SqlLogsAndReloadsAreBoundToTheShell) {
    std::string chain;
    std::function<void()> closeTables, openTables;
    hooks_.runMainWindow = [&] {
        zd::CallLevel level("frmkdprcpl");
        chain = zd::sqlCallChainText();
        closeTables = zd::rechargementParametres().mCloseTables;
        openTables = zd::rechargementParametres().mOpenTables;
    };
    EXPECT_EQ(run(), zd::StartOutcome::Ran);
    EXPECT_EQ(chain, "/braluweb/frmkdprcpl/frmkdprcpl");
    ASSERT_TRUE(closeTables);
    EXPECT_TRUE(openTables);
    // F5 first closes the parameter cursors of goSQLm.
    zd::sqlCursors().open(
        "civilite", std::make_unique<xbase::MemCursor>(
                        std::vector<xbase::FieldDef>{{"CODE", xbase::Type::Character, 3, 0}}));
    ASSERT_TRUE(zd::sqlCursors().used("civilite"));
    closeTables();
    EXPECT_FALSE(zd::sqlCursors().used("civilite"));
}

// The main window's buttons reach the selection and the transfer, which
// both refuse while no portal account is usable.
TEST(MainWindowHooks, SelectionAndTransferRefuseWithoutAUsableAccount) {
    zdtest::application();
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped(boxes);
    zd::globals() = zd::Globals{};
    zd::globals().glannexiste = false;
    boxes->answer(plat::ui::Ok);
    boxes->answer(plat::ui::Ok);
    zd::FrmKdPrcplHooks h = zd::mainWindowHooks();
    ASSERT_TRUE(h.pssel && h.ptransf && h.psparam && h.pentree && h.pssource);
    h.pssel();
    h.ptransf();
    std::vector<std::string> texts;
    for (const auto& b : boxes->messages()) texts.push_back(b.text);
    const std::string head = plat::text::cp(
        "Les données enregistrées sur les annonceurs, ne permettent pas de réaliser ");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind(head + plat::text::cp("une sélection"), 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind(head + "un transfert", 0), 0u) << texts[1];
}

}  // namespace
