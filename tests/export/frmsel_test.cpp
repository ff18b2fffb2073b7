// The selection window offscreen over a described work table: the model
// under Qt's tester, hidden slots and captions, mode clicks with their two
// refusals, header sort, search, filters and the layout in param.ini.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

#include "common/ui/pictures.h"
#include "export/frmsel.h"
#include "export/pssel.h"
#include "platform/ui/scriptedboxes.h"
#include "sel_fixture.h"
#include "shell/kit/ini_procs.h"
#include "support/qt_environment.h"

namespace {

using namespace seltest;

class FrmSelTest : public SelectionFolder {
  protected:
    void SetUp() override {
        zdtest::application();
        SelectionFolder::SetUp();
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        scope = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        files = zd::construireTmpsel(windows(dir / "tmp") + "\\");
        zd::decrireBiens();
        zd::poserLibelles();
        zd::ecrireTmpsel(files);
        // A listing that is estimated only: white, yet it cannot leave "Non".
        xbase::Cursor& t = xbase::workAreas().cursor("tmpsel");
        for (t.goTop(); !t.eof(); t.skip())
            if (xbase::trimRight(t.get("numk").str()) == "101") {
                t.put("avancemnt", T("EST"));
                t.put("tr_bral", T("Non"));
            }
        t.goTop();
    }
    void TearDown() override {
        zd::effacerTmpsel(files);
        scope.reset();
        SelectionFolder::TearDown();
    }

    // Row of the model showing this listing number.
    int rowOf(zd::FrmSel& f, const std::string& numk) {
        auto* m = f.modele();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, zd::colNumero)).toString().toStdString() == numk) return r;
        return -1;
    }
    static std::string cell(zd::FrmSel& f, int row, int col) {
        return f.modele()->data(f.modele()->index(row, col)).toString().toStdString();
    }
    static std::vector<std::string> column(zd::FrmSel& f, int col) {
        std::vector<std::string> out;
        for (int r = 0; r < f.modele()->rowCount(); ++r) out.push_back(cell(f, r, col));
        return out;
    }
    static void choose(QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    std::string ini() const { return zd::globals().gcrepexec + "param.ini"; }

    std::shared_ptr<plat::ui::ScriptedBoxes> boxes;
    std::unique_ptr<plat::ui::ScopedBoxes> scope;
    zd::FichiersSel files;
};

