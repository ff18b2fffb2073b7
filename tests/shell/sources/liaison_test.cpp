/*
 * Runs the linking on a temporary machine and checks what it leaves behind. A typical test fills
 * ptr, writes the settings files, program files and tables of the packages concerned, queues the
 * box answers in the order the boxes will come, then calls gliaison and compares the prp rows,
 * messages, bells and hook calls. Answers have to be queued first, because the call runs through
 * all its boxes before it returns. Many tests link a second time to check that rows are kept and
 * not doubled. Others call the folder cuts, the table probe, the agency code and the locator
 * directly.
 */
#include "shell/sources/liaison.h"

#include <gtest/gtest.h>

#include "common/data/sql.h"
#include "platform/odbc/sqlite_peer.h"
#include "platform/registry/registr2.h"
#include "platform/text/cp1252.h"
#include "shell/kit/erreur.h"
#include "shell/sources/liaison_fixture.h"
#include "shell/sources/liaison_tables.h"
#include "shell/sources/locator.h"

namespace {

using liaisontest::PrpLine;
using plat::text::cp;
using xbase::Type;
using xbase::Value;

class Liaison : public liaisontest::Machine {};

// Distinct codes are kept in order of first appearance: 001, 002, 001, blank, 008 gives 001, 002,
// 008. Code 008 counts as a source although it gets no prp row.
TEST_F(Liaison, AgencySourcesFromTheirSettingsFiles) {
    // Two types share 001, one names no source, 008 is no package.
    types({{"V", "001"}, {"L", "002"}, {"S", "001"}, {"A", ""}, {"X", "008"}});
    mem("C:\\BRALUNE\\EREPH.MEM", {{"rep_data", "DATA\\"}, {"rep_phot", "C:\\BRALUNE\\PHOTOS2\\"}});
    mem("C:\\OVRIN5\\EREPH.MEM", {{"REP_DATA", "C:\\OVRIN5\\Agence\\"}});
    emptyTable("C:\\BRALUNE\\DATA\\", "ebien");
    // Written in upper case here and in lower case for 001: the linking has to find both on a
    // case-sensitive host.
    emptyTable("C:\\OVRIN5\\Agence\\", "EBIEN");
    mem("C:\\BRALUNE\\DATA\\gwdoss.mem", {{"DOSS_CODE", "000042"}});

    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(zd::gasources(), (std::vector<std::string>{"001", "002", "008"}));
    EXPECT_EQ(zd::gnnbsources(), 3);
    const std::vector<PrpLine> expected = {
        {"001", "D", "", true, "C:\\BRALUNE\\DATA\\"},
        {"001", "P", "", true, "C:\\BRALUNE\\PHOTOS2\\"},
        {"002", "D", "", true, "C:\\OVRIN5\\Agence\\"},
        {"002", "P", "", true, "C:\\OVRIN5\\PHOTO\\"},
    };
    EXPECT_EQ(prp(), expected);
    // The older photo converter's folder: the last agency package linked.
    EXPECT_EQ(zd::globals().rep_phot, "C:\\OVRIN5\\PHOTO\\");
    EXPECT_TRUE(boxes_->messages().empty());
    EXPECT_EQ(registrations_, 0);

    // The code is read from gwdoss.mem in the source's data folder. 002 has no such file and gets
    // 000001.
    EXPECT_EQ(zd::gdosscod("001"), "000042");
    EXPECT_EQ(zd::gdosscod("002"), "000001");

    // The settings now name other folders: existing rows keep theirs.
    mem("C:\\BRALUNE\\EREPH.MEM", {{"rep_data", "C:\\AILLEURS\\"}});
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(prp(), expected);
}

// The reading hooks must run before the rows are used, and the writing hooks must not run after a
// stopped linking. The shared call list shows both the order and the absence.
TEST_F(Liaison, MirrorsReadFirstAndWrittenOnlyAfterSuccess) {
    std::vector<std::string> calls;
    auto& h = liaisonHooks_;
    h.ptrrd = [&] { calls.push_back("ptrrd"); };
    h.prprd = [&] { calls.push_back("prprd"); };
    h.ptrwr = [&] { calls.push_back("ptrwr"); };
    h.prpwr = [&] { calls.push_back("prpwr"); };
    types({{"V", "001"}});
    emptyTable("C:\\BRALUNE\\DATA\\", "ebien");
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(calls, (std::vector<std::string>{"ptrrd", "prprd", "ptrwr", "prpwr"}));

    calls.clear();
    // With its table gone, 001 has to ask again, which gives the test a way to make the linking
    // fail.
    std::filesystem::remove(host("C:\\BRALUNE\\DATA\\ebien.dbf"));
    // Three boxes in turn: the announcement, the file chooser left empty, and the stop message.
    boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(calls, (std::vector<std::string>{"ptrrd", "prprd"}));
}

TEST_F(Liaison, ListingTableAskedForThenStoredAsChosen) {
    types({{"V", "001"}, {"L", "003"}});
    emptyTable("C:\\BRALUNE\\DATA\\", "ebien");
    emptyTable("C:\\Autre Dossier\\Données\\", "EBIEN");  // host names are UTF-8
    const std::string chosen = cp("C:\\Autre Dossier\\Données\\ebien.dbf");

    // 003 has no table in its default folder: a file of another name
    // first (a longer name ending the same way is not it), then the table.
    boxes_->answer(plat::ui::Ok).answerFile(cp("C:\\Autre Dossier\\Données\\XEBIEN.DBF"));
    // Acknowledges the stop message that the file of another name leads to. Until the right file
    // is chosen, the linking returns false.
    boxes_->answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison(liaisonHooks_));
    const std::string stop = cp("Impossible de continuer sans préciser ou se trouve EBIEN.DBF") +
                             "\r" + cp("Il s'agit de la table des biens de Marel 5") + "\r" +
                             cp("Elle est normalement située dans le répertoire DATA de "
                                "l'application Marel 5");
    EXPECT_EQ(
        messageTexts(),
        (std::vector<std::string>{
            cp("Vous allez devoir préciser où se trouve le fichier EBIEN.DBF de Marel 5"), stop}));
    EXPECT_EQ(boxes_->messages()[0].icon, plat::ui::Icon::Exclamation);
    EXPECT_EQ(boxes_->messages()[1].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(boxes_->messages()[1].title, "Zelbor Diffusion");
    // shown() holds the chooser as well, so index 1 is the chooser here, whereas messages()[1]
    // above is the stop box.
    EXPECT_EQ(boxes_->shown()[1].extension, "dbf");
    EXPECT_EQ(bells(), 1);

    boxes_->answer(plat::ui::Ok).answerFile(chosen);
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // Stored in the case the user chose it.
    auto rows = prp();
    // Two rows, D and P, for each of the two sources. The stopped run and the successful one
    // together leave four, so a repeated linking reuses rows; index 2 is the D row of 003.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (PrpLine{"003", "D", "", true, cp("C:\\Autre Dossier\\Données\\")}));

    // Next time the chosen folder is found: no question.
    size_t before = boxes_->shown().size();
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // An unchanged count means that no box of any kind came up, neither message, chooser nor bell.
    EXPECT_EQ(boxes_->shown().size(), before);
}

// The stop text depends on the source and is compared character for character, with a lone
// carriage return between its lines.
TEST_F(Liaison, CancelledRequestForBraluneStopsWithItsMessage) {
    types({{"V", "001"}});
    boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison(liaisonHooks_));
    ASSERT_EQ(boxes_->messages().size(), 2u);
    EXPECT_EQ(boxes_->messages()[1].text,
              cp("Impossible de continuer sans préciser où se trouve EBIEN.DBF") + "\r" +
                  cp("Il s'agit de la table des biens de Bralune.") + "\r" +
                  cp("Elle est normalement située dans le répertoire DATA de l'application "
                     "Bralune"));
    // The rows written before the stop stay.
    EXPECT_EQ(prp().size(), 2u);
}

