#include "shell/sources/liaison.h"

#include <gtest/gtest.h>

#include "platform/registry/registr2.h"
#include "platform/text/cp1252.h"
#include "shell/sources/liaison_fixture.h"

namespace {

using liaisontest::PrpLine;
using plat::text::cp;
using xbase::Type;
using xbase::Value;

class Liaison : public liaisontest::Machine {};

TEST_F(Liaison, AgencySourcesFromTheirSettingsFiles) {
    // Two types share 001, one names no source, 008 is no package.
    types({{"V", "001"}, {"L", "002"}, {"S", "001"}, {"A", ""}, {"X", "008"}});
    mem("C:\\BRALUNE\\EREPH.MEM", {{"rep_data", "DATA\\"}, {"rep_phot", "C:\\BRALUNE\\PHOTOS2\\"}});
    mem("C:\\OVRIN5\\EREPH.MEM", {{"REP_DATA", "C:\\OVRIN5\\Agence\\"}});
    emptyTable("C:\\BRALUNE\\DATA\\", "ebien");
    emptyTable("C:\\OVRIN5\\Agence\\", "EBIEN");
    mem("C:\\BRALUNE\\DATA\\gwdoss.mem", {{"DOSS_CODE", "000042"}});

    ASSERT_TRUE(zd::gliaison());
    EXPECT_EQ(zd::gasources(), (std::vector<std::string>{"001", "002", "008"}));
    EXPECT_EQ(zd::gnnbsources(), 3);
    const std::vector<PrpLine> expected = {
        {"001", "D", "", true, "C:\\BRALUNE\\DATA\\"},
        {"001", "P", "", true, "C:\\BRALUNE\\PHOTOS2\\"},
        {"002", "D", "", true, "C:\\OVRIN5\\Agence\\"},
        {"002", "P", "", true, "C:\\OVRIN5\\PHOTO\\"},
    };
    EXPECT_EQ(prp(), expected);
    EXPECT_TRUE(boxes_->messages().empty());
    EXPECT_EQ(registrations_, 0);

    EXPECT_EQ(zd::gdosscod("001"), "000042");
    EXPECT_EQ(zd::gdosscod("002"), "000001");

    // The settings now name other folders: existing rows keep theirs.
    mem("C:\\BRALUNE\\EREPH.MEM", {{"rep_data", "C:\\AILLEURS\\"}});
    ASSERT_TRUE(zd::gliaison());
    EXPECT_EQ(prp(), expected);
}

TEST_F(Liaison, MirrorsReadFirstAndWrittenOnlyAfterSuccess) {
    std::vector<std::string> calls;
    auto& h = zd::liaisonHooks();
    h.ptrrd = [&] { calls.push_back("ptrrd"); };
    h.prprd = [&] { calls.push_back("prprd"); };
    h.ptrwr = [&] { calls.push_back("ptrwr"); };
    h.prpwr = [&] { calls.push_back("prpwr"); };
    types({{"V", "001"}});
    emptyTable("C:\\BRALUNE\\DATA\\", "ebien");
    ASSERT_TRUE(zd::gliaison());
    EXPECT_EQ(calls, (std::vector<std::string>{"ptrrd", "prprd", "ptrwr", "prpwr"}));

    calls.clear();
    std::filesystem::remove(host("C:\\BRALUNE\\DATA\\ebien.dbf"));
    boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison());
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
    boxes_->answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison());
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
    EXPECT_EQ(boxes_->shown()[1].extension, "dbf");
    EXPECT_EQ(bells(), 1);

    boxes_->answer(plat::ui::Ok).answerFile(chosen);
    ASSERT_TRUE(zd::gliaison());
    // Stored in the case the user chose it.
    auto rows = prp();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (PrpLine{"003", "D", "", true, cp("C:\\Autre Dossier\\Données\\")}));

    // Next time the chosen folder is found: no question.
    size_t before = boxes_->shown().size();
    ASSERT_TRUE(zd::gliaison());
    EXPECT_EQ(boxes_->shown().size(), before);
}

TEST_F(Liaison, CancelledRequestForBraluneStopsWithItsMessage) {
    types({{"V", "001"}});
    boxes_->answer(plat::ui::Ok).answerFile("").answer(plat::ui::Ok);
    EXPECT_FALSE(zd::gliaison());
    ASSERT_EQ(boxes_->messages().size(), 2u);
    EXPECT_EQ(boxes_->messages()[1].text,
              cp("Impossible de continuer sans préciser où se trouve EBIEN.DBF") + "\r" +
                  cp("Il s'agit de la table des biens de Bralune.") + "\r" +
                  cp("Elle est normalement située dans le répertoire DATA de l'application "
                     "Bralune"));
    // The rows written before the stop stay.
    EXPECT_EQ(prp().size(), 2u);
}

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
        bool via = !c.viaLocation;
        EXPECT_EQ(zd::liaison::fesricCut(c.fesric, &via), c.expected) << c.fesric;
        EXPECT_EQ(via, c.viaLocation) << c.fesric;
    }
    EXPECT_EQ(zd::liaison::fesricCut("C:\\AUTRE\\DATA\\").size(), 7u);
    EXPECT_EQ(zd::liaison::gonvarkProgramFolder("C:\\GONVARK\\PRG\\PROFIL\\"),
              "C:\\GONVARK\\PRG\\");
    EXPECT_EQ(zd::liaison::gonvarkProgramFolder("C:\\GONVARK\\prg\\PROFIL\\"), "C:\\");
}

}  // namespace
