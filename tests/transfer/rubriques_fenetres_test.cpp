// The Qt windows of the genre and rubric editors over their tables: which
// cells take input, what a left cell writes, the title rows' colours, and
// the complementary editor's buttons.
#include <gtest/gtest.h>

#include <QApplication>

#include "export/contexte.h"
#include "param_fixture.h"
#include "platform/xbase/workarea.h"
#include "transfer/pgrbral_fenetre.h"
#include "transfer/prbbral_fenetre.h"
#include "support/qt_environment.h"

namespace {

using namespace paramtest;

void application() {
    zdtest::application();
}

class FenetresTest : public Installation {
  protected:
    // The application starts before the base set-up, since a QWidget cannot be built without a
    // QApplication. The ptr row and the pgrbral row written here are the starting state of each
    // test below, which then adds the table its own window edits.
    void SetUp() override {
        application();
        Installation::SetUp();
        ptr({{"L", "Locations", "002"}});
        pgrbral({{"A", "L", "Appartement", "1", "Location"}});
    }
};

TEST_F(FenetresTest, RubricWindowEditsOnlyTheCommandAndTheExpression) {
    prbbral({{"A", "L", "001", "TYPE", "C", "\"L\"", false}, {"A", "L", "002", "PRIX", "N", ""}});
    // The window takes no argument, so the table and its order are selected first. Under gr_ordre,
    // model row 0 is rubric 001 and row 1 is rubric 002, which the row indexes below rely on.
    zd::gsele("prbbral", "gr_ordre");
    zd::Prbbral w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Paramétrage rubriques Zelbor Diffusion"));
    QAbstractItemModel* m = w.grdRubriques->model();
    ASSERT_EQ(m->columnCount(), 10);
    // Columns 0 to 7 refuse input; 8 (controle) and 9 (ovrin_chp) accept it. The mask yields a
    // QFlags, hence the bool() before it is compared with a bool.
    for (int col = 0; col < 10; ++col)
        EXPECT_EQ(bool(m->flags(m->index(0, col)) & Qt::ItemIsEditable), col >= 8) << col;
    // ordre "001": white on navy, whatever its modifiable flag.
    EXPECT_EQ(m->data(m->index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(m->data(m->index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    ASSERT_TRUE(m->setData(m->index(0, 9), QStringLiteral("\"S\""), Qt::EditRole));
    ok();
    // The parenthesis of val( is left open, so setData returns false and the cell keeps its empty
    // text: the last check still reads "002/pcbrcol/" with nothing after the second slash.
    EXPECT_FALSE(m->setData(m->index(1, 9), QStringLiteral("val(ebien.prix"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(1, 8), QStringLiteral("pcbrcol"), Qt::EditRole));
    EXPECT_EQ(lignes("prbbral", {"ordre", "controle", "ovrin_chp"}),
              (std::vector<std::string>{"001//\"S\"", "002/pcbrcol/"}));
}

TEST_F(FenetresTest, GenreWindowTurnsCodesToUpperCase) {
    zd::gsele("pgrbral", "ov_g_tr");
    zd::Pgrbral w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Paramètrage genres Zelbor Diffusion"));
    QAbstractItemModel* m = w.grdGenres->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Genre Zelbor Diffusion"));
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("m"), Qt::EditRole));
    // OVRIN_G holds one character, so "xy" is stored as "X": raised to upper case and cut to the
    // column. The label "Maison" keeps its case.
    ASSERT_TRUE(m->setData(m->index(0, 3), QStringLiteral("xy"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(0, 2), QStringLiteral("Maison"), Qt::EditRole));
    EXPECT_EQ(lignes("pgrbral", {"bral_g", "lib_g", "ovrin_g"}),
              (std::vector<std::string>{"M/Maison/X"}));
}

TEST_F(FenetresTest, ComplementaryEditorButtons) {
    prbbralcomp({{"A", "L", "", "Surface", "ebien.surf"}});
    // Bytes are compared rather than rows, so a change that no field shows would still be caught
    // after the cancel.
    const auto avant = octets("prbbralcomp");
    {
        // The inner block destroys the window before the table is read again, so the checks after
        // it see what the closed editor left behind.
        zd::Prbbralcomp w;
        EXPECT_EQ(w.lstRubriques->count(), 1);
        EXPECT_EQ(w.txtRubrique->text(), QStringLiteral("Surface"));
        EXPECT_FALSE(w.txtRubrique->isEnabled());
        EXPECT_TRUE(w.cmdCreer->isHidden());
        w.cmdAjouter->click();
        EXPECT_TRUE(w.txtRubrique->isEnabled());
        EXPECT_FALSE(w.cmdCreer->isHidden());
        w.txtRubrique->setText(QStringLiteral("Balcon"));
        // Creating adds the rubric to the list, makes it the current entry and gives the grid its
        // single detail row, so the writes to row 0 below concern Balcon and not Surface.
        w.cmdCreer->click();
        EXPECT_EQ(w.lstRubriques->count(), 2);
        EXPECT_EQ(w.lstRubriques->currentItem()->text(), QStringLiteral("Balcon"));
        EXPECT_EQ(w.grdDetail->model()->rowCount(), 1);
        QAbstractItemModel* m = w.grdDetail->model();
        ok();
        EXPECT_FALSE(m->setData(m->index(0, 3), QStringLiteral("ebien.("), Qt::EditRole));
        ASSERT_TRUE(m->setData(m->index(0, 3), QStringLiteral("ebien.balcon"), Qt::EditRole));
        // Cancelling drops both the new rubric and the expression just accepted for it: the table
        // must come back byte for byte, with no temporary file left.
        w.cmdAnnuler->click();
    }
    EXPECT_EQ(octets("prbbralcomp"), avant);
    EXPECT_TRUE(temporaires().empty());
    {
        zd::Prbbralcomp w;
        w.cmdAjouter->click();
        w.txtRubrique->setText(QStringLiteral("Balcon"));
        w.cmdCreer->click();
        // The same steps ended by OK keep Balcon, placed after Surface. The temporary files must
        // be gone on this path as well.
        w.cmdOk->click();
    }
    EXPECT_EQ(lignes("prbbralcomp", {"bral_chp"}), (std::vector<std::string>{"Surface", "Balcon"}));
    EXPECT_TRUE(temporaires().empty());
}

}  // namespace