// These helpers work on strings alone, so the test needs no machine. The flag tells whether the
// cut was made at LOCATION, whatever its letter case.
TEST(LiaisonPaths, FolderCuts) {
    struct Case {
        const char* fesric;
        const char* expected;
        bool viaLocation;
    };
    const Case cases[] = {
        {"C:\\FESRIC\\LOCATION\\DATA\\", "C:\\FESRIC\\LOCATION\\", true},
        {"D:\\x\\location\\y\\", "D:\\x\\location\\", true},
        {"C:\\FESRDEV\\DATA\\", "C:\\FESRDEV\\", false},
        {"C:\\AUTRE\\DATA\\", "C:\\AUTR", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a function that left the flag untouched
        // would fail the check.
        bool via = !c.viaLocation;
        EXPECT_EQ(zd::liaison::fesricCut(c.fesric, &via), c.expected) << c.fesric;
        EXPECT_EQ(via, c.viaLocation) << c.fesric;
    }
    // The flag argument is optional; leaving it out does not change the cut.
    EXPECT_EQ(zd::liaison::fesricCut("C:\\AUTRE\\DATA\\").size(), 7u);
    EXPECT_EQ(zd::liaison::gonvarkProgramFolder("C:\\GONVARK\\PRG\\PROFIL\\"),
              "C:\\GONVARK\\PRG\\");
    EXPECT_EQ(zd::liaison::gonvarkProgramFolder("C:\\GONVARK\\prg\\PROFIL\\"), "C:\\");
}

}  // namespace

