// The "Fenêtre" menu and module launching against a stand-in host that
// records what is asked of its menus and windows.
#include "common/data/menus.h"

#include <fstream>

#include "common/data/progression.h"
#include "fixtures.h"

namespace {

class Hote : public zd::MenusHote {
  public:
    std::vector<std::string> faits;
    int secondaires = 2;
    int barre = 2;
    std::vector<Fenetre> ouvertes;
    void libererPadDynmenu() override { faits.push_back("liberer dynmenu"); }
    int fenetresSecondaires() override { return secondaires; }
    int barreChoisie() override { return barre; }
    void cocherBarre(int n) override { faits.push_back("cocher " + std::to_string(n)); }
    void montrerDevant(const std::string& o) override { faits.push_back("montrer " + o); }
    void desactiverBouton(const std::string& n) override { faits.push_back("desactiver " + n); }
    void ouvrirFormulaire(const std::string& c, bool d, double m) override {
        faits.push_back("ouvrir " + c + (d ? " vrai " : " faux ") + std::to_string(int(m)));
    }
    std::vector<Fenetre> fenetres() override { return ouvertes; }
    void menuParDefaut() override { faits.push_back("menu par defaut"); }
    void finBoucle() override { faits.push_back("fin"); }
};

class Menus : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        zd::setMenusHote(hote);
        zd::ta_menu() = {{1, "Lots", "frmlots"}, {2, "Immeubles", "frmimm"}};
        zd::setPointeurSouris([this](zd::Pointeur p) { pointeurs.push_back(p); });
        zd::globals().grepscx = "C:\\QUILVANA\\SCX\\";
    }
    void TearDown() override {
        zd::setMenusHote(nullptr);
        zd::setPointeurSouris(nullptr);
        zd::ta_menu().clear();
        MessagesTest::TearDown();
    }
    std::shared_ptr<Hote> hote = std::make_shared<Hote>();
    std::vector<zd::Pointeur> pointeurs;
};

TEST_F(Menus, TakeactionBringsTheChosenWindowToTheFront) {
    zd::takeaction("Immeubles");
    EXPECT_EQ(hote->faits, (std::vector<std::string>{"cocher 2", "montrer frmimm"}));
    hote->faits.clear();
    hote->secondaires = 1;  // only one module window: nothing to bring forward
    zd::takeaction("Lots");
    EXPECT_TRUE(hote->faits.empty());
    zd::takeaction("Supprimer ce menu");
    EXPECT_EQ(hote->faits, std::vector<std::string>{"liberer dynmenu"});
}

TEST_F(Menus, LaunchingHandsTheFlagAndMenuNumber) {
    const std::pair<const char*, bool> cas[] = {{"O", true}, {"", true}, {"n", true}, {"N", false}};
    for (const auto& [valeur, drapeau] : cas) {
        hote->faits.clear();
        zd::lancekw("kmodlot", valeur, "12");
        EXPECT_EQ(hote->faits, (std::vector<std::string>{
                                   "desactiver command12",
                                   std::string("ouvrir C:\\QUILVANA\\SCX\\kmodlot") +
                                       (drapeau ? " vrai " : " faux ") + "12"}))
            << valeur;
    }
    pointeurs.clear();
    zd::lancemod("kmodimm", "O", "3");
    EXPECT_EQ(pointeurs.size(), 2u);
    // The host's menu goes off while a module opens.
    struct Compteur : zd::ApplicationHote::Menu {
        int on = 0, off = 0;
        void activew_actived() override { ++on; }
        void activew_deactived() override { ++off; }
    };
    struct HoteMenu : zdtest::HoteFactice {
        Compteur m;
        Menu& omenu() override { return m; }
    };
    auto hm = std::make_shared<HoteMenu>();
    zd::globals().goappli = hm;
    zd::lancekw("kmodlot", "O", "1");
    EXPECT_EQ(hm->m.off, 1);
    zd::rmajbarremenu();
    EXPECT_EQ(hm->m.on, 1);
    hm->setPropn_exist_module(2);
    zd::rmajbarremenu();
    EXPECT_EQ(hm->m.on, 1);
}

TEST_F(Menus, ExistfichFindsTheRecordWindowByNameClassAndNumber) {
    hote->ouvertes = {{"quilvana", "form", std::nullopt},
                      {"FrmLot", "vcxfrmsecond", 5.0},
                      {"frmlot", "Vcxfrmfiche", 4.0},
                      {"frmlot", "vcxfrmfiche", 5.0}};
    EXPECT_EQ(zd::existfich("FRMLOT", 5), 4);
    EXPECT_EQ(zd::existfich("frmlot", 4), 3);
    EXPECT_EQ(zd::existfich("frmlot", 6), 0);
    EXPECT_EQ(zd::existfich("quilvana", 0), 0);
}

TEST_F(Menus, DevelopmentModeAndTheEndOfTheLoop) {
    zd::globals().grepprg = std::filesystem::current_path().string() + "/";
    EXPECT_FALSE(zd::modedev());
    std::ofstream("dev.opt") << "";
    EXPECT_TRUE(zd::modedev());
    zd::fermeture_appli();
    EXPECT_EQ(hote->faits, (std::vector<std::string>{"menu par defaut", "fin"}));
    EXPECT_EQ(pointeurs, std::vector<zd::Pointeur>{zd::Pointeur::Sablier});
}

}  // namespace
