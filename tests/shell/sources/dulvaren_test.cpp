/*
 * Checks how the Dulvaren package is linked, how its ODBC entries reach the registry and how the
 * view container is built and extended. The Dulvaren fixture plants Paradox tables under a host
 * folder, queues answers for the scripted boxes, runs zd::gliaison and reads back the copies, work
 * areas, ini value and prp rows. The Registration fixture hands its own registry store to
 * zd::dulvaren and inspects that same store afterwards. Answers must be queued before the call
 * that shows the boxes, in the order the boxes appear.
 */
#include "shell/sources/dulvaren.h"

#include <gtest/gtest.h>

#include "platform/odbc/driver.h"
#include "platform/paradox/paradox_writer.h"
#include "platform/registry/registr2.h"
#include "platform/text/cp1252.h"
#include "shell/kit/erreur.h"
#include "shell/kit/ini_procs.h"
#include "shell/sources/liaison_fixture.h"

namespace {

using liaisontest::PrpLine;
using plat::registry::Root;
using plat::text::cp;
namespace fs = std::filesystem;

// Fixture whose type table has a single row, V served by source 007, so a gliaison run has just
// this package to link.
class Dulvaren : public liaisontest::Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        liaisonHooks_.connexion007 = [] { return zd::connexion007(); };
        types({{"V", "007"}});
    }
    // The package's eleven Paradox tables in a folder (Windows form).
    void package(const std::string& folder, const char* skip = nullptr) {
        // An existing folder is no error here, which lets a test call package again on the same
        // folder to rewrite its tables.
        fs::create_directories(host(folder));
        for (const char* name : zd::kDulvarenViews) {
            // The name is compared without its extension: "affdl" leaves affdl.db out and still
            // writes the other ten tables.
            if (skip && std::string(skip) == name) continue;
            // The table writer works on real disk paths, so the Windows folder is mapped through
            // host first. Only agence and affaire receive rows; the others get a lone Code column
            // and no record, which is enough for a view to open on them.
            std::string path = (host(folder) / (std::string(name) + ".db")).string();
            if (std::string(name) == "agence")
                pxfixture::writeTable(path,
                                      {{"NumeroAgence", pxfAlpha, 6}, {"NomAgence", pxfAlpha, 40}},
                                      {{std::string("12"), std::string("Agence du Port")},
                                       {std::string("42"), std::string("Agence du Centre")}});
            else if (std::string(name) == "affaire")
                pxfixture::writeTable(path, {{"NumeroAffaire", pxfLong}, {"Ville", pxfAlpha, 30}},
                                      {{7L, std::string("Brest")}});
            else
                pxfixture::writeTable(path, {{"Code", pxfAlpha, 10}}, {});
        }
    }
    std::string paramIni() { return read("C:\\ZELBOR\\param.ini"); }
};