namespace {

// CODE is wider than the three-character codes stored in it, so the linking has to drop the
// padding before it forms G001 or C:\DOR\TRAV\001\.
const std::vector<xbase::FieldDef> kDossierFields = {{"CODE", Type::Character, 8, 0},
                                                     {"ACTIF", Type::Logical, 1, 0}};

// Each helper builds one complete package on the temporary machine. A test calls those it needs
// and then takes away or changes a single piece.
class LiaisonGestion : public liaisontest::Machine {
  protected:
    // 004: program in the Fesric folder, lparame naming one folder twice.
    void rentalPackage() {
        file("C:\\FESRIC\\LOCATION\\location.exe");
        // REP_TRAV and REP_FIC hold the same folder on purpose: the GS row is then active and the
        // HG row inactive, so the folder is not read twice.
        dbf("C:\\FESRIC\\LOCATION\\lparame.dbf",
            {{"REP_TRAV", Type::Character, 60, 0},
             {"REP_FIC", Type::Character, 60, 0},
             {"REP_PHOT", Type::Character, 60, 0}},
            {{Value::text("C:\\LOC\\TRAV\\"), Value::text("C:\\LOC\\TRAV\\"),
              Value::text("C:\\LOC\\PHOTO\\")}});
        emptyTable("C:\\LOC\\TRAV\\", "jolot");
    }
    // 005: lrep.mem, ljapp.txt, three dossiers of which two are active.
    void dorsemiPackage() {
        mem("C:\\LOCATION\\lrep.mem", {{"rp_trav", "C:\\DOR\\TRAV\\"},
                                       {"rp_fic", "C:\\DOR\\FIC\\"},
                                       {"rp_phot", "C:\\DOR\\PHOTO\\"}});
        // Only the first line counts, without its surrounding blanks: the L row expects
        // C:\DORSEMI3\.
        file("C:\\DORSEMI3\\ljapp.txt", "  C:\\DORSEMI3\\  \r\nautre ligne\r\n");
        file("C:\\DORSEMI3\\Dorsemi3.EXE");
        // 002 is inactive and must get neither a G row nor an H row.
        dbf("C:\\DORSEMI3\\jdossier.dbf", kDossierFields,
            {{Value::text("001"), Value::logical(true)},
             {Value::text("002"), Value::logical(false)},
             {Value::text("003"), Value::logical(true)}});
        emptyTable("C:\\DOR\\TRAV\\001\\", "jolot");
        emptyTable("C:\\DOR\\TRAV\\003\\", "jolot");
        emptyTable("C:\\DOR\\FIC\\001\\", "jolot");
        // No jolot in C:\DOR\FIC\003\ nor in the root C:\DOR\TRAV\.
    }
    // 006: profile folder in the registry, lrep.mem there, one dossier.
    void gonvarkPackage() {
        plat::registry::registr2 reg;
        // A failed ASSERT in a helper returns from the helper only; the test that called it runs
        // on and fails later on its rows.
        ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\gonvark",
                              plat::registry::registr2::HKEY_CURRENT_USER, true),
                  0);
        ASSERT_EQ(reg.SetKeyValue("Repprofile", "C:\\GONVARK\\PRG\\PROFIL\\"), 0);
        reg.CloseKey();
        // The variable names are in upper case here and in lower case for 005; both must be
        // recognised.
        mem("C:\\GONVARK\\PRG\\PROFIL\\lrep.mem", {{"RP_TRAV", "C:\\GON\\TRAV\\"},
                                                   {"RP_FIC", "C:\\GON\\FIC\\"},
                                                   {"RP_PHOT", "C:\\GON\\PHOTO\\"}});
        file("C:\\GONVARK\\PRG\\pgestion.exe");
        dbf("C:\\GONVARK\\PRG\\jdossier.dbf", kDossierFields,
            {{Value::text("001"), Value::logical(true)},
             {Value::text("009"), Value::logical(false)}});
        emptyTable("C:\\GON\\TRAV\\", "jolot");
        emptyTable("C:\\GON\\TRAV\\001\\", "jolot");
    }
};

// Linking three sources in one run also shows that their rows come out grouped by source, in the
// order the sources appear in ptr.
TEST_F(LiaisonGestion, RentalAndManagementPackagesInDbfMode) {
    types({{"V", "004"}, {"L", "005"}, {"S", "006"}});
    rentalPackage();
    dorsemiPackage();
    gonvarkPackage();
    boxes_->answer(plat::ui::Ok);  // the missing jolot of 005 H003

    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // The rows are in the order they were appended. H003 is active although its table is missing:
    // the linking tells the user and still keeps the row.
    const std::vector<PrpLine> expected = {
        {"004", "L", "L", true, "C:\\FESRIC\\LOCATION\\"},
        {"004", "D", "GS", true, "C:\\LOC\\TRAV\\"},
        {"004", "D", "HG", false, "C:\\LOC\\TRAV\\"},  // same folder: read once
        {"004", "P", "", true, "C:\\LOC\\PHOTO\\"},
        {"005", "D", "GS", false, "C:\\DOR\\TRAV\\"},
        {"005", "P", "", true, "C:\\DOR\\PHOTO\\"},
        {"005", "L", "J", true, "C:\\DORSEMI3\\"},
        {"005", "D", "G001", true, "C:\\DOR\\TRAV\\001\\"},
        {"005", "D", "G003", true, "C:\\DOR\\TRAV\\003\\"},
        {"005", "D", "H001", true, "C:\\DOR\\FIC\\001\\"},
        {"005", "D", "H003", true, "C:\\DOR\\FIC\\003\\"},
        {"006", "D", "GS", true, "C:\\GON\\TRAV\\"},
        {"006", "D", "HG", false, "C:\\GON\\FIC\\"},  // no jolot there
        {"006", "P", "", false, "C:\\GON\\PHOTO\\"},
        {"006", "L", "J", true, "C:\\GONVARK\\PRG\\"},
        {"006", "D", "G001", true, "C:\\GON\\TRAV\\001\\"},
    };
    EXPECT_EQ(prp(), expected);
    // GS of 005 comes after G001 in key order and is passed over: only
    // H003 lacks its lot table.
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{
                  "Impossible de trouver JOLOT.DBF de Dorsemi 3 dans le dossier H003"}));
    EXPECT_EQ(bells(), 1);
    // lparame and the 006 dossier list stay open for the run.
    EXPECT_TRUE(xbase::workAreas().used("lparame"));
    EXPECT_TRUE(xbase::workAreas().used("jdossier"));

    // A second linking adds nothing; the activity of HG follows the folders.
    xbase::workAreas().close("lparame");
    // lparame is written anew with two different folders. It had to be closed just before, since
    // the linking leaves it open and the new file is opened exclusively.
    dbf("C:\\FESRIC\\LOCATION\\lparame.dbf",
        {{"REP_TRAV", Type::Character, 60, 0},
         {"REP_FIC", Type::Character, 60, 0},
         {"REP_PHOT", Type::Character, 60, 0}},
        {{Value::text("C:\\LOC\\TRAV\\"), Value::text("C:\\LOC\\HIST\\"), Value::text("")}});
    // H003 still lacks its table, so the second run shows the same message and needs its own
    // answer.
    boxes_->answer(plat::ui::Ok);
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    auto again = prp();
    ASSERT_EQ(again.size(), expected.size());
    // Index 2 is the HG row of 004. Its flag is worked out again and turns true now that the
    // folders differ, but rep keeps the folder of the first linking, not C:\LOC\HIST\.
    EXPECT_TRUE(again[2].actif);
    EXPECT_EQ(again[2].rep, "C:\\LOC\\TRAV\\");
}

