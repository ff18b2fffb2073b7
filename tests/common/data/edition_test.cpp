#include "common/data/edition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/data/assistance.h"
#include "common/data/globals.h"
#include "common/data/stdvek.h"
#include "platform/report/layout.h"
#include "platform/report/presenter.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"
#include "tests/support/gui_application.h"

namespace fs = std::filesystem;
using plat::report::ReportError;
using xbase::Type;
using xbase::Value;

namespace {

class MenusEnregistres : public zd::MenuStack {
  public:
    void push() override { ++pushes; }
    void pop() override { ++pops; }
    void replace(const std::vector<zd::MenuPad>& p) override { pads = p; }
    int pushes = 0, pops = 0;
    std::vector<zd::MenuPad> pads;
};

// Puts the run's globals back as they were.
struct GlobalsSauves {
    zd::Globals g = zd::globals();
    ~GlobalsSauves() { zd::globals() = g; }
};

class FenetreEnregistree : public zd::FenetreApplication {
  public:
    void showMaximized() override { log += "max "; }
    void hide() override { log += "hide "; }
    void setFrameButtons(bool on) override { log += on ? "buttons-on " : "buttons-off "; }
    std::string log;
};

// The rejects table as the analysis leaves it, in the order of tag tgdn
// (transaction, genre, mandataire, number).
std::shared_ptr<xbase::MemCursor> pobbral() {
    std::vector<xbase::FieldDef> f{
        {"SOURCE", Type::Character, 3},    {"MANDATAIRE", Type::Character, 6},
        {"NUMERO", Type::Character, 6},    {"MANQUE", Type::Character, 254},
        {"SRLIB", Type::Character, 20},    {"TR", Type::Character, 1},
        {"TRLIB", Type::Character, 40},    {"VENDEUR", Type::Character, 25},
        {"GENRE", Type::Character, 1},     {"GRLIB", Type::Character, 40},
        {"PRIX", Type::Numeric, 13, 2},    {"MANDAT", Type::Character, 10},
        {"AVANCEMNT", Type::Character, 3}, {"TR_BRAL", Type::Character, 25},
        {"VILLE", Type::Character, 50},    {"CP", Type::Character, 5},
        {"TYPE", Type::Character, 20}};
    auto t = [](const char* s) { return Value::text(plat::text::fromUtf8(s)); };
    struct R {
        const char *source, *mand, *num, *manque, *srlib, *tr, *trlib, *vendeur, *genre, *grlib;
        double prix;
        const char *mandat, *etat, *ville, *cp, *type;
    } rows[] = {
        {"010", "AG01", "000017", "Transaction non gérée", "Quilvana 6", "", "", "", "", "", 0, "",
         "", "", "", ""},
        {"007", "12", "4410", "Genre non géré", "Dulvaren", "?", "?", "MARTIN PAUL", "?", "?", 0,
         "88", "DIS", "Agde", "34300", "x"},
        {"004", "A001", "000123", "Surface habitable. Nombre de pièces. Descriptif. ", "Fesric",
         "L", "Location", "DUPONT MARIE", "A", "Appartement", 650, "M-2291", "DIS", "Sète", "34200",
         "T2"},
        {"005", "B014", "000007", "Loyer. ", "Dorsemi", "L", "Location", "?", "?", "?", 0, "",
         "RET", "", "", ""},
        {"004", "A001", "000131", "Photos obligatoires. Code postal. ", "Fesric", "L", "Location",
         "LEFÈVRE ÉLODIE", "M", "Maison", 1180.5, "M-2310", "DIS", "Frontignan", "34110", "Villa"},
        {"001", "AG01", "000845", "Prix. Surface du terrain. ", "Bralune", "V", "Vente",
         "GARCIA ANTOINE", "A", "Appartement", 189000, "V-1043", "DIS", "Montpellier", "34000",
         "T3 duplex"},
        {"002", "AG02", "000210",
         "Nombre de chambres. Année de construction. Classe énergie. Émissions de gaz à effet "
         "de serre. Descriptif. ",
         "Ovrin", "V", "Vente", "SCI LES TERRASSES DU LITTORAL", "M", "Maison", 425000, "V-0977",
         "DIS", "Balaruc-les-Bains", "34540", "Maison de village"},
        {"001", "AG01", "000851", "Surface du terrain. ", "Bralune", "V", "Vente", "ROUX", "T",
         "Terrain", 95000, "V-1050", "RET", "Mèze", "34140", "Terrain"},
    };
    auto c = std::make_shared<xbase::MemCursor>(f);
    for (const auto& r : rows)
        c->appendRecord({t(r.source), t(r.mand), t(r.num), t(r.manque), t(r.srlib), t(r.tr),
                         t(r.trlib), t(r.vendeur), t(r.genre), t(r.grlib),
                         Value::number(r.prix, 13, 2), t(r.mandat), t(r.etat), t(""), t(r.ville),
                         t(r.cp), t(r.type)});
    return c;
}

class EditionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { zdtest::ensureGuiApplication(); }
    void SetUp() override {
        char tmpl[] = "/tmp/zd-edition-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "Etats");
        fs::create_directories(dir_ / "out");
        fs::copy_file(fs::path(ZD_SOURCE_DIR) / "resources" / "Etats" / "pobbral.json",
                      dir_ / "Etats" / "pobbral.json");
        previousStart_ = plat::winpath::mapper().startFolder();
        plat::winpath::mapper().startIn(dir_.string());
        presenter_ = std::make_shared<plat::report::RecordingPresenter>((dir_ / "out").string());
        scoped_ = std::make_unique<plat::report::ScopedPresenter>(presenter_);
        zd::setMenuStack(&menus_);
        xbase::workAreas().closeAll();
        xbase::workAreas().useCursor(pobbral(), "pobbral");
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        zd::setMenuStack(nullptr);
        scoped_.reset();
        if (!previousStart_.empty()) plat::winpath::mapper().setStartFolder(previousStart_);
        fs::remove_all(dir_);
    }
    static std::string pdfText(const std::string& pdf) {
        FILE* p = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(p ? pclose(p) : -1, 0) << "pdftotext (poppler-utils) is needed";
        return out;
    }

