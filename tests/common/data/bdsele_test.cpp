// Table opening procedures over real tables written by the engine.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/data/bdsele.h"
#include "fixtures.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

using xbase::Value;

class Bdsele : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        xbase::workAreas().closeAll();
        folder = std::filesystem::current_path().string() + "/";
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        MessagesTest::TearDown();
    }

    // A table of codes "C" (descending in physical order) with n rows.
    void table(const std::string& name, int n = 4, uint8_t codePage = 0x03) {
        xbase::CreateOptions o;
        o.codePage = codePage;
        xbase::Table::create(folder + name + ".dbf", {{"CODE", xbase::Type::Character, 4}}, o);
        auto t = xbase::Table::open(folder + name + ".dbf", false);
        for (int i = n; i >= 1; --i) t->appendRecord({Value::text("C" + std::to_string(i))});
    }
    void tag(const std::string& name) {
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.select = true;
        xbase::workAreas().use(folder + name, o);
        xbase::indexOn({"CODE", "CODE", "", false, false});
        xbase::workAreas().close();
    }
    static uint8_t headerByte(const std::string& file, int offset) {
        std::ifstream in(file, std::ios::binary);
        in.seekg(offset);
        return uint8_t(in.get());
    }

    std::string folder;
};

TEST_F(Bdsele, OpensInANewAreaAndSetsTheOrder) {
    table("prp");
    tag("prp");
    table("ptr");
    auto& w = xbase::workAreas();
    zd::bdsele("ptr", "", folder);
    const int ptrArea = w.selected();
    zd::bdsele("prp", "code", folder);
    EXPECT_NE(w.selected(), ptrArea);
    EXPECT_EQ(w.alias(), "PRP");
    EXPECT_TRUE(w.used("ptr"));
    EXPECT_EQ(xbase::orderName(), "CODE");
}

TEST_F(Bdsele, OpenTableWithoutClauseIsOnlySelectedAndKeepsItsRecord) {
    table("prp");
    tag("prp");
    auto& w = xbase::workAreas();
    zd::bdsele("prp", "", folder);
    w.cursor().go(3);
    const int area = w.selected();
    w.select(0);
    zd::bdsele("PRP", "code", folder);
    EXPECT_EQ(w.selected(), area);
    EXPECT_EQ(w.cursor().recno(), 3);
    EXPECT_EQ(xbase::orderName(), "CODE");
}

TEST_F(Bdsele, ClauseReopensInTheSameAreaOnTheFirstPhysicalRecord) {
    table("prp");
    tag("prp");
    auto& w = xbase::workAreas();
    zd::bdsele("prp", "code", folder);
    w.cursor().go(3);
    const int area = w.selected();
    zd::bdsele("prp", "", folder, "EXCL");
    EXPECT_EQ(w.selected(), area);
    EXPECT_TRUE(w.table()->exclusive());
    EXPECT_EQ(w.cursor().recno(), 1);
    EXPECT_EQ(xbase::orderName(), "");
    // Another program cannot open it meanwhile.
    try {
        xbase::Table::open(folder + "prp.dbf", false);
        FAIL() << "exclusive open not held";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kFileInUse);
    }
}

TEST_F(Bdsele, FailuresReachTheCallerAndSetNoOrder) {
    table("prp");
    struct Case {
        const char* alias;
        const char* clause;
        int number;
    } cases[] = {
        {"absent", "", xbase::kFileNotFound},
        {"prp", "EXCL DELETE", xbase::kInvalidArgument},  // clauses are never guessed at
    };
    for (const Case& c : cases) {
        try {
            zd::bdsele(c.alias, "code", folder, c.clause);
            ADD_FAILURE() << c.alias;
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.alias;
        }
    }
    // Held exclusively elsewhere: 1705, which testexcl turns into its flag.
    auto holder = xbase::Table::open(folder + "prp.dbf", true);
    zd::drapeauxOuverture() = {};
    try {
        zd::bdsele("prp", "", folder);
        ADD_FAILURE();
    } catch (const xbase::Error& e) {
        zd::testexcl(e.number());
    }
    EXPECT_TRUE(zd::drapeauxOuverture().ll_use_exclu);
}

TEST_F(Bdsele, ErrorHooksSetTheirFlags) {
    zd::drapeauxOuverture() = {};
    zd::testexcl(xbase::kFileNotFound);
    EXPECT_FALSE(zd::drapeauxOuverture().ll_use_exclu);
    zd::testexcl(xbase::kFileInUse);
    EXPECT_TRUE(zd::drapeauxOuverture().ll_use_exclu);
    EXPECT_FALSE(zd::drapeauxOuverture().erreur_fichier);
    zd::testuse();
    EXPECT_TRUE(zd::drapeauxOuverture().erreur_fichier);
}