// A missing lparame goes to the handler; after OK the linking makes the
// rental rows with empty folders, goes on with the next source and
// succeeds.
TEST_F(LiaisonGestion, AfterOkOnAMissingLparameTheLinkingGoesOn) {
    types({{"V", "004"}, {"L", "005"}});
    file("C:\\FESRIC\\LOCATION\\location.exe");
    dorsemiPackage();
    // The handler's log goes to the temporary folder and is deleted with it.
    zd::ErrorHandler::setLogFolder(root_.string());
    zd::ErrorHandler::install();
    // More than one box comes up: the handler's own for lparame, then the one for the missing
    // table of H003.
    for (int i = 0; i < 4; ++i) boxes_->answer(plat::ui::Ok);
    const bool linked = zd::gliaison(liaisonHooks_);
    // Removed before the checks, because a failed ASSERT leaves the test at once and would
    // otherwise leave the handler installed for later tests.
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setLogFolder({});
    EXPECT_TRUE(linked);
    const auto rows = prp();
    const std::vector<PrpLine> rental = {
        {"004", "L", "L", true, "C:\\FESRIC\\LOCATION\\"},
        {"004", "D", "GS", true, ""},
        {"004", "D", "HG", false, ""},
        {"004", "P", "", true, ""},
    };
    // Guards the next line, which takes the first four rows by iterator and needs at least that
    // many.
    ASSERT_GE(rows.size(), rental.size());
    EXPECT_EQ(std::vector<PrpLine>(rows.begin(), rows.begin() + 4), rental);
    EXPECT_NE(
        std::find_if(rows.begin(), rows.end(),
                     [](const PrpLine& r) { return r.source == "005" && r.dossier == "G003"; }),
        rows.end())
        << "the next source is linked";
    // Stops here if there is no message, since the next line reads the first one.
    ASSERT_FALSE(messageTexts().empty());
    EXPECT_NE(messageTexts()[0].find("1:"), std::string::npos) << messageTexts()[0];
}

// The same scenario for three sources: a program file is missing, the user leaves the chooser
// empty, and the linking stops with that source's own text.
TEST_F(LiaisonGestion, MissingProgramsAskedForAndCancelled) {
    struct Case {
        const char* source;
        std::string message;
        std::string stop;
    };
    const Case cases[] = {
        {"004", cp("Vous allez devoir préciser où se trouve location.exe"),
         cp("Impossible de continuer sans préciser où se trouve LOCATION.EXE")},
        {"005", cp("Vous allez devoir préciser où se trouve Dorsemi3.exe"),
         cp("Impossible de continuer sans préciser où se trouve DORSEMI3.EXE")},
        {"006", cp("Vous allez devoir préciser où se trouve pgestion.exe"),
         cp("Impossible de continuer sans préciser ou se trouve pgestion.EXE")},
    };
    // All three packages are complete at first and then lose only their program file, so the
    // question can come from nothing else.
    rentalPackage();
    dorsemiPackage();
    gonvarkPackage();
    std::filesystem::remove(host("C:\\FESRIC\\LOCATION\\location.exe"));
    std::filesystem::remove(host("C:\\DORSEMI3\\Dorsemi3.EXE"));
    std::filesystem::remove(host("C:\\GONVARK\\PRG\\pgestion.exe"));
    for (const Case& c : cases) {
        // The previous round may have left ptr open, and the exclusive open below needs it closed.
        xbase::workAreas().closeAll();
        auto t = xbase::Table::open(host("C:\\ZELBOR\\DATA\\ptr.dbf").string(), true);
        // Empties ptr so that each round has a single source. prp is not emptied and still holds
        // the rows of earlier rounds.
        t->zap();
        t->appendRecord({Value::text("V"), Value::text("Vente"), Value::text(c.source)});
        t->close();
        // Messages pile up over the rounds. The two of this round are therefore at shown and shown
        // + 1: for the second source, at 2 and 3.
        auto shown = boxes_->messages().size();
        boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
        EXPECT_FALSE(zd::gliaison(liaisonHooks_)) << c.source;
        auto m = boxes_->messages();
        ASSERT_EQ(m.size(), shown + 2) << c.source;
        EXPECT_EQ(m[shown].text, c.message);
        EXPECT_EQ(m[shown + 1].text, c.stop);
        EXPECT_EQ(m[shown + 1].icon, plat::ui::Icon::Stop);
    }
}

}  // namespace

namespace {

class LiaisonExports : public liaisontest::Machine {
  protected:
    // The registry gives only the profile folder; the data and program folders are then read from
    // kprofile.ini inside it. A test that skips this helper has no profile at all.
    void quilvanaProfile(const std::string& ini) {
        plat::registry::registr2 reg;
        ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\quilvana",
                              plat::registry::registr2::HKEY_CURRENT_USER, true),
                  0);
        ASSERT_EQ(reg.SetKeyValue("Repprofile", "C:\\QUILVANA\\PROFIL\\"), 0);
        reg.CloseKey();
        file("C:\\QUILVANA\\PROFIL\\kprofile.ini", ini);
    }
};