TEST_F(Dulvaren, LinkingCopiesBuildsViewsAndAsksTheAgencyOnce) {
    package("C:\\Dulvaren\\data\\");
    // The blanks around 42 show that typed input is trimmed before it is looked up: agence holds
    // "42", the global becomes 42 and param.ini receives "42".
    boxes_->answerInput(std::string(" 42 "));
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(registrations_, 1);
    // The D row is the data folder and the P row its sibling images folder, which package never
    // creates. The drive letter is expected in lower case although the tables were planted under
    // "C:".
    EXPECT_EQ(prp(), (std::vector<PrpLine>{{"007", "D", "", true, "c:\\Dulvaren\\data\\"},
                                           {"007", "P", "", true, "c:\\Dulvaren\\images\\"}}));
    for (const char* name : zd::kDulvarenViews) {
        // Each view needs both halves: a local copy of its table in the dulvaren folder and an
        // open work area whose alias is the view's name.
        EXPECT_TRUE(fs::exists(host("C:\\ZELBOR\\dulvaren\\" + std::string(name) + ".db"))) << name;
        EXPECT_TRUE(xbase::workAreas().used(name)) << name;
    }
    EXPECT_TRUE(fs::exists(host("C:\\ZELBOR\\DATA\\dulvaren.dbc")));
    EXPECT_EQ(zd::globals().gndoss007, 42);
    EXPECT_EQ(zd::ginird("SITE", "gnDoss007", "C:\\ZELBOR\\param.ini"), "42");
    // Reading 7 through the open cursor proves the view delivers the package's data, not merely
    // that a file was copied.
    auto& affaire = xbase::workAreas().cursor("affaire");
    affaire.goTop();
    EXPECT_EQ(affaire.get("numeroaffaire").num(), 7);

    // The agency window and its status texts.
    const auto& shown = boxes_->shown();
    // A fatal check, because the next line indexes the first box and the test later calls back()
    // on the same list.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, cp("Vérification connexion dulvaren"));
    bool asked = false;
    for (const auto& s : shown)
        if (s.kind == plat::ui::ScriptedBoxes::Kind::Input) {
            asked = true;
            EXPECT_EQ(s.title, cp("Paramétrage du numéro d'agence"));
            EXPECT_EQ(s.text, cp("Numéro de votre agence dans Dulvaren :"));
        }
    EXPECT_TRUE(asked);
    // The last event must be the notice being cleared, so no status text stays on screen once
    // linking has succeeded.
    EXPECT_EQ(shown.back().kind, plat::ui::ScriptedBoxes::Kind::ClearNotice);

    // Second linking: the package changed, the copies follow; no question,
    // the container is reused.
    package("C:\\Dulvaren\\data\\");
    // package has just put back the single affaire row 7; overwriting it with rows 8 and 9 makes
    // the later count of 2 possible only if the local copy was refreshed.
    pxfixture::writeTable((host("C:\\Dulvaren\\data\\") / "affaire.db").string(),
                          {{"NumeroAffaire", pxfLong}, {"Ville", pxfAlpha, 30}},
                          {{8L, std::string("Quimper")}, {9L, std::string("Morlaix")}});
    // The write time is taken before the second run and compared after it; an equal stamp means
    // the container was not written again.
    auto stamp = fs::last_write_time(host("C:\\ZELBOR\\DATA\\dulvaren.dbc"));
    // The box list keeps growing through the test, so this index separates the second run's boxes
    // from the first run's input window.
    size_t before = boxes_->shown().size();
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(xbase::workAreas().cursor("affaire").recordCount(), 2);
    EXPECT_EQ(fs::last_write_time(host("C:\\ZELBOR\\DATA\\dulvaren.dbc")), stamp);
    for (size_t i = before; i < boxes_->shown().size(); ++i)
        EXPECT_NE(boxes_->shown()[i].kind, plat::ui::ScriptedBoxes::Kind::Input);
    // Still two rows: linking again must not append a second D and P pair.
    EXPECT_EQ(prp().size(), 2u);
}

TEST_F(Dulvaren, FailuresStopWithTheirMessage) {
    // One way for linking to fail: arrange prepares the disk and the answers, message is the final
    // text expected, and beep tells whether exactly one bell or none must sound.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
        bool beep;
    };
    const Case cases[] = {
        {"file missing", [this] { package("C:\\Dulvaren\\data\\", "affdl"); },
         cp("Impossible de localiser les données de Dulvaren"), true},
        {"no agence, chooser cancelled", [this] { boxes_->answer(plat::ui::Ok).answerFile(""); },
         cp("Impossible de continuer sans se connecter aux données de Dulvaren"), true},
        {"agency number not typed",
         [this] {
             package("C:\\Dulvaren\\data\\");
             // Blanks alone count as no answer, so the message is the one for a missing number and
             // not the one for an unknown agency.
             boxes_->answerInput(std::string("   "));
         },
         cp("Vous devez renseigner le numero de votre agence."), false},
        {"agency number unknown",
         [this] {
             package("C:\\Dulvaren\\data\\");
             boxes_->answerInput(std::string("4"));  // "42" does not match
         },
         cp("Le code de votre agence ne peut être localisé dans la base de données Dulvaren."),
         false},
        {"damaged agence",
         [this] {
             package("C:\\Dulvaren\\data\\");
             // Plain text replaces agence.db after the full package is written, so all tables are
             // present and the failure comes from reading one, not from locating it.
             file("C:\\Dulvaren\\data\\agence.db", "pas une table");
         },
         cp("Dulvaren est indisponible"), true},
    };
    // Every case starts with no open cursor, no package folder, no ini file and a zero agency
    // number. A number kept from an earlier run would let linking pass without the question that
    // two of the cases depend on.
    for (const Case& c : cases) {
        xbase::workAreas().closeAll();
        fs::remove_all(host("C:\\Dulvaren"));
        fs::remove(host("C:\\ZELBOR\\param.ini"));
        zd::globals().gndoss007 = 0;
        // The bell counter accumulates over the cases, so only its difference is compared.
        int bellsBefore = bells();
        c.arrange();
        // Queued after arrange, because the stop message comes last. For the cancelled chooser the
        // order is Ok to the announcement, an empty file name, then this Ok.
        boxes_->answer(plat::ui::Ok);
        EXPECT_FALSE(zd::gliaison(liaisonHooks_)) << c.name;
        auto m = boxes_->messages();
        ASSERT_FALSE(m.empty()) << c.name;
        EXPECT_EQ(m.back().text, c.message) << c.name;
        EXPECT_EQ(m.back().icon, plat::ui::Icon::Stop) << c.name;
        EXPECT_EQ(bells() - bellsBefore, c.beep ? 1 : 0) << c.name;
        EXPECT_EQ(zd::globals().gndoss007, 0) << c.name;
        // An absent entry reads back as one blank, so " " shows that no agency number was saved by
        // the failed run.
        EXPECT_EQ(zd::ginird("SITE", "gnDoss007", "C:\\ZELBOR\\param.ini"), " ") << c.name;
        // Zero answers left means every box that was scripted really appeared.
        EXPECT_EQ(boxes_->pendingAnswers(), 0u) << c.name;
        // Four of the cases must end on a cleared notice; the cancelled chooser is exempt, and its
        // message alone satisfies the condition.
        EXPECT_EQ(boxes_->shown().back().kind == plat::ui::ScriptedBoxes::Kind::ClearNotice ||
                      c.message == cp("Impossible de continuer sans se connecter aux données de "
                                      "Dulvaren"),
                  true)
            << c.name;
    }
}