    fs::path dir_;
    std::string previousStart_;
    std::shared_ptr<plat::report::RecordingPresenter> presenter_;
    std::unique_ptr<plat::report::ScopedPresenter> scoped_;
    MenusEnregistres menus_;
};

TEST_F(EditionTest, RejectsReportPreviewsInAMaximisedUntitledWindow) {
    zd::edition("report form etats\\pobbral preview");
    ASSERT_EQ(presenter_->shown().size(), 1u);
    const auto& s = presenter_->shown()[0];
    EXPECT_TRUE(s.preview);
    EXPECT_TRUE(s.maximized);
    EXPECT_EQ(s.title, "");
    EXPECT_EQ(s.closeCaption, "Fermer");
    EXPECT_EQ(s.layout, "pobbral");
    EXPECT_EQ(s.rows, 8u);
    EXPECT_EQ(s.pages, 1);
    EXPECT_EQ(menus_.pushes, 1);
    EXPECT_EQ(menus_.pops, 1);

    std::string text = pdfText(presenter_->outputs()[0]);
    for (const char* expected :
         {"Liste des biens non valides", "Informations manquantes", "Transaction : (inconnue)",
          "Transaction : L - Location", "Genre : A - Appartement", "Transaction : V - Vente",
          "Genre : T - Terrain", "LEFÈVRE ÉLODIE", "34200 Sète", "189 000.00", "Page 1 / 1",
          "Nombre de biens non valides : 8", "Biens de la transaction : 3"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Groups in the order of the cursor: unknown transaction, "?", L, V.
    EXPECT_LT(text.find("Transaction : (inconnue)"), text.find("Transaction : ?"));
    EXPECT_LT(text.find("Transaction : ?"), text.find("Transaction : L"));
    EXPECT_LT(text.find("Transaction : L"), text.find("Transaction : V"));
    EXPECT_LT(text.find("Genre : A - Appartement"), text.find("Genre : M - Maison"));

    // Kept in the build tree for the documentation's picture.
    fs::create_directories(fs::path(ZD_BINARY_DIR) / "docs");
    fs::copy_file(presenter_->outputs()[0], fs::path(ZD_BINARY_DIR) / "docs" / "rejects-report.pdf",
                  fs::copy_options::overwrite_existing);
}

TEST_F(EditionTest, OnlyPrintInLowerCaseRunsTheCommandAsWritten) {
    struct Case {
        const char* command;
        const char* title;
        bool preview, maximized, prompt;
        const char* shownTitle;
    } cases[] = {
        {"report form etats\\pobbral preview", "Aperçu", true, true, false, "Aperçu"},
        {"REPORT FORM ETATS\\POBBRAL PREVIEW TO PRINTER", "", true, true, false, ""},
        {"report form etats\\pobbral preview to printer", "Ignoré", true, false, false, ""},
        {"report form etats\\pobbral to printer prompt", "", false, false, true, ""},
        // "PRINT" in upper case only: the window is made, maximised and
        // titled, and the report printed from it.
        {"REPO FORM \"etats\\pobbral.frx\" TO PRINTER NOCONSOLE", "Liste", false, true, false,
         "Liste"},
        {"report form etats\\pobbral", "", true, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        size_t before = presenter_->shown().size();
        zd::edition(c.command, plat::text::fromUtf8(c.title));
        ASSERT_EQ(presenter_->shown().size(), before + 1);
        const auto& s = presenter_->shown().back();
        EXPECT_EQ(s.preview, c.preview);
        EXPECT_EQ(s.maximized, c.maximized);
        EXPECT_EQ(s.prompt, c.prompt);
        EXPECT_EQ(s.title, c.shownTitle);
    }
    EXPECT_EQ(menus_.pushes, 6);
    EXPECT_EQ(menus_.pops, 6);
}

TEST_F(EditionTest, SecondFileCopyMaximisesThePreviewUnlessAskedNotTo) {
    const struct {
        const char* command;
        bool normal, preview, maximized;
    } cases[] = {
        {"report form etats\\pobbral preview", false, true, true},
        {"report form etats\\pobbral preview", true, true, false},
        {"report form etats\\pobbral preview to printer", false, true, false},
        {"report form etats\\pobbral to printer", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        zd::stdvek::edition(c.command, c.normal);
        const auto& s = presenter_->shown().back();
        EXPECT_EQ(s.preview, c.preview);
        if (s.preview) {
            EXPECT_EQ(s.maximized, c.maximized);
        }
        EXPECT_EQ(s.title, "");
    }
    EXPECT_EQ(presenter_->shown().size(), 4u);
    // No window or menu of its own.
    EXPECT_EQ(menus_.pushes, 0);
    zd::stdvek::edition("  ");
    EXPECT_EQ(presenter_->shown().size(), 4u);
}

TEST_F(EditionTest, SupportRequestPrintsItsLayoutOverTheOneRowCursor) {
    GlobalsSauves sauves;
    std::ofstream(dir_ / "Etats" / "assist.json", std::ios::binary) << R"({
  "title": "Demande d'assistance",
  "columns": [{"caption": "Client", "expr": "noclient", "width": 20},
              {"caption": "Version", "expr": "jnoversion", "width": 40},
              {"caption": "Requete", "expr": "requete", "width": 80, "wrap": true}]
})";
    zd::globals().grepetat = "Etats\\";
    FenetreEnregistree w;
    zd::setFenetreApplication(&w);
    zd::InfoLog("assist", "");
    zd::InfoLog("assist", "Une question", "00000000");
    zd::setFenetreApplication(nullptr);
    ASSERT_EQ(presenter_->shown().size(), 2u);
    for (const auto& s : presenter_->shown()) {
        EXPECT_FALSE(s.preview);
        EXPECT_EQ(s.layout, "assist");
        EXPECT_EQ(s.rows, 1u);
    }
    // An empty request prints without the printer dialog.
    EXPECT_FALSE(presenter_->shown()[0].prompt);
    EXPECT_TRUE(presenter_->shown()[1].prompt);
    EXPECT_EQ(w.log, "max buttons-off hide buttons-on max buttons-off hide buttons-on ");
    EXPECT_FALSE(xbase::workAreas().used("x"));
    EXPECT_TRUE(xbase::workAreas().used("pobbral"));
}

TEST_F(EditionTest, EmptyCommandDoesNothing) {
    zd::edition("");
    zd::edition("   ");
    EXPECT_TRUE(presenter_->shown().empty());
    EXPECT_EQ(menus_.pushes, 0);
}

TEST_F(EditionTest, FailuresReachTheCallerWithTheMenuBarBack) {
    auto code = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const ReportError& e) {
            return int(e.code());
        } catch (const xbase::Error& e) {
            return 1000 + e.number();
        }
        return -1;
    };
    EXPECT_EQ(code([] { zd::edition("report form etats\\absent preview"); }),
              int(ReportError::Code::LayoutMissing));
    EXPECT_EQ(code([] { zd::edition("report etats\\pobbral preview"); }),
              int(ReportError::Code::BadCommand));
    EXPECT_EQ(code([] { zd::edition("report form etats\\pobbral to file x.txt"); }),
              int(ReportError::Code::BadCommand));
    std::ofstream(dir_ / "Etats" / "casse.json") << R"j({"columns": [{"expr": "champ_absent"}]})j";
    EXPECT_EQ(code([] { zd::edition("report form etats\\casse preview"); }),
              1000 + xbase::kFieldNotFound);
    xbase::workAreas().closeAll();
    EXPECT_EQ(code([] { zd::edition("report form etats\\pobbral preview"); }),
              1000 + xbase::kNoTableInUse);
    EXPECT_TRUE(presenter_->shown().empty());
    EXPECT_EQ(menus_.pushes, 5);
    EXPECT_EQ(menus_.pops, 5);
}