// Three linkings follow one another on the same machine: the export loads, then it fails to load,
// then it is missing. Messages and loader calls add up across them.
TEST_F(LiaisonExports, VelcomiraExportLoadedAndItsFailuresTold) {
    types({{"V", "009"}});
    std::vector<std::string> loaded;
    // Captured by reference, so the test can change the loader's answer between two linkings
    // without setting the hook again.
    bool loads = true;
    liaisonHooks_.prdvelco = [&](const std::string& path) {
        loaded.push_back(path);
        return loads;
    };
    file("C:\\BRALUNE.INT\\BRALUNE.TXT", "1;2;3\r\n");
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // The loader receives the data folder joined to the name in lower case, whatever the case of
    // the file on disk.
    EXPECT_EQ(loaded, (std::vector<std::string>{"C:\\BRALUNE.INT\\bralune.txt"}));
    // The P row holds a fixed text instead of a path, so code that reads rep must not take it for
    // a folder.
    EXPECT_EQ(prp(), (std::vector<PrpLine>{{"009", "D", "", true, "C:\\BRALUNE.INT\\"},
                                           {"009", "P", "", true, "#pas de repertoire#"}}));
    EXPECT_TRUE(boxes_->messages().empty());

    // A file that cannot be loaded is told, without a bell, and the
    // linking goes on.
    loads = false;
    // One answer is enough: a failed load shows a single message and asks for no file.
    boxes_->answer(plat::ui::Ok);
    EXPECT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(
        messageTexts(),
        (std::vector<std::string>{"Impossible d'ouvrir le fichier bralune.txt de Velcomira."}));
    EXPECT_EQ(bells(), 0);

    // No export in the folder and the chooser cancelled: the linking stops.
    std::filesystem::remove(host("C:\\BRALUNE.INT\\BRALUNE.TXT"));
    boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison(liaisonHooks_));
    auto m = messageTexts();
    // One message from the failed load and two from this run, the question and the stop.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1],
              cp("Vous allez devoir préciser où se trouve le fichier bralune.txt de Velcomira"));
    EXPECT_EQ(m[2],
              "Impossible de continuer sans se connecter au fichier bralune.txt de Velcomira");
    EXPECT_EQ(bells(), 1);
    // Still two calls, from the first two linkings: without a file the loader is not called.
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(LiaisonExports, QuilvanaThroughRegistryAndProfileFile) {
    types({{"V", "010"}});
    // The first entry is the data folder, used for the D rows; the second is the program folder,
    // where q5.exe is looked for first.
    quilvanaProfile("[System]\r\ngrepquilvana=C:\\Q5\\DATA\\\r\ngrepprg=C:\\Q5\\PRG\\\r\n");
    // The program is not where the profile says: the user picks another
    // folder, which holds the dossier list.
    file("C:\\Autre Q5\\Q5.EXE");
    // This list has no ACTIF field, so both dossiers get a row.
    dbf("C:\\Autre Q5\\kdossier.dbf", {{"CODE", Type::Character, 3, 0}},
        {{Value::text("001")}, {Value::text("002")}});
    // The flag of a D row follows the presence of hklot. It exists only under 001, so S001 is
    // active, while S002 and the root row SS are not.
    emptyTable("C:\\Q5\\DATA\\001\\", "hklot");
    // The name differs in case from the Q5.EXE on disk and is still accepted. The folder is stored
    // as chosen.
    boxes_->answer(plat::ui::Ok).answerFile("C:\\Autre Q5\\q5.exe");

    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    const std::vector<PrpLine> expected = {
        {"010", "D", "SS", false, "C:\\Q5\\DATA\\"},
        {"010", "L", "K", true, "C:\\Autre Q5\\"},
        {"010", "D", "S001", true, "C:\\Q5\\DATA\\001\\"},
        {"010", "D", "S002", false, "C:\\Q5\\DATA\\002\\"},
    };
    EXPECT_EQ(prp(), expected);
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{cp("Vous allez devoir préciser où se trouve q5.exe")}));

    // The folder picked is the one checked from then on: no question.
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(prp(), expected);
    // Still the one message of the first run, so the second asked nothing.
    EXPECT_EQ(boxes_->messages().size(), 1u);
}

// No registry value is written here. The single SS row has an empty folder, no program row is
// made, and the user is not asked for q5.exe.
TEST_F(LiaisonExports, QuilvanaWithoutProfileGivesABlankInactiveFolder) {
    types({{"V", "010"}});
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(prp(), (std::vector<PrpLine>{{"010", "D", "SS", false, ""}}));
    EXPECT_TRUE(boxes_->messages().empty());
}

TEST_F(LiaisonExports, QuilvanaProgramMissingAndCancelled) {
    types({{"V", "010"}});
    quilvanaProfile("[System]\r\ngrepquilvana=C:\\Q5\\DATA\\\r\ngrepprg=C:\\Q5\\PRG\\\r\n");
    // The chooser returns a file of another name, which ends in the stop message just as an empty
    // choice does.
    boxes_->answer(plat::ui::Ok).answerFile("C:\\Q5\\PRG\\AUTRE.EXE").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(messageTexts().back(),
              cp("Impossible de continuer sans préciser où se trouve Q5.EXE"));
    // Index 1 follows the SS row. The program row was written with the profile's folder before the
    // question, and it stays after the stop.
    EXPECT_EQ(prp()[1], (PrpLine{"010", "L", "K", true, "C:\\Q5\\PRG\\"}));
}

}  // namespace

