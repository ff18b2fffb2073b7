// Product profile folders from the registry and the rights launcher's
// globals for the products J, L and K, on profile files of a temporary tree.
#include "common/connectors/vekacces.h"

#include "common/data/regprofil.h"
#include "support.h"

namespace {

using plat::registry::registr2;
using zdtest::ConnecteursTest;

class Profils : public ConnecteursTest {
  protected:
    void profil(const std::string& produit, const std::string& dossier) {
        valeurRegistre(registr2::HKEY_CURRENT_USER, "Software\\Zelbor\\" + produit, "repprofile",
                       dossier);
    }
    void ini(const std::string& windows, const std::string& texte) {
        zdtest::ecrire(c(windows), "[SYSTEM]\r\n" + texte);
    }
};

TEST_F(Profils, RegprofilPerProductLetter) {
    profil("dorsemi", "C:\\Prof\\J\\");
    profil("quilvana", "C:\\Prof\\K\\");
    profil("gonvark", "C:\\Prof\\P\\");
    auto& g = zd::globals();
    struct Case {
        char lettre;
        std::string* global;
        const char* attendu;
    } cases[] = {{'J', &g.ggrepuser, "C:\\Prof\\J\\"},
                 {'K', &g.gsrepuser, "C:\\Prof\\K\\"},
                 {'P', &g.gprepuser, "C:\\Prof\\P\\"}};
    for (const auto& k : cases) {
        EXPECT_EQ(zd::regprofil(k.lettre), 0) << k.lettre;
        EXPECT_EQ(*k.global, k.attendu);
    }
    // Another letter records the bank-identifier tool's folder.
    g.grepribcode = "C:\\Rib\\";
    EXPECT_EQ(zd::regprofil('R'), 0);
    EXPECT_EQ(plat::registry::regRead("HKEY_CURRENT_USER\\Software\\Zelbor\\ribcode\\Repprofile"),
              "C:\\Rib\\");
}

TEST_F(Profils, RegprofilWithoutTheKeyCreatesNothing) {
    auto& g = zd::globals();
    g.ggrepuser.clear();
    EXPECT_NE(zd::regprofil('J'), 0);
    EXPECT_EQ(g.ggrepuser, "");
    EXPECT_FALSE(plat::registry::store().keyExists(plat::registry::Root::CurrentUser,
                                                   "Software\\Zelbor\\dorsemi"));
}

TEST_F(Profils, VekAccesGlobalsForJLAndK) {
    profil("dorsemi", "C:\\Prof\\J\\");
    ini("Prof\\J\\jprofile.ini",
        "gRepData=C:\\Dorsemi\\Data\\\r\ngcDossier= 012 \r\ngRepPrg=C:\\Dorsemi\\Prg\\\r\n"
        "gRepEtat=C:\\Dorsemi\\Etats\\\r\ngRepImage=C:\\Dorsemi\\Img\\\r\n"
        "gRepFesric=C:\\Fesric\\\r\ngRepAcces=C:\\Acces\\\r\n");
    profil("quilvana", "C:\\Prof\\K\\");
    ini("Prof\\K\\kprofile.ini",
        "gRepDossier=C:\\Quil\\Data\\001\\\r\ngcDossier=001\r\ngRepPrg=C:\\Quil\\Prg\\\r\n"
        "gRepEtat=C:\\Quil\\Etats\\\r\ngRepImage=C:\\Quil\\Img\\\r\ngRepAcces=C:\\QAcces\\\r\n");
    auto& g = zd::globals();
    g.grepdossier = "C:\\Fesric\\D7\\";
    g.gcgestprop = "P";
    g.ggestioncopro = true;

    struct Attendu {
        const char* lettre;
        const char* gvekdossier;
        const char* gvekdata;
        const char* gvekcommun;
        const char* gvekprgg;
        const char* gvekprgs;
        const char* gveketat;
        const char* gvekacces;
        const char* ggrepuser;
        const char* gsrepuser;
        const char* gcgestvek;
    } cases[] = {
        {"J", "012\\", "C:\\Dorsemi\\Data\\012\\", "C:\\Dorsemi\\Data\\commun\\",
         "C:\\Dorsemi\\Prg\\", "C:\\Quil\\Prg\\", "C:\\Dorsemi\\Etats\\", "C:\\Acces\\",
         "C:\\Prof\\J\\", "", "P"},
        // L: the hosting product's dossier folder replaces the data folder.
        {"L", "012\\", "C:\\Fesric\\D7\\", "C:\\Dorsemi\\Data\\commun\\", "C:\\Dorsemi\\Prg\\",
         "C:\\Quil\\Prg\\", "C:\\Dorsemi\\Etats\\", "C:\\Acces\\", "C:\\Prof\\J\\", "", "P"},
        {"K", "001\\", "C:\\Quil\\Data\\001\\", "C:\\Quil\\Data\\commun\\", "C:\\Dorsemi\\Prg\\",
         "C:\\Quil\\Prg\\", "C:\\Quil\\Etats\\", "C:\\QAcces\\", "", "C:\\Prof\\K\\", "O"},
    };
    for (const auto& k : cases) {
        zd::vek_acces(k.lettre, "DUPONT", "vekacces");
        EXPECT_EQ(g.glogiciel, k.lettre);
        EXPECT_EQ(g.gvekdossier, k.gvekdossier) << k.lettre;
        EXPECT_EQ(g.gvekdata, k.gvekdata) << k.lettre;
        EXPECT_EQ(g.gvekdoc, k.gvekdata) << k.lettre;
        EXPECT_EQ(g.gvekcommun, k.gvekcommun) << k.lettre;
        EXPECT_EQ(g.gvekprgg, k.gvekprgg) << k.lettre;
        EXPECT_EQ(g.gvekprgs, k.gvekprgs) << k.lettre;
        EXPECT_EQ(g.gveketat, k.gveketat) << k.lettre;
        EXPECT_EQ(g.gvekacces, k.gvekacces) << k.lettre;
        EXPECT_EQ(g.ggrepuser, k.ggrepuser) << k.lettre;
        EXPECT_EQ(g.gsrepuser, k.gsrepuser) << k.lettre;
        EXPECT_EQ(g.gcgestvek, k.gcgestvek) << k.lettre;
    }
    EXPECT_EQ(g.nomappli, "Quilvana");
    ASSERT_EQ(forms->ouverts.size(), 3u);
    EXPECT_EQ(forms->ouverts[2].nom, "VekAcces");
    EXPECT_EQ(forms->ouverts[2].arguments[0].str(), "K");
    EXPECT_EQ(forms->ouverts[2].arguments[1].str(), "DUPONT");
}

TEST_F(Profils, QuilvanaWithoutProfileStillOpensTheForm) {
    zd::dossierQuilvanaParDefaut() = "C:\\Absent\\";
    auto& g = zd::globals();
    g.gvekdossier = "ANCIEN\\";
    g.gvekdata = "C:\\Avant\\";
    zd::vek_acces("K", "DUPONT", "vekadmin");
    EXPECT_EQ(g.gvekdossier, "");
    EXPECT_EQ(g.gvekdata, "C:\\Avant\\");  // not set
    EXPECT_EQ(forms->noms(), (std::vector<std::string>{"vekadmin"}));
    // A form code in another case opens nothing.
    zd::vek_acces("K", "DUPONT", "VEKADMIN");
    zd::vek_acces("K", "DUPONT", "VekAcces");
    EXPECT_EQ(forms->ouverts.size(), 1u);
    zd::dossierQuilvanaParDefaut() = "C:\\ZELBOR\\QUILVANA\\";
}

}  // namespace