TEST_F(EditionTest, ANamedCursorAndARowHook) {
    xbase::workAreas().useCursor(
        std::make_shared<xbase::MemCursor>(std::vector<xbase::FieldDef>{{"X", Type::Character, 1}}),
        "autre");
    int seen = 0;
    zd::edition("report form etats\\pobbral preview", {},
                {"pobbral", [&](xbase::Cursor&) { ++seen; }});
    ASSERT_EQ(presenter_->shown().size(), 1u);
    EXPECT_EQ(presenter_->shown()[0].rows, 8u);
    EXPECT_EQ(seen, 8);
}

// The hosting product's reconciliation cursors: two credit and two debit
// lines, one of each pointed.
class EditionRappTest : public EditionTest {
  protected:
    void SetUp() override {
        EditionTest::SetUp();
        fs::copy_file(fs::path(ZD_SOURCE_DIR) / "resources" / "Etats" / "krappbq.json",
                      dir_ / "Etats" / "krappbq.json");
        saved_ = zd::globals();
        zd::globals().grepetat = "Etats\\";
        auto lines = [](std::vector<std::tuple<int, const char*, const char*, double, bool>> rows) {
            auto c = std::make_shared<xbase::MemCursor>(
                std::vector<xbase::FieldDef>{{"DATE", Type::Date, 8},
                                             {"PIECE", Type::Character, 8},
                                             {"LIBELLE", Type::Character, 40},
                                             {"MONTANT", Type::Numeric, 12, 2},
                                             {"SELECTION", Type::Logical, 1}});
            for (auto& [day, piece, libelle, montant, sel] : rows)
                c->appendRecord({Value::dateYmd(2024, 3, day), Value::text(piece),
                                 Value::text(plat::text::fromUtf8(libelle)),
                                 Value::number(montant, 12, 2), Value::logical(sel)});
            return c;
        };
        auto& areas = xbase::workAreas();
        areas.useCursor(lines({{4, "VIR01", "Virement loyer mars", 650, true},
                               {9, "VIR02", "Virement non pointé", 80, false}}),
                        "rappcredtmp");
        areas.useCursor(lines({{6, "CHQ114", "Chèque entretien", 1234.56, true},
                               {20, "PRLV7", "Prélèvement assurance", 42.1, false}}),
                        "rappdebtmp");
        auto bq = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"COMPTE", Type::Character, 11},
                                         {"DATEDEBREL", Type::Date, 8},
                                         {"DATEFINREL", Type::Date, 8},
                                         {"SOLDE", Type::Numeric, 12, 2}});
        bq->appendRecord({Value::text("512000"), Value::dateYmd(2024, 3, 1),
                          Value::dateYmd(2024, 3, 31), Value::number(10584.44, 12, 2)});
        bq->goTop();
        areas.useCursor(bq, "rappbq");
    }
    void TearDown() override {
        zd::globals() = saved_;
        EditionTest::TearDown();
    }
    zd::Globals saved_;
};