namespace {

// Sources 004 and 005 in SQL mode: goSQL over unixODBC and the SQLite
// driver standing in for SQL Server.
class LiaisonSql : public liaisontest::Machine {
  protected:
    void SetUp() override {
        // The base fixture comes first: it resets the globals, which would wipe the SQL switch if
        // that were set earlier.
        Machine::SetUp();
        db_ = std::make_unique<testpeer::SqliteDb>();
        // The SQL environment is shared by the whole program, so it is copied here and put back in
        // TearDown.
        saved_ = zd::sqlEnvironment();
        zd::sqlEnvironment().currentFolder = [this] { return db_->dir(); };
        zd::sqlEnvironment().workstation = [] { return std::string("POSTE1 # agent"); };
        zd::setSqlDriver(nullptr);
        zd::sql& s = zd::goSQL();
        s.serveur = "SRV01";
        s.user = "agent";
        s.mdp = "s3cret";
        s.base = db_->file();
        // Switches 004 and 005 to the server; with the default value the other tests read DBF
        // files instead.
        zd::globals().gcsqldorsemi = "O";
        // The rows cover what the linking must filter or tidy. Archived records are skipped, so
        // lparame 2 is used rather than 1; trailing blanks are cut and a NULL photo folder becomes
        // empty. Of the dossiers, 002 is inactive and 003 archived, which leaves 001 and 004.
        db_->sqlite(R"(
CREATE TABLE lparame (pk_id INTEGER PRIMARY KEY, rep_trav VARCHAR(60), rep_fic VARCHAR(60), rep_phot VARCHAR(60), pk_archive INT);
INSERT INTO lparame VALUES (1, 'C:\OLD\TRAV\', 'C:\OLD\FIC\', 'C:\OLD\PHOTO\', 1);
INSERT INTO lparame VALUES (2, 'C:\SQL\TRAV\  ', 'C:\SQL\FIC\', NULL, 0);
CREATE TABLE jdossier (pk_id INTEGER PRIMARY KEY, code CHAR(3), actif BIT, pk_archive INT);
INSERT INTO jdossier VALUES (1,'001',1,0),(2,'002',0,0),(3,'003',1,1),(4,'004',1,0);
)");
    }
    void TearDown() override {
        // The connection is closed while its database still exists. The environment is restored
        // before db_ is released, because currentFolder calls into db_.
        zd::goSQL().sqldeconnect();
        xbase::workAreas().closeAll();
        zd::sqlEnvironment() = saved_;
        db_.reset();
        Machine::TearDown();
    }
    std::unique_ptr<testpeer::SqliteDb> db_;
    zd::SqlEnvironment saved_;
};

TEST_F(LiaisonSql, RentalFoldersAndDossiersFromTheServer) {
    types({{"V", "004"}, {"L", "005"}});
    file("C:\\FESRIC\\LOCATION\\location.exe");
    // 005 still takes its folders from lrep.mem in SQL mode; only its dossier list comes from the
    // server. With no rp_phot its P row has an empty folder.
    mem("C:\\LOCATION\\lrep.mem", {{"rp_trav", "C:\\SQL\\TRAV\\"}, {"rp_fic", "C:\\SQL\\FIC\\"}});

    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // None of the C:\SQL folders exists on the machine, yet their rows are active apart from GS of
    // 005. That source also has no program row here and asks no question about it.
    const std::vector<PrpLine> expected = {
        {"004", "L", "L", true, "C:\\FESRIC\\LOCATION\\"},
        {"004", "D", "GS", true, "C:\\SQL\\TRAV\\"},
        {"004", "D", "HG", true, "C:\\SQL\\FIC\\"},
        {"004", "P", "", true, ""},
        {"005", "D", "GS", false, "C:\\SQL\\TRAV\\"},
        {"005", "P", "", true, ""},
        {"005", "D", "G001", true, "C:\\SQL\\TRAV\\001\\"},
        {"005", "D", "G004", true, "C:\\SQL\\TRAV\\004\\"},
        {"005", "D", "H001", true, "C:\\SQL\\FIC\\001\\"},
        {"005", "D", "H004", true, "C:\\SQL\\FIC\\004\\"},
    };
    EXPECT_EQ(prp(), expected);
    // No lot table is looked for in SQL mode; the result cursors are closed.
    EXPECT_TRUE(boxes_->messages().empty());
    // In DBF mode these two aliases stay open after the linking; in SQL mode they must not.
    EXPECT_FALSE(xbase::workAreas().used("lparame"));
    EXPECT_FALSE(xbase::workAreas().used("jdossier"));

    // The server is read again, and the rows already present are recognised instead of being added
    // twice.
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    EXPECT_EQ(prp(), expected);
}

}  // namespace

namespace {

// With the program's own mirrors: what the user picked survives a table
// rebuilt from prp.ini.
TEST_F(Liaison, PickedFolderLastsThroughTheMirrors) {
    auto& h = liaisonHooks_;
    // Only the four mirror hooks are the real ones; dulvaren remains the fixture's counter.
    const zd::LiaisonHooks real = zd::defaultLiaisonHooks();
    h.ptrrd = real.ptrrd;
    h.prprd = real.prprd;
    h.ptrwr = real.ptrwr;
    h.prpwr = real.prpwr;
    // ptr itself is left empty: the type and its source reach the table through the ptrrd hook.
    file("C:\\ZELBOR\\ptr.ini", "V,Vente,001\r\n");
    emptyTable("C:\\AGENCE\\", "ebien");
    boxes_->answer(plat::ui::Ok).answerFile("C:\\AGENCE\\EBIEN.DBF");
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // The line has source, type, dossier, flag and folder. The two commas in a row are the empty
    // dossier, and O stands for an active row.
    EXPECT_NE(read("C:\\ZELBOR\\prp.ini").find("001,D,,O,C:\\AGENCE\\"), std::string::npos);

    // The table loses its rows; the next linking takes them from prp.ini.
    xbase::workAreas().closeAll();
    auto t = xbase::Table::open(host("C:\\ZELBOR\\DATA\\prp.dbf").string(), true);
    // Emptying the table while prp.ini keeps its lines leaves the mirror as the only place that
    // still knows the chosen folder.
    t->zap();
    t->close();
    size_t before = boxes_->shown().size();
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // No new box: the folder came back from prp.ini before the linking looked for the table.
    EXPECT_EQ(boxes_->shown().size(), before);
    EXPECT_EQ(prp()[0], (PrpLine{"001", "D", "", true, "C:\\AGENCE\\"}));
}

}  // namespace

namespace {

class Locator : public liaisontest::Machine {};

TEST_F(Locator, DefaultFolderWithIdentityAndOptions) {
    emptyTable("C:\\OVRIN5\\DATA\\", "EBIEN");
    // Only the name and the code are given. The telephone, absent from the file, must read as a
    // single blank.
    mem("C:\\OVRIN5\\DATA\\gwdoss.mem", {{"doss_nom", "Agence du Port"}, {"doss_code", "000077"}});
    // par_colman is left out and still expected to be true, which shows its value when the file is
    // silent.
    file("C:\\OVRIN5\\DATA\\eparam.mem", memfixture::memFile({{"PAR_PHOTO", 'L', "", 0, true},
                                                              {"PAR_RAPP", 'L', "", 0, false},
                                                              {"PAR_REVIS", 'N', "", 2.5}}));
    ASSERT_TRUE(zd::glienel());
    const zd::GlienelValues& v = zd::glienelValues();
    EXPECT_EQ(v.rep_data, "C:\\OVRIN5\\DATA\\");
    EXPECT_EQ(v.doss_nom, "Agence du Port");
    EXPECT_EQ(v.doss_code, "000077");
    EXPECT_EQ(v.doss_tel, " ");
    EXPECT_TRUE(v.par_photo);
    EXPECT_FALSE(v.par_rapp);
    EXPECT_TRUE(v.par_colman);
    EXPECT_DOUBLE_EQ(v.par_revis, 2.5);
    EXPECT_TRUE(boxes_->shown().empty());
    // povrin.ini is written only after a choice by the user, not when the default folder serves.
    EXPECT_FALSE(std::filesystem::exists(host("C:\\ZELBOR\\povrin.ini")));
}

TEST_F(Locator, PickedFolderRememberedInPovrinIni) {
    // With this mode the locator starts from C:\BRALUNE\ereph.mem instead of the C:\OVRIN5 folder
    // used by the other locator tests.
    zd::globals().gcmode = "001";
    // The folder named here holds no table, so the locator has to ask.
    mem("C:\\BRALUNE\\ereph.mem", {{"rep_data", "C:\\BRALUNE\\VIDE\\"}});
    emptyTable("C:\\Agence\\", "ebien");
    boxes_->answer(plat::ui::Ok).answerFile("C:\\Agence\\Ebien.dbf");
    ASSERT_TRUE(zd::glienel());
    EXPECT_EQ(zd::glienelValues().rep_data, "C:\\Agence\\");
    // The file holds just the folder, in the case the user chose, followed by CR LF.
    EXPECT_EQ(read("C:\\ZELBOR\\povrin.ini"), "C:\\Agence\\\r\n");
    EXPECT_EQ(boxes_->messages()[0].text, cp("Vous allez devoir préciser où se trouve EBIEN.DBF"));

    // Found again through povrin.ini, without a question.
    size_t shown = boxes_->shown().size();
    // ereph.mem still names the folder without a table, so this success can only come from the
    // remembered one.
    ASSERT_TRUE(zd::glienel());
    EXPECT_EQ(boxes_->shown().size(), shown);
    EXPECT_EQ(zd::glienelValues().rep_data, "C:\\Agence\\");
}

TEST_F(Locator, TableInTheDefaultFolderLeavesPovrinIniUnread) {
    emptyTable("C:\\OVRIN5\\DATA\\", "ebien");
    // A decoy: if this file were read first, rep_data would become C:\AILLEURS\, which holds no
    // table.
    file("C:\\ZELBOR\\povrin.ini", "C:\\AILLEURS\\\r\n");
    ASSERT_TRUE(zd::glienel());
    EXPECT_EQ(zd::glienelValues().rep_data, "C:\\OVRIN5\\DATA\\");
    // There is no gwdoss.mem in the folder, so the name takes its default.
    EXPECT_EQ(zd::glienelValues().doss_nom, "Cabinet Bralune");
    EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(Locator, QuestionAndStopBoxesOfTheApplication) {
    // The box title is checked below against this value.
    zd::globals().gcapp = "Zelbor Diffusion";
    boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::glienel());
    const auto m = boxes_->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].icon, plat::ui::Icon::Exclamation);
    EXPECT_EQ(m[0].title, "Zelbor Diffusion");
    EXPECT_EQ(m[1].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(bells(), 1);
}

TEST_F(Locator, AnotherFileEndsWithTheStopMessage) {
    emptyTable("C:\\Agence\\", "ebien");
    // Right folder and right stem, but another extension: the choice is refused.
    boxes_->answer(plat::ui::Ok).answerFile("C:\\Agence\\ebien.cdx").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::glienel());
    EXPECT_EQ(messageTexts().back(),
              cp("Impossible de continuer sans préciser ou se trouve EBIEN.DBF") + "\r" +
                  cp("Il s'agit de la table des biens d'Ovrin.") + "\r" +
                  cp("Elle est normalement située dans le répertoire DATA de l'application Ovrin"));
    EXPECT_EQ(bells(), 1);
    // A refused choice must not be remembered, or the next start would look in the wrong folder.
    EXPECT_FALSE(std::filesystem::exists(host("C:\\ZELBOR\\povrin.ini")));
}

}  // namespace