TEST_F(Dulvaren, AgenceChosenElsewhereBecomesTheDataFolder) {
    package("D:\\Copie\\Dulvaren\\");
    // Gives the path mapper a place on disk for "D:", so that the file picked in the chooser can
    // be resolved.
    plat::winpath::mapper().addRoot("D:", (root_ / "d").string());
    fs::create_directories(root_ / "d" / "Copie");
    fs::rename(host("D:\\Copie\\Dulvaren\\"), root_ / "d" / "Copie" / "Dulvaren");
    // The agency is already known and 12 exists in the planted agence table, so no input answer is
    // queued.
    zd::globals().gndoss007 = 12;
    boxes_->answer(plat::ui::Ok).answerFile("D:\\Copie\\Dulvaren\\agence.db");
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // The data folder is the chosen path without its file name, closing backslash included and
    // letter case kept.
    EXPECT_EQ(prp()[0].rep, "D:\\Copie\\Dulvaren\\");
    EXPECT_EQ(boxes_->messages()[0].text,
              cp("Vous allez devoir préciser où se trouve le fichier AGENCE.DB de Dulvaren"));
    EXPECT_EQ(boxes_->shown()[1].extension, "db");
}

// Registration: values of each block, current user only.
class Registration : public liaisontest::Machine {
  protected:
    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // store.
    plat::registry::Store store_;
    // Any non-zero result becomes nullopt, so a missing key and a missing name look alike.
    // Dereferencing the result needs the entry to exist.
    std::optional<plat::registry::Value> value(Root root, const std::string& key,
                                               const std::string& name) {
        plat::registry::Value v;
        if (store_.getValue(root, key, name, v) != 0) return std::nullopt;
        return v;
    }
};

TEST_F(Registration, SystemFolderFromTheOperatingSystem) {
    struct Case {
        const char* os;
        const char* sys;
    };
    // The first row shows that leading blanks and letter case do not matter. "5.1" yields SYSTEM32
    // under WINDOWS, while Windows 98 and an empty identification both end at WINDOWS\SYSTEM.
    const Case cases[] = {{"  windows nt 6.1", "WINNT\\SYSTEM32"},
                          {"Microsoft Windows 5.1", "WINDOWS\\SYSTEM32"},
                          {"Windows 98", "WINDOWS\\SYSTEM"},
                          {"", "WINDOWS\\SYSTEM"}};
    for (const Case& c : cases) EXPECT_EQ(zd::dulvarenSystemFolder(c.os), c.sys) << c.os;
}