TEST_F(EditionRappTest, PointedLinesCreditsFirstAfterThePrinterDialog) {
    zd::edition_rapp();
    ASSERT_EQ(presenter_->shown().size(), 1u);
    const auto& s = presenter_->shown()[0];
    EXPECT_FALSE(s.preview);
    EXPECT_TRUE(s.prompt);
    EXPECT_EQ(s.layout, "krappbq");
    EXPECT_EQ(s.rows, 2u);
    std::string text = pdfText(presenter_->outputs()[0]);
    for (const char* expected :
         {"Compte 512000 - relevé du 01/03/2024 au 31/03/2024 - solde 10 584.44 - écritures "
          "pointées",
          "Virement loyer mars", "Chèque entretien", "1 234.56", "Nombre de lignes : 2"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_LT(text.find("Virement loyer mars"), text.find("Chèque entretien"));
    EXPECT_EQ(text.find("non pointé"), std::string::npos);
    // The work cursor was the report's own: the session is as it was.
    EXPECT_EQ(xbase::workAreas().areaOf("rappimptmp"), 0);
    EXPECT_EQ(menus_.pushes, 0);
}

TEST_F(EditionRappTest, LinesNotPointedAndAnEmptyChoice) {
    zd::edition_rapp(false);
    std::string text = pdfText(presenter_->outputs()[0]);
    EXPECT_NE(text.find("Virement non pointé"), std::string::npos);
    EXPECT_NE(text.find("Prélèvement assurance"), std::string::npos);
    EXPECT_NE(text.find("écritures non pointées"), std::string::npos);
    EXPECT_EQ(text.find("Virement loyer"), std::string::npos);

    for (const char* alias : {"rappcredtmp", "rappdebtmp"})
        xbase::workAreas().useCursor(
            std::make_shared<xbase::MemCursor>(
                std::vector<xbase::FieldDef>{{"DATE", Type::Date, 8},
                                             {"PIECE", Type::Character, 8},
                                             {"LIBELLE", Type::Character, 40},
                                             {"MONTANT", Type::Numeric, 12, 2},
                                             {"SELECTION", Type::Logical, 1}}),
            alias);
    zd::edition_rapp(true);
    ASSERT_EQ(presenter_->shown().size(), 2u);
    EXPECT_EQ(presenter_->shown()[1].rows, 0u);
    EXPECT_EQ(presenter_->shown()[1].pages, 1);
}

TEST_F(EditionTest, PreviewWindowOfTheHostAndTheReportMenu) {
    zd::activerapercu(true);  // no window supplied: nothing to do
    FenetreEnregistree w;
    zd::setFenetreApplication(&w);
    zd::activerapercu(true);
    zd::activerapercu(false);
    zd::setFenetreApplication(nullptr);
    EXPECT_EQ(w.log, "max buttons-off hide buttons-on ");

    zd::afficher_menu_report();
    const auto& p = menus_.pads;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].prompt, "\\<Affichage");
    EXPECT_EQ(p[0].accessKey, "Alt+V");
    EXPECT_EQ(p[0].status, "Modifications options");
    ASSERT_EQ(p[0].bars.size(), 1u);
    EXPECT_EQ(p[0].bars[0].status, "Affiche, cache, modifie les barres");
    EXPECT_EQ(p[1].prompt, "\\<Fichiers");
    ASSERT_EQ(p[1].bars.size(), 2u);
    EXPECT_EQ(p[1].bars[0].prompt, "\\<Mise en page...");
    EXPECT_EQ(p[1].bars[1].command, "print");
    EXPECT_EQ(p[2].accessKey, "Alt+E");
    ASSERT_EQ(p[2].bars.size(), 3u);
    EXPECT_EQ(p[2].bars[1].prompt, "\\<couper");
    EXPECT_EQ(p[2].bars[1].shortcut, "Ctrl+X");
    EXPECT_EQ(p[2].bars[2].status, "Coller");
}

}  // namespace