namespace {

TEST_F(Liaison, AgencyCodeLeavesTheCallersTablesAsTheyWere) {
    // Added out of key order on purpose: record 1 is the photo row of 002 and its data row comes
    // second, so the lookup has to tell the types apart.
    addPrp({"002", "P", "", true, "C:\\OVRIN5\\PHOTO\\"});
    addPrp({"002", "D", "", true, "C:\\OVRIN5\\DATA\\"});
    addPrp({"003", "D", "", true, "C:\\MAREL\\DATA\\"});
    mem("C:\\OVRIN5\\DATA\\gwdoss.mem", {{"doss_code", "000123"}});
    types({{"V", "002"}, {"L", "003"}});

    auto& w = xbase::workAreas();
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    // Each open also selects its area, so ptr, opened last, is the current one when gdosscod is
    // called.
    o.select = true;
    w.use(host("C:\\ZELBOR\\DATA\\prp.dbf").string(), o);
    xbase::setOrder("code", "prp");
    // Record 1 is not the row that any of the three lookups needs, so a moved pointer would show.
    w.cursor("prp").go(1);
    w.use(host("C:\\ZELBOR\\DATA\\ptr.dbf").string(), o);
    w.cursor("ptr").go(2);

    EXPECT_EQ(zd::gdosscod("002"), "000123");
    EXPECT_EQ(zd::gdosscod("003"), "000001");  // no gwdoss.mem there
    EXPECT_EQ(zd::gdosscod("001"), "000001");  // no data folder at all
    // The selected area, both record pointers and the active order must be as the caller left
    // them, though the lookups went through prp.
    EXPECT_EQ(w.alias(), "PTR");
    EXPECT_EQ(w.recno(), 2);
    EXPECT_EQ(w.recno("prp"), 1);
    EXPECT_EQ(xbase::orderName("prp"), "CODE");
}

}  // namespace