TEST_F(Registration, WritesMissingBlocksForTheCurrentUserOnly) {
    zd::DulvarenOptions o;
    // Fixes the system folder at WINDOWS\SYSTEM, whatever machine runs the test; the Driver path
    // checked below is built from it.
    o.osIdentification = "Windows 98";
    ASSERT_EQ(zd::dulvaren(o, store_), 0);
    const std::string p = "Software\\ODBC\\ODBC.INI\\";
    auto dir = value(Root::CurrentUser, p + "dulvaren", "DefaultDir");
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->text, "C:\\ZELBOR\\dulvaren");
    EXPECT_EQ(value(Root::CurrentUser, p + "dulvaren", "Driver")->text,
              "C:\\WINDOWS\\SYSTEM\\odbcjt32.dll");
    auto id = value(Root::CurrentUser, p + "dulvaren", "DriverId");
    EXPECT_EQ(id->type, plat::registry::Type::Dword);
    EXPECT_EQ(id->number, 538u);
    // The two Paradox engine blocks hold different timeouts, 600 under dulvaren and 517 under
    // Paradox Files, so they cannot be filled from one shared value.
    EXPECT_EQ(value(Root::CurrentUser, p + "dulvaren\\Engines\\Paradox", "PageTimeout")->number,
              600u);
    EXPECT_EQ(
        value(Root::CurrentUser, p + "Paradox Files\\Engines\\Paradox", "PageTimeout")->number,
        517u);
    EXPECT_EQ(
        value(Root::CurrentUser, p + "Paradox Files\\Engines\\Paradox", "CollatingSequence")->text,
        "ASCII");
    EXPECT_FALSE(value(Root::CurrentUser, p + "Paradox Files", "DefaultDir"));
    EXPECT_EQ(value(Root::CurrentUser, p + "ODBC Data Sources", "Paradox Files")->text,
              zd::kParadoxDriver);
    EXPECT_TRUE(store_.keyExists(Root::CurrentUser, p + "Paradox Files\\Engines"));
    // Nothing machine-wide, nothing in other profiles.
    EXPECT_FALSE(store_.keyExists(Root::LocalMachine, "Software\\ODBC"));
    std::vector<std::string> profiles;
    // An empty key path lists what lies directly under the Users root, one subkey per profile.
    store_.subkeys(Root::Users, "", profiles);
    EXPECT_TRUE(profiles.empty());

    // Present entries are never changed.
    plat::registry::registr2 reg(store_);
    // Plants a folder the function would not choose itself, then closes the key before the next
    // call.
    reg.OpenKey(p + "dulvaren", plat::registry::registr2::HKEY_CURRENT_USER);
    reg.SetKeyValue("DefaultDir", "E:\\AILLEURS");
    reg.CloseKey();
    zd::DulvarenOptions other;
    // This folder has no effect on the existing dulvaren entry, where E:\AILLEURS survives. It is
    // used, without its blanks, once the same options name a new entry.
    other.dataFolder = "  F:\\AUTRE  ";
    ASSERT_EQ(zd::dulvaren(other, store_), 0);
    EXPECT_EQ(value(Root::CurrentUser, p + "dulvaren", "DefaultDir")->text, "E:\\AILLEURS");

    // A name given is trimmed; its folder too.
    other.name = " sauvegarde ";
    ASSERT_EQ(zd::dulvaren(other, store_), 0);
    EXPECT_EQ(value(Root::CurrentUser, p + "sauvegarde", "DefaultDir")->text, "F:\\AUTRE");
}

// Without an ODBC manager nothing is written: the message, then -1.
TEST_F(Registration, WithoutOdbcTheMessageAndMinusOne) {
    zd::DulvarenOptions o;
    // Replaces the detection of ODBC, so the refusal can be tested on a machine that does have it.
    o.odbcInstalle = [] { return false; };
    boxes_->answer(plat::ui::Ok);
    EXPECT_EQ(zd::dulvaren(o, store_), -1);
    ASSERT_EQ(boxes_->messages().size(), 1u);
    EXPECT_EQ(boxes_->messages()[0].text, cp("ODBC n'est pas installé"));
    EXPECT_EQ(boxes_->messages()[0].title, "Zelbor Diffusion");
    EXPECT_EQ(boxes_->messages()[0].icon, plat::ui::Icon::None);
    EXPECT_EQ(boxes_->messages()[0].buttons, plat::ui::Buttons::Ok);
    EXPECT_FALSE(store_.keyExists(Root::CurrentUser, "Software\\ODBC"));
    // The platform's own answer: this machine has its driver manager.
    EXPECT_TRUE(plat::odbc::driverManagerPresent());
}

TEST_F(Registration, FirstFailureIsReported) {
    // The refusal is set on the parent key and must hold for everything below it. The call returns
    // the registry's own error code, not the -1 kept for a missing ODBC manager.
    store_.denyWrites(Root::CurrentUser, "Software\\ODBC");
    EXPECT_EQ(zd::dulvaren({}, store_), plat::registry::kAccessDenied);
    EXPECT_FALSE(store_.keyExists(Root::CurrentUser, "Software\\ODBC\\ODBC.INI\\dulvaren"));
}

}  // namespace