TEST_F(Bdsele, BdouvrirKnowsNamesInAnyCaseAndMarksCodePage437) {
    zd::globals().grepquilvana = folder;
    table("hklot", 2, 0x03);  // recorded as Windows 1252
    zd::bdouvrir("HKLOT");
    auto& w = xbase::workAreas();
    const int area = w.selected();
    EXPECT_EQ(w.alias(), "HKLOT");
    EXPECT_EQ(w.table()->codePage(), zd::kMarqueCp437);
    EXPECT_EQ(headerByte(folder + "hklot.dbf", 29), zd::kMarqueCp437);
    EXPECT_EQ(w.reccount(), 2);
    w.select(0);
    zd::bdouvrir("hklot");
    EXPECT_EQ(w.selected(), area);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(Bdsele, BdouvrirOfAnUnknownNameSaysSoAndOpensNothing) {
    boxes->answer(plat::ui::Ok);
    zd::bdouvrir("clients");
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text,
              "Il manque le fichier clients dans la fonction BdOuvrir()");
    EXPECT_EQ(boxes->messages()[0].title, "");
    EXPECT_FALSE(xbase::workAreas().used());
}

TEST_F(Bdsele, RememberedRecordAtEndOfFileComesBackAsTheLastRecord) {
    table("prp", 4);
    zd::bdsele("prp", "", folder);
    auto& c = xbase::workAreas().cursor();
    c.go(2);
    EXPECT_EQ(zd::sauve_num_enreg("prp"), 2);
    c.goBottom();
    c.skip();
    ASSERT_TRUE(c.eof());
    const int64_t saved = zd::sauve_num_enreg("prp");
    EXPECT_EQ(saved, 0);
    zd::recup_num_enreg("prp", saved);
    EXPECT_FALSE(c.eof());
    EXPECT_EQ(c.recno(), 4);
    zd::recup_num_enreg("prp", 2);
    EXPECT_EQ(c.get("CODE").str(), "C3  ");
}

// Host whose settings object keeps what is read and written.
class HoteIni : public zdtest::HoteFactice {
  public:
    class Ini : public GestionIni {
      public:
        std::map<std::string, std::string> valeurs;
        std::vector<std::string> ecrits;
        std::string getini(const std::string&, const std::string& cle,
                           const std::string&) override {
            auto it = valeurs.find(cle);
            return it == valeurs.end() ? std::string() : it->second;
        }
        void writeini(const std::string&, const std::string& cle, const std::string& valeur,
                      const std::string&) override {
            ecrits.push_back(cle + "=" + valeur);
            valeurs[cle] = valeur;
        }
    };
    class Menu : public MenuFactice {
      public:
        int reactive = 0;
        void activew_actived() override { ++reactive; }
    };
    GestionIni& pogestionini() override { return ini; }
    zd::ApplicationHote::Menu& omenu() override { return menu; }
    Ini ini;
    Menu menu;
};

TEST_F(Bdsele, StartUpOpeningWarnsOnceAboutATableHeldElsewhereAndWritesDefaults) {
    auto hote = std::make_shared<HoteIni>();
    zd::globals().goappli = hote;
    zd::globals().grepquilvana = folder;
    zd::globals().grepprg = folder;
    textes->textes["A005"] = "Un autre poste travaille.";
    table("hkencsai", 3);
    {
        auto t = xbase::Table::open(folder + "hkencsai.dbf", false);
        t->go(1);
        t->remove();
    }
    table("hkimm");
    table("hklot");
    auto holder = xbase::Table::open(folder + "hkimm.dbf", true);
    hote->ini.valeurs["gTVA"] = "0";
    hote->ini.valeurs["gsepareod"] = "Divers";
    boxes->answer(plat::ui::Ok);

    zd::ouverture_fichiers();

    // Packed while nobody used it.
    EXPECT_EQ(xbase::Table::open(folder + "hkencsai.dbf", false)->recordCount(), 2);
    EXPECT_TRUE(xbase::workAreas().used("hklot"));
    EXPECT_TRUE(xbase::workAreas().used("hkencsai"));
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].title, "Avertissement");
    EXPECT_NE(boxes->messages()[0].text.find("Un autre poste travaille."), std::string::npos);
    EXPECT_EQ(hote->menu.reactive, 1);
    EXPECT_FALSE(zd::drapeauxOuverture().ll_use_exclu);
    EXPECT_EQ(hote->ini.valeurs["gTVA"], "19.60");
    EXPECT_EQ(hote->ini.valeurs["gTVA2"], "5.50");
    EXPECT_EQ(hote->ini.valeurs["gTVA3"], "20.60");
    EXPECT_EQ(hote->ini.valeurs["gsepareod"], "Divers");
    EXPECT_EQ(hote->ini.valeurs["gcommungod"], "Op\xe9rations diverses");
    EXPECT_EQ(hote->ini.valeurs["gsepareencaiss"], "Remise Ch\xe8ques");
}

TEST_F(Bdsele, StartUpOpeningKeepsASetVatRateAndStaysQuietWhenNothingIsHeld) {
    auto hote = std::make_shared<HoteIni>();
    zd::globals().goappli = hote;
    zd::globals().grepquilvana = folder;
    hote->ini.valeurs["gTVA"] = "5.5";
    zd::ouverture_fichiers();  // every table missing: skipped silently
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(hote->ini.valeurs["gTVA"], "5.5");
    EXPECT_EQ(hote->ini.valeurs.count("gTVA2"), 0u);
    EXPECT_EQ(hote->ini.valeurs["gsoldeencaiss"], "O");
}

}  // namespace
