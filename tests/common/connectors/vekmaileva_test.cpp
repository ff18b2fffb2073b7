// The mailing launcher: the product's folders from its profile file, the
// window of each launch kind (fake windows), the objects that live while
// it is open, and the standalone mode with its work tables, dossier code
// and archive folder on a temporary dossier.
#include "common/connectors/vekmaileva.h"

#include "common/connectors/telvio.h"

#include <sys/stat.h>

#include "platform/text/case.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "support.h"

namespace {

using plat::registry::registr2;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;
using zdtest::ConnecteursTest;
namespace fs = std::filesystem;

class Launcher : public ConnecteursTest {
  protected:
    void SetUp() override {
        ConnecteursTest::SetUp();
        forms->pendant = [this](const zdtest::FormulairesFactices::Ouvert&) {
            ouvertAvecObjets.push_back(zd::gomaileva() != nullptr && zd::goTelvio() != nullptr);
            if (zd::goTelvio()) urlTelvio = zd::goTelvio()->pURL;
        };
    }
    void TearDown() override {
        zd::effacerTablesTravail();
        ConnecteursTest::TearDown();
    }
    void profil(const std::string& produit, const std::string& dossier) {
        valeurRegistre(registr2::HKEY_CURRENT_USER, "Software\\Zelbor\\" + produit, "repprofile",
                       dossier);
    }
    void profilJ(const std::string& extra = {}) {
        profil("dorsemi", "C:\\Prof\\J\\");
        zdtest::ecrire(c("Prof\\J\\jprofile.ini"),
                       "[SYSTEM]\r\ngRepData= C:\\Dorsemi\\Data\\ \r\ngcDossier=012\r\n"
                       "gRepPrg=C:\\Dorsemi\\Prg\\\r\ngRepEtat=C:\\Dorsemi\\Etats\\\r\n"
                       "gRepImage=C:\\Dorsemi\\Img\\\r\n" +
                           extra);
    }
    void dossierTables(const std::string& dossier) {
        fs::create_directories(c(dossier));
        const std::string d = "C:\\" + dossier + "\\";
        xbase::Table::create(d + "kmaileva.dbf", {{"QP_IMM", Type::Character, 6, 0},
                                                  {"QP_COP", Type::Character, 6, 0},
                                                  {"QP_INDIV", Type::Character, 6, 0},
                                                  {"QP_NOM", Type::Character, 60, 0},
                                                  {"QP_DATENV", Type::Date, 8, 0},
                                                  {"AT_NOCMDE", Type::Numeric, 15, 0}});
        xbase::Table::create(d + "kCmdTelvio.dbf", {{"AT_NOCMDE", Type::Numeric, 15, 0},
                                                    {"AT_IDCMDE", Type::Numeric, 15, 0},
                                                    {"AT_ETAT", Type::Character, 1, 0}});
        xbase::Table::create(d + "kCptTelvio.dbf", {{"NOM", Type::Character, 100, 0},
                                                    {"TOKEN", Type::Character, 100, 0},
                                                    {"TOKENS", Type::Character, 100, 0}});
        xbase::Table::create(d + "kIDTelvio.dbf", {{"ID", Type::Numeric, 10, 0}});
        xbase::Table::create(d + "hkimm.dbf", {{"IM_NOM", Type::Character, 30, 0}});
    }
    std::vector<bool> ouvertAvecObjets;
    std::string urlTelvio;
};

TEST_F(Launcher, FoldersOfTheProductAndTheWindowOfEachKind) {
    profilJ();
    zdtest::ecrire(c("Dorsemi\\Data\\012\\Telvio.ini"),
                   "[PARAM]\r\nURL=https://telvio.example/\r\n");
    auto& g = zd::globals();
    g.gcmaileva = "O";
    g.gcTelvioPlus = "O";
    g.gmailevadocaenvoyer = Value::text("docs");
    g.gmailevacopro = Value::text("IMM1");
    struct Case {
        const char* produit;
        const char* genre;
        std::vector<std::string> fenetres;
    } cases[] = {
        {"J", "PARAM", {"MailevaParam", "TelvioParam"}},
        {"l", "IMPR", {"MailevaEnvoi"}},  // L is taken as J
        {"Jx", "HISTO", {"MailevaHisto"}},
    };
    for (const auto& k : cases) {
        forms->ouverts.clear();
        zd::vek_maileva(Value::text(k.produit), k.genre, Value::text("frmappel"));
        EXPECT_EQ(forms->noms(), k.fenetres) << k.produit;
        EXPECT_EQ(g.glogiciel, "J");
        EXPECT_EQ(g.ggrepuser, "C:\\Prof\\J\\");
        EXPECT_EQ(g.gvekdata, "C:\\Dorsemi\\Data\\");
        EXPECT_EQ(g.gvekdossier, "C:\\Dorsemi\\Data\\012\\");
        EXPECT_EQ(g.gvekcommun, "C:\\Dorsemi\\Data\\Commun\\");
        EXPECT_EQ(g.gvekprg, "C:\\Dorsemi\\Prg\\");
        EXPECT_EQ(g.gveketat, "C:\\Dorsemi\\Etats\\");
        EXPECT_EQ(g.gvekdoc, g.gvekdata);
        EXPECT_EQ(g.gvekutil, "C:\\Prof\\J\\");
    }
    // The sending window gets the documents, the co-ownership and its caller.
    forms->ouverts.clear();
    zd::vek_maileva(Value::text("J"), "IMPR", Value::text("frmappel"));
    ASSERT_EQ(forms->ouverts.size(), 1u);
    EXPECT_EQ(forms->ouverts[0].arguments[0].str(), "docs");
    EXPECT_EQ(forms->ouverts[0].arguments[1].str(), "IMM1");
    EXPECT_EQ(forms->ouverts[0].arguments[2].str(), "frmappel");
    // Only one service offered: only its settings window.
    g.gcmaileva = "N";
    forms->ouverts.clear();
    zd::vek_maileva(Value::text("J"), "PARAM", Value::number(3));  // a parent that is no text
    EXPECT_EQ(forms->noms(), (std::vector<std::string>{"TelvioParam"}));
    // Another kind: a message, no window.
    forms->ouverts.clear();
    boxes->answer(1);
    zd::vek_maileva(Value::text("J"), "AUTRE", Value::text("x"));
    EXPECT_TRUE(forms->ouverts.empty());
    EXPECT_EQ(boxes->messages().back().text, "autre formulaire");
    // The constants and the client live while a window is open, not after.
    for (bool b : ouvertAvecObjets) EXPECT_TRUE(b);
    EXPECT_EQ(zd::gomaileva(), nullptr);
    EXPECT_EQ(zd::goTelvio(), nullptr);
    // The client read the dossier's Telvio settings.
    EXPECT_EQ(urlTelvio, "https://telvio.example/");
}

TEST_F(Launcher, WithoutProfileFileNoWindowOpens) {
    zd::profilQuilvanaParDefaut() = "C:\\Absent\\Kprofile.ini";
    struct Case {
        const char* produit;
    } cases[] = {{"K"}, {"J"}, {"G"}};
    for (const auto& k : cases) {
        zd::vek_maileva(Value::text(k.produit), "HISTO", Value::text("x"));
        EXPECT_TRUE(forms->ouverts.empty()) << k.produit;
    }
    EXPECT_EQ(zd::goTelvio(), nullptr);
    // Quilvana through its default profile file, which names the user folder.
    zdtest::ecrire(c("Absent\\Kprofile.ini"),
                   "[SYSTEM]\r\ngRepUser=C:\\Prof\\K\\\r\ngRepDossier=C:\\Quil\\012\\\r\n"
                   "grepquilvana=C:\\Quil\\\r\n");
    zd::vek_maileva(Value::text("K"), "HISTO", Value::text("x"));
    EXPECT_EQ(forms->noms(), (std::vector<std::string>{"MailevaHisto"}));
    EXPECT_EQ(zd::globals().gsrepuser, "C:\\Prof\\K\\");
    EXPECT_EQ(zd::globals().gvekdossier, "C:\\Quil\\012\\");
    EXPECT_EQ(zd::globals().gvekdata, "C:\\Quil\\");
    zd::profilQuilvanaParDefaut() = "C:\\ZELBOR\\QUILVANA\\Kprofile.ini";
}

TEST_F(Launcher, StandaloneModeOfDorsemi) {
    profilJ("grepged=\r\n");
    dossierTables("Dorsemi\\Data\\012");
    zdtest::ecrire(c("Dorsemi\\Data\\012\\dorsemi.ini"), "[PDF]\r\ngPDF_IncludeFont=2\r\n");
    zdtest::ecrire(c("Prof\\J\\juser.ini"),
                   "[INTERFACE]\r\nIntFondVi=255\r\nIntFondEcran=65280\r\n");
    fs::create_directories(c("Tmp"));
    auto& g = zd::globals();
    g.gsys2023 = "C:\\Tmp";
    g.gdossierdeged = "C:\\Archives\\GED\\";
    zd::vek_maileva(Value::text("J"), "HISTO", Value::text("aucun"));
    EXPECT_EQ(g.gcsql, "N");
    EXPECT_EQ(g.gcfolio, "G");
    EXPECT_EQ(g.gcdossier, "012");
    EXPECT_EQ(g.gcarchive, "O");
    EXPECT_EQ(g.grepprofile, "C:\\Prof\\J\\");
    // A blank archive key takes the default folder, written back and made.
    EXPECT_EQ(g.grepged, "C:\\Archives\\GED\\");
    EXPECT_NE(zdtest::lire(c("Prof\\J\\jprofile.ini")).find("grepged=C:\\Archives\\GED\\"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(c("Archives\\GED")));
    EXPECT_EQ(g.gpdf_includefont, 2);
    // Colours from the user settings; a missing key gives one blank.
    EXPECT_EQ(g.gintfondvi, "255");
    EXPECT_EQ(g.gintfondecran, "65280");
    EXPECT_EQ(g.ginttextevi, " ");
    EXPECT_EQ(g.gstypechamp, "1");
    EXPECT_EQ(g.grepuser, "C:\\Prof\\J\\");

    // The three work tables, empty, open shared, with their added fields
    // and tags.
    auto& w = xbase::workAreas();
    for (const char* t : {"FicDestMaileva", "FicCmdeTelvio", "FicCptTelvio"}) {
        ASSERT_TRUE(w.used(t)) << t;
        EXPECT_EQ(w.reccount(t), 0) << t;
    }
    xbase::Cursor& dest = w.cursor("FicDestMaileva");
    for (const char* f : {"AT_RECNO", "AT_DOSSIER", "IV_DOSSIER"})
        EXPECT_GE(dest.fieldIndex(f), 0) << f;
    std::vector<std::string> tags;
    for (int i = 1; i <= xbase::tagCount("FicDestMaileva"); ++i)
        tags.push_back(plat::text::lower(xbase::tagName(i, "FicDestMaileva")));
    EXPECT_EQ(tags, (std::vector<std::string>{"_code", "_nom", "icmdcop", "idossier", "_datenv",
                                              "inocmde", "idoscode"}));
    EXPECT_EQ(xbase::tagCount("FicCmdeTelvio"), 4);
    EXPECT_GE(w.cursor("FicCptTelvio").fieldIndex("DOSSIER"), 0);
    EXPECT_TRUE(w.used("kCptTelvio"));
    EXPECT_TRUE(w.used("kIDTelvio"));
    // The accounts' tokens: readable by the user only.
    const std::string hote = w.area("FicCptTelvio")->hostPath;
    struct stat st {};
    ASSERT_EQ(::stat(hote.c_str(), &st), 0) << hote;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Erased at the end of the run.
    zd::effacerTablesTravail();
    EXPECT_FALSE(fs::exists(hote)) << hote;
}

TEST_F(Launcher, StandaloneDossierCodeOfQuilvana) {
    profil("quilvana", "C:\\Prof\\K\\");
    dossierTables("Quil\\012");
    fs::create_directories(c("Tmp"));
    fs::create_directories(c("Prg"));
    zd::globals().gsys2023 = "C:\\Tmp";
    fs::current_path(c("Prg"));
    struct Case {
        const char* dossier;
        bool dossiers;  // kdossier holds a record
        const char* code;
    } cases[] = {
        {"C:\\Quil\\012\\", true, "012"},
        {"C:\\Quil\\012", true, "012"},
        {"C:\\Quil\\012\\", false, ""},
    };
    for (const auto& k : cases) {
        xbase::workAreas().closeAll();
        zd::effacerTablesTravail();
        xbase::Table::create("C:\\Prg\\kdossier.dbf", {{"CODE", Type::Character, 3, 0}});
        if (k.dossiers) {
            auto t = xbase::Table::open("C:\\Prg\\kdossier.dbf", false);
            t->appendRecord({Value::text("012")});
            t->close();
        }
        zdtest::ecrire(c("Prof\\K\\Kprofile.ini"), std::string("[SYSTEM]\r\ngRepDossier=") +
                                                       k.dossier + "\r\ngrepged=C:\\Ged\\\r\n");
        zd::vek_maileva(Value::text("K"), "HISTO", Value::text("aucun"));
        EXPECT_EQ(zd::globals().gcdossier, k.code) << k.dossier;
        EXPECT_EQ(zd::globals().grepged, "C:\\Ged\\");
        EXPECT_EQ(zd::globals().grepprofile, "C:\\Prof\\K\\");
    }
    // Product K: no icmdcop tag, and the buildings table is open.
    EXPECT_TRUE(xbase::workAreas().used("hkimm"));
    std::vector<std::string> tags;
    for (int i = 1; i <= xbase::tagCount("FicDestMaileva"); ++i)
        tags.push_back(plat::text::lower(xbase::tagName(i, "FicDestMaileva")));
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "icmdcop"), 0);
    fs::current_path(dir);
}

}  // namespace