namespace {

TEST_F(Dulvaren, IncompleteOrDamagedContainerIsBuiltAnew) {
    package("C:\\Dulvaren\\data\\");
    // With the agency number known, linking asks nothing, so neither case queues an input answer.
    zd::globals().gndoss007 = 42;
    const std::string dbc = host("C:\\ZELBOR\\DATA\\dulvaren.dbc").string();
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"view missing",
         [&] {
             // A well-formed container that holds the connection but no view: it opens without
             // trouble, and only a look at its content reveals that it is incomplete.
             xbase::Table::create(dbc, {{"OBJECTTYPE", xbase::Type::Character, 10, 0},
                                        {"OBJECTNAME", xbase::Type::Character, 128, 0},
                                        {"PROPERTY", xbase::Type::Character, 254, 0}});
             auto t = xbase::Table::open(dbc, true);
             t->appendRecord({xbase::Value::text("Connection"), xbase::Value::text("conDulvaren"),
                              xbase::Value::text("DSN=dulvaren")});
             t->close();
         }},
        {"not a table", [&] { file("C:\\ZELBOR\\DATA\\dulvaren.dbc", "abimé"); }},
    };
    for (const Case& c : cases) {
        c.damage();
        // Closes the views left open by the previous case, so linking has to go back to the
        // container on disk.
        xbase::workAreas().closeAll();
        const size_t before = boxes_->shown().size();
        ASSERT_TRUE(zd::gliaison(liaisonHooks_)) << c.name;
        auto t = xbase::Table::open(dbc);
        EXPECT_EQ(t->recordCount(), 13) << c.name;  // database, connection, eleven views
        t->close();
        bool created = false;
        // Only boxes shown since before are searched; otherwise the creation notice of the first
        // case would also satisfy the second.
        for (size_t i = before; i < boxes_->shown().size(); ++i)
            if (boxes_->shown()[i].text == cp("Création de la base.")) created = true;
        EXPECT_TRUE(created) << c.name;
    }
}

// godbc adds a view over a connection the container knows, replacing one
// of the same name; an unknown connection is an error for the handler.
TEST_F(Dulvaren, GodbcAddsAViewOverAKnownConnection) {
    const std::string dbc = host("C:\\ZELBOR\\DATA\\base.dbc").string();
    xbase::Table::create(dbc, {{"OBJECTTYPE", xbase::Type::Character, 10, 0},
                               {"OBJECTNAME", xbase::Type::Character, 128, 0},
                               {"PROPERTY", xbase::Type::Character, 254, 0}});
    {
        // The inner scope ends the use of the table before godbc works on the same container.
        auto t = xbase::Table::open(dbc, true);
        t->appendRecord({xbase::Value::text("Connection"), xbase::Value::text("conSql"),
                         xbase::Value::text("DSN=sql")});
        t->appendRecord({xbase::Value::text("View"), xbase::Value::text("jolot"),
                         xbase::Value::text("SELECT no_lot FROM jolot")});
    }
    // "CONSQL" finds conSql, so connection names match regardless of case. The container is given
    // once as a Windows path and once, in the next call, as a host path.
    zd::godbc("jolot", "CONSQL", "C:\\ZELBOR\\DATA\\base.dbc");
    zd::godbc(" jolot2 ", "conSql", dbc);
    EXPECT_THROW(zd::godbc("joprop", "autre", dbc), zd::ShellError);
    std::vector<std::string> rows;
    auto t = xbase::Table::open(dbc);
    // Character fields are padded to their full width, hence the trimming. jolot keeps its place
    // with its one-column SELECT replaced, and joprop leaves no row.
    for (t->goTop(); !t->eof(); t->skip())
        rows.push_back(std::string(xbase::trimRight(t->get("objecttype").str())) + "|" +
                       std::string(xbase::trimRight(t->get("objectname").str())) + "|" +
                       std::string(xbase::trimRight(t->get("property").str())));
    EXPECT_EQ(rows, (std::vector<std::string>{"Connection|conSql|DSN=sql",
                                              "View|jolot|SELECT * FROM jolot",
                                              "View|jolot2|SELECT * FROM jolot2"}));
    std::vector<std::string> notices;
    for (const auto& b : boxes_->shown())
        if (b.kind == plat::ui::ScriptedBoxes::Kind::Notice) notices.push_back(b.text);
    // joprop is announced too, so the notice comes before the connection is looked up and the
    // error thrown.
    EXPECT_EQ(notices, (std::vector<std::string>{cp("Connexion à jolot"), cp("Connexion à jolot2"),
                                                 cp("Connexion à joprop")}));
}

}  // namespace