TEST_F(FrmSelTest, OpensWithListsSlotsAndRowLook) {
    zd::FrmSel f;
    QAbstractItemModelTester tester(f.modele(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Sélection des biens"));
    EXPECT_EQ(f.modele()->rowCount(), 11);
    EXPECT_EQ(f.modele()->columnCount(), 14);
    // Slots 1 and 3 active and named; 2 inactive, 4 and 5 missing.
    QTableView* g = f.grdSel();
    const bool hidden[] = {false, true, false, true, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g->isColumnHidden(zd::colBralune + i), hidden[i]) << i;
    auto header = [&](int c) {
        return f.modele()->headerData(c, Qt::Horizontal).toString().toStdString();
    };
    EXPECT_EQ(header(zd::colBralune), "PORTAIL UN");
    EXPECT_EQ(header(zd::colBralune + 2), "PORTAIL TROIS");
    EXPECT_EQ(header(zd::colNumero), "Numéro");
    EXPECT_EQ(zd::globals().laannonceur,
              (std::vector<std::string>{"Tous", "PORTAIL UN", "PORTAIL TROIS"}));
    EXPECT_EQ(f.CboAnnonceur()->currentIndex(), -1);
    EXPECT_EQ(zd::globals().gcseleann, "");
    // Every ovrin_g as stored, whatever order pgrbral is in.
    std::string genres = f.logique().genresBralune();
    std::sort(genres.begin(), genres.end());
    EXPECT_EQ(genres, std::string(12, ' ') + "AAMX");
    auto items = [](QComboBox* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
        return out;
    };
    EXPECT_EQ(items(f.CboTransac()),
              (std::vector<std::string>{"Toutes transactions", "Location", "Vente"}));
    EXPECT_EQ(items(f.CboGenre()),
              (std::vector<std::string>{"Tous genres", "Appartement", "Box", "Maison"}));
    EXPECT_EQ(items(f.cboMandataire()),
              (std::vector<std::string>{"Tous", "12", "1AG4", "9ZZ", "AG1", "HK", "VEL"}));
    EXPECT_EQ(f.CboTransf()->currentText(), "Tous");
    EXPECT_FALSE(f.CboTransac()->isEditable());

    // Colours by state, price grouped, mode texts bold or italic.
    auto* m = f.modele();
    auto bg = [&](const char* n) {
        return m->data(m->index(rowOf(f, n), zd::colVendeur), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(bg("L1"), QColor(192, 255, 192));
    EXPECT_EQ(bg("L2"), QColor(255, 192, 192));
    EXPECT_EQ(bg("101"), QColor(255, 255, 255));
    EXPECT_EQ(bg("5"), QColor(255, 255, 255));
    EXPECT_EQ(cell(f, rowOf(f, "345"), zd::colPrix), "200 000");
    auto font = [&](const char* n) {
        return m->data(m->index(rowOf(f, n), zd::colBralune), Qt::FontRole).value<QFont>();
    };
    EXPECT_TRUE(font("AB1234").bold());  // Sans les photos
    EXPECT_TRUE(font("L2").italic());    // Non
    EXPECT_FALSE(font("L1").bold() || font("L1").italic());
    // No cell can be typed into.
    for (int c = 0; c < 14; ++c) EXPECT_FALSE(m->flags(m->index(0, c)) & Qt::ItemIsEditable);
}

TEST_F(FrmSelTest, ClicksCycleTheModeCellWithTheTwoRefusals) {
    zd::FrmSel f;
    QAbstractItemModelTester tester(f.modele(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int slot1 = zd::colBralune, slot3 = zd::colBralune + 2;
    int l1 = rowOf(f, "L1");
    const std::vector<std::string> cycle = {"Avec toutes les photos", "Sans les photos", "Non",
                                            "Avec la 1ère photo"};
    for (auto& next : cycle) {
        f.cliquerCellule(l1, slot1);
        EXPECT_EQ(cell(f, l1, slot1), next);
    }
    // Clicks off the mode cells change nothing.
    f.cliquerCellule(l1, zd::colVendeur);
    EXPECT_EQ(cell(f, l1, slot1), "Avec la 1ère photo");
    EXPECT_TRUE(boxes->messages().empty());

    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok).answer(plat::ui::Ok);
    f.cliquerCellule(rowOf(f, "L2"), slot1);               // genre "?" not mapped
    f.cliquerCellule(rowOf(f, "101"), slot1);              // EST: not available
    f.cliquerCellule(rowOf(f, "000001000100001"), slot3);  // source 010, genre "?"
    EXPECT_EQ(cell(f, rowOf(f, "L2"), slot1), "Non");
    EXPECT_EQ(cell(f, rowOf(f, "101"), slot1), "Non");
    EXPECT_EQ(cell(f, rowOf(f, "000001000100001"), slot3), "Non");
    auto msgs = boxes->messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].text, cp("Impossible de transférer ce bien. Ce genre n'est pas géré."));
    EXPECT_EQ(msgs[1].text, cp("Impossible de transférer ce bien. Il n'est pas disponible."));
    EXPECT_EQ(msgs[2].text, msgs[0].text);
    EXPECT_EQ(msgs[0].title, "Zelbor Diffusion");
    EXPECT_EQ(msgs[0].icon, plat::ui::Icon::Exclamation);
    // Typed letters do not move the grid.
    f.grdSel()->setCurrentIndex(f.modele()->index(l1, slot1));
    f.grdSel()->keyboardSearch("S");  // what a typed letter runs; a "Sans" row is below
    EXPECT_EQ(f.grdSel()->currentIndex().row(), l1);
    EXPECT_EQ(cell(f, l1, slot1), "Avec la 1ère photo");
    // An empty label (mode 7) becomes "Non" without a check.
    int r102 = rowOf(f, "102");
    EXPECT_EQ(cell(f, r102, slot1), "");
    f.cliquerCellule(r102, slot1);
    EXPECT_EQ(cell(f, r102, slot1), "Non");
    EXPECT_EQ(boxes->messages().size(), 3u);

    // Sorted on slot 1, a click moves its row to its new place.
    f.cliquerEntete(slot1);
    int ab = rowOf(f, "AB1234");
    EXPECT_EQ(cell(f, ab, slot1), "Sans les photos");
    f.cliquerCellule(ab, slot1);
    auto labels = column(f, slot1);
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
    EXPECT_EQ(cell(f, rowOf(f, "AB1234"), slot1), "Non");
}

TEST_F(FrmSelTest, HeaderSortKeepsTheRowAndSearchMovesIt) {
    zd::FrmSel f;
    QAbstractItemModelTester tester(f.modele(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTableView* g = f.grdSel();
    // Opening order smn: searching is refused with a bell and a notice.
    f.txtRecherche()->setText("MAR");
    bool bell = false, notice = false;
    for (auto& s : boxes->shown()) {
        bell |= s.kind == plat::ui::ScriptedBoxes::Kind::Bell;
        notice |=
            s.kind == plat::ui::ScriptedBoxes::Kind::Notice && s.text == "Impossible de rechercher";
    }
    EXPECT_TRUE(bell && notice);
    f.txtRecherche()->clear();

    g->setCurrentIndex(f.modele()->index(rowOf(f, "AB1234"), 0));
    f.cliquerEntete(zd::colVendeur);
    EXPECT_EQ(xbase::orderName("tmpsel"), "VENDEUR");
    auto vendeurs = column(f, zd::colVendeur);
    EXPECT_TRUE(std::is_sorted(vendeurs.begin(), vendeurs.end()));
    EXPECT_EQ(cell(f, g->currentIndex().row(), zd::colNumero), "AB1234");
    auto bold = [&](int c) {
        return f.modele()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    };
    EXPECT_TRUE(bold(zd::colVendeur));
    EXPECT_FALSE(bold(zd::colPrix));

    f.txtRecherche()->setText("LE");
    EXPECT_EQ(cell(f, g->currentIndex().row(), zd::colVendeur), "LEROY");
    f.txtRecherche()->setText("DUR");
    EXPECT_EQ(cell(f, g->currentIndex().row(), zd::colVendeur), "DURAND");
    f.txtRecherche()->setText("ZZZ");
    EXPECT_FALSE(g->currentIndex().isValid());

    f.cliquerEntete(zd::colPrix);
    EXPECT_FALSE(bold(zd::colVendeur));
    EXPECT_TRUE(bold(zd::colPrix));
    f.txtRecherche()->setText("1000");
    EXPECT_EQ(cell(f, g->currentIndex().row(), zd::colPrix), "150 000");

    // "Numéro" orders by numero: the source-010 rows (no numero) first.
    f.cliquerEntete(zd::colNumero);
    EXPECT_EQ(xbase::orderName("tmpsel"), "NUMERO");
    auto numeros = column(f, zd::colNumero);
    EXPECT_EQ(numeros[0].substr(0, 3), "000");
    EXPECT_EQ(numeros[1].substr(0, 3), "000");
    EXPECT_EQ(numeros[2], "101");
}

TEST_F(FrmSelTest, EachFilterList) {
    zd::FrmSel f;
    QAbstractItemModelTester tester(f.modele(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto numbers = [&] { return column(f, zd::colNumero); };
    using V = std::vector<std::string>;
    choose(f.CboTransac(), 1);  // Location
    EXPECT_EQ(numbers(), (V{"L1", "L2", "L3"}));
    choose(f.CboGenre(), 1);  // Appartement
    EXPECT_EQ(numbers(), (V{"L1"}));
    choose(f.CboTransac(), 0);
    choose(f.CboGenre(), 3);  // Maison
    EXPECT_EQ(numbers(), (V{"345", "AB1234"}));
    choose(f.CboGenre(), 0);
    // Transfer "Sans les photos" on every shown slot, then slot 1's portal.
    choose(f.CboTransf(), 4);
    EXPECT_EQ(numbers(), (V{"AB1234", "000001000100001", "000002000010001"}));
    choose(f.CboAnnonceur(), 2);  // PORTAIL TROIS: slot 3 is "Non" everywhere
    EXPECT_EQ(zd::globals().gcseleann, "PORTAIL TROIS");
    EXPECT_EQ(numbers(), V{});
    EXPECT_EQ(f.modele()->rowCount(), 0);
    choose(f.CboAnnonceur(), 1);
    EXPECT_EQ(numbers(), (V{"AB1234", "000001000100001", "000002000010001"}));
    choose(f.cboMandataire(), 5);  // HK
    EXPECT_EQ(numbers(), (V{"000001000100001", "000002000010001"}));
    // A click that changes a label under the filter: the row goes.
    f.cliquerCellule(0, zd::colBralune);
    choose(f.cboMandataire(), 5);
    EXPECT_EQ(numbers(), (V{"000002000010001"}));
    // Back to "Tous" everywhere: every row again, and the grid on the first.
    choose(f.CboTransf(), 0);
    choose(f.cboMandataire(), 0);
    EXPECT_EQ(f.modele()->rowCount(), 11);
    EXPECT_EQ(f.grdSel()->currentIndex().row(), 0);
}

TEST_F(FrmSelTest, LayoutRoundTripThroughParamIni) {
    // First opening without keys: each key is written, empty.
    {
        zd::FrmSel f;
        EXPECT_EQ(f.place(zd::colVendeur), 8);
        EXPECT_EQ(f.largeur(zd::colVendeur), 142);
        std::string text = read(dir / "param.ini");
        for (const char* k : {"[Position]", "[Taille]", "Vendeur=", "Source=", "Transfert="})
            EXPECT_NE(text.find(k), std::string::npos) << k;
    }
    zd::giniwr("Position", "Vendeur", "1", ini());
    zd::giniwr("Position", "Prix", "2", ini());
    zd::giniwr("Taille", "Source", "120", ini());
    zd::giniwr("Taille", "Transfert", "", ini());  // empty: the design width stays
    {
        zd::FrmSel f;
        EXPECT_EQ(f.place(zd::colVendeur), 1);
        EXPECT_EQ(f.place(zd::colPrix), 2);
        EXPECT_EQ(f.place(zd::colSource), 3);  // shifted by the two moves
        EXPECT_EQ(f.largeur(zd::colSource), 120);
        EXPECT_EQ(f.largeur(zd::colBralune), 90);
        // The user moves and resizes, then closes.
        f.placer(zd::colMandat, 14);
        f.grdSel()->setColumnWidth(zd::colGenre, 101);
        f.fermer();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(zd::ginird("Position", "Vendeur", ini()), "1");
    EXPECT_EQ(zd::ginird("Position", "Mandat", ini()), "14");
    EXPECT_EQ(zd::ginird("Taille", "Genre", ini()), "101");
    EXPECT_EQ(zd::ginird("Taille", "Source", ini()), "120");
    EXPECT_EQ(zd::ginird("Taille", "Transfert", ini()), "90");
    std::vector<int> places, widths;
    {
        zd::FrmSel f;
        for (int c = 0; c < 10; ++c) {
            places.push_back(f.place(c));
            widths.push_back(f.largeur(c));
            EXPECT_EQ(std::to_string(f.place(c)),
                      zd::ginird("Position", zd::colonnesSel()[size_t(c)].cle, ini()));
            EXPECT_EQ(std::to_string(f.largeur(c)),
                      zd::ginird("Taille", zd::colonnesSel()[size_t(c)].cle, ini()));
        }
        EXPECT_EQ(f.place(zd::colMandat), 14);
        EXPECT_EQ(f.largeur(zd::colGenre), 101);
        // Escape does not close the window: only the close button does.
        f.reject();
        EXPECT_EQ(f.result(), 0);
    }
}

// Writes the window's picture when ZD_SELECTION_SCREENSHOT names a file.
TEST_F(FrmSelTest, Screenshot) {
    const char* out = std::getenv("ZD_SELECTION_SCREENSHOT");
    if (!out) GTEST_SKIP() << "ZD_SELECTION_SCREENSHOT not set";
    zd::setPictureFolder(QStringLiteral(ZD_SOURCE_DIR "/resources/pictures"));
    zd::FrmSel f;
    f.resize(1180, 520);
    f.show();
    f.cliquerEntete(zd::colVendeur);
    f.grdSel()->setCurrentIndex(f.modele()->index(2, 0));
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromUtf8(out)));
    zd::setPictureFolder({});
}

}  // namespace