namespace {

TEST_F(Liaison, TableProbe) {
    emptyTable("C:\\GON\\TRAV\\", "jolot");
    // Mind the sense of the result: false means that the table was found and could be opened, true
    // that it could not.
    EXPECT_FALSE(zd::liaison::gfind("C:\\GON\\TRAV\\", "jolot"));
    EXPECT_FALSE(zd::liaison::gfind("C:\\GON\\TRAV", "JOLOT.DBF"));  // no final backslash
    EXPECT_TRUE(zd::liaison::gfind("C:\\GON\\TRAV\\", "hklot"));
    EXPECT_TRUE(zd::liaison::gfind("C:\\AUCUN\\", "jolot"));
    // The name is right but the content is not a table, so being present is not enough: the probe
    // has to open the file.
    file("C:\\GON\\FIC\\jolot.dbf", "pas une table");
    EXPECT_TRUE(zd::liaison::gfind("C:\\GON\\FIC\\", "jolot"));
    // Held exclusively by another program: cannot be opened shared.
    auto held = xbase::Table::open(host("C:\\GON\\TRAV\\jolot.dbf").string(), true);
    EXPECT_TRUE(zd::liaison::gfind("C:\\GON\\TRAV\\", "jolot"));
    held->close();
    // Once released, the same table passes again, so it was the exclusive hold that made the probe
    // fail.
    EXPECT_FALSE(zd::liaison::gfind("C:\\GON\\TRAV\\", "jolot"));
}

}  // namespace

namespace {

// 005 finds its program through the profile folder when c:\dorsemi3 has no
// ljapp.txt; the SQL mode is off and there is no dossier list.
TEST_F(LiaisonGestion, DorsemiProgramFromTheProfileFolder) {
    types({{"V", "005"}});
    file("C:\\PROFIL\\ljapp.txt", "C:\\PROGRAMMES\\DORSEMI\\\r\n");
    file("C:\\PROGRAMMES\\DORSEMI\\dorsemi3.exe");
    // lrep.mem beside the Fesric folder's LOCATION.
    mem("C:\\FESRIC\\LOCATION\\lrep.mem", {{"rp_trav", "C:\\D\\TRAV\\"}});
    // The table lies in the working folder itself, so GS is active here, unlike in the tests where
    // 005 has dossiers.
    emptyTable("C:\\D\\TRAV\\", "jolot");
    ASSERT_TRUE(zd::gliaison(liaisonHooks_));
    // Without a dossier list there are no G or H rows. Only rp_trav is given, so the photo row has
    // an empty folder.
    EXPECT_EQ(prp(), (std::vector<PrpLine>{{"005", "D", "GS", true, "C:\\D\\TRAV\\"},
                                           {"005", "P", "", true, ""},
                                           {"005", "L", "J", true, "C:\\PROGRAMMES\\DORSEMI\\"}}));
    EXPECT_TRUE(boxes_->messages().empty());
}

}  // namespace
