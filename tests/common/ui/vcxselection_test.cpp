// The selection counter over a cursor with marked and deleted rows, and the
// twenty-square progress window driven by the second procedure file's
// procedures, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "common/data/progression.h"
#include "common/data/stdvek.h"
#include "common/ui/vcxselection.h"
#include "common/ui/vcxthermometre.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

namespace {

using xbase::Value;

// Gives every test a fresh cursor in memory, opened under the alias tmpsel. cur shares its
// ownership, so a test can move and change the rows behind the counter's back.
class Compteur : public ::testing::Test {
  protected:
    void SetUp() override {
        // Ten rows, marked 1, 4 and 7; row 4 (marked) and row 9 deleted.
        std::vector<std::vector<Value>> lignes;
        // Counting from 1 makes NUM equal to the record number, which the tests rely on when they
        // go to a row or filter on NUM.
        for (int i = 1; i <= 10; ++i)
            lignes.push_back({Value::number(i, 3), Value::logical(i == 1 || i == 4 || i == 7)});
        auto c = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"NUM", xbase::Type::Numeric, 3},
                                         {"SELECTION", xbase::Type::Logical, 1}},
            lignes);
        // remove() only marks the current record, so the numbering stays 1 to 10. Eight rows
        // remain to be counted, and two of the three marked ones, 1 and 7.
        for (int64_t r : {4, 9}) {
            c->go(r);
            c->remove();
        }
        cur = c;
        xbase::workAreas().useCursor(c, "tmpsel");
        // As in xBase, 0 selects a free work area. The cursor is therefore not the current one,
        // and the counter has to select it by alias.
        xbase::workAreas().select(0);
    }
    void TearDown() override { xbase::workAreas().closeAll(); }
    std::shared_ptr<xbase::MemCursor> cur;
};

TEST_F(Compteur, CountsMarkedAndAllRowsNeverTheDeleted) {
    // The counts must be the same whether deleted rows are hidden or visible, so the counter
    // cannot rely on that setting.
    for (bool deletedHidden : {true, false}) {
        const bool avant = xbase::settings().deleted;
        xbase::settings().deleted = deletedHidden;
        zd::VcxSelection s;
        s.Init("tmpsel", 800);
        EXPECT_EQ(s.npropNbreSelect, 2);
        EXPECT_EQ(s.npropNbreTotal, 8);
        EXPECT_EQ(xbase::workAreas().alias(), "TMPSEL");
        EXPECT_EQ(cur->recno(), 1);
        // Labels wait for Refresh.
        EXPECT_EQ(s.LblNbreSelect()->text(), "0");
        s.Refresh();
        EXPECT_EQ(s.LblNbreSelect()->text(), "2");
        EXPECT_EQ(s.lblTrait()->text(), "/");
        EXPECT_EQ(s.LblNbreTotal()->text(), "8");
        xbase::settings().deleted = avant;
    }
}

TEST_F(Compteur, RefreshWithoutCountingKeepsTheRowAndAfterTheLastGoesToTheFirst) {
    zd::VcxSelection s;
    s.Init("tmpsel", 800);
    // Field 1 is SELECTION, as fields count from 0 here. Row 7 loses its mark, then the cursor
    // waits on row 5 to show that Refresh() returns there.
    cur->go(7);
    cur->put(1, Value::logical(false));
    cur->go(5);
    s.Refresh(true);
    EXPECT_EQ(s.LblNbreSelect()->text(), "2");  // stored numbers, not counted
    EXPECT_EQ(cur->recno(), 5);
    s.Refresh();
    // The recount finds only row 1 marked and corrects the 2 shown before.
    EXPECT_EQ(s.LblNbreSelect()->text(), "1");
    EXPECT_EQ(cur->recno(), 5);
    cur->goBottom();
    // One step past the last row leaves no row to return to, so Refresh() goes to the first.
    cur->skip();
    ASSERT_TRUE(cur->eof());
    s.Refresh();
    EXPECT_EQ(cur->recno(), 1);
    // A filter narrows both counts.
    cur->setFilter([](xbase::Cursor& c) { return c.get("NUM").num() <= 5; });
    s.Refresh();
    // Of rows 1 to 5, row 4 is deleted, which leaves four. Only row 1 is marked, since 7 lies
    // outside the filter.
    EXPECT_EQ(s.LblNbreTotal()->text(), "4");
    EXPECT_EQ(s.LblNbreSelect()->text(), "1");
}

TEST_F(Compteur, LabelsFollowTheScreenWidth) {
    zd::VcxSelection s;
    s.LblNbreTotal()->move(400, 0);
    s.Init("tmpsel", 1024);
    // Positions are scaled by the screen width over 800: 400 * 1024 / 800 = 512.
    EXPECT_EQ(s.LblNbreTotal()->x(), 512);
    zd::VcxSelection sansAlias;
    // Without an alias there is nothing to count, and Refresh() must still work and show 0.
    sansAlias.Init({}, 800);
    sansAlias.Refresh();
    EXPECT_EQ(sansAlias.LblNbreTotal()->text(), "0");
}

TEST(VcxThermoVek, ProceduresDriveTheWindowStepByStep) {
    zdtest::GlobalsGuard g;
    zd::installerThermoVek();
    // 500 steps over twenty squares make 25 steps a square.
    zd::stdvek::thermo_creer("Archivage", 500);
    auto* w = dynamic_cast<zd::VcxThermoVek*>(zd::stdvek::othermo());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Veuillez patienter !");
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(w->LabelProcess()->text(), "Archivage");
    EXPECT_EQ(w->LabelProcess2()->text(), "");

    // Lists the numbers of the squares shown. isVisibleTo(w) ignores whether the window itself is
    // visible.
    auto montres = [&] {
        std::vector<int> v;
        for (int k = 1; k <= 20; ++k)
            if (w->Carre(k)->isVisibleTo(w)) v.push_back(k);
        return v;
    };
    EXPECT_TRUE(montres().empty());
    int fait = 0;
    // n is the total to reach, not a number of steps to add: after jusqua(1), jusqua(49) makes 48
    // more.
    auto jusqua = [&](int n) {
        while (fait < n) {
            zd::stdvek::thermo_skip();
            ++fait;
        }
    };
    jusqua(1);
    EXPECT_EQ(montres(), std::vector<int>{1});
    jusqua(49);
    // Consistent with steps / 25 rounded down, plus one: 49 gives 2 and 499 gives 20. Step 500
    // completes the round, clears the squares and raises nbocc() to 1.
    EXPECT_EQ(montres(), (std::vector<int>{1, 2}));
    jusqua(499);
    EXPECT_EQ(montres().size(), 20u);
    jusqua(500);
    EXPECT_TRUE(montres().empty());
    EXPECT_EQ(w->nbocc(), 1);

    zd::stdvek::thermo_caption("Fichier 3 sur 9", 2);
    EXPECT_EQ(w->LabelProcess2()->text(), "Fichier 3 sur 9");
    // A QPointer turns null when its object is deleted, so this proves the window is gone on
    // return; w must not be used after that.
    QPointer<zd::VcxThermoVek> suivi(w);
    zd::stdvek::thermo_detruire();
    EXPECT_TRUE(suivi.isNull());
    zd::stdvek::setFabriqueThermoVek(nullptr);
}

TEST(VcxThermometre, FirstFileProceduresDriveItsBarAndThePointer) {
    zd::installerFenetresProgression();
    zd::thermo_creer("Suppression");
    auto* w = dynamic_cast<zd::VcxThermometre*>(zd::othermo());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->labelprocessWidget()->text(), "Suppression");
    EXPECT_EQ(w->progressbar()->maximum(), 500);
    EXPECT_EQ(w->progressbar()->value(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The bar starts at 1, so 499 steps bring it to its maximum of 500 and the last one returns it
    // to 1.
    for (int i = 0; i < 500; ++i) zd::thermo_skip();
    EXPECT_EQ(w->progressbar()->value(), 1);
    // Qt stacks override cursors. A second hourglass pushed here would survive the single
    // thermo_detruire() and leave the pointer waiting.
    zd::thermo_creer("Encore");  // replaces the window, one hourglass still
    zd::thermo_detruire();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The window factories and the pointer hook are shared by the process, so they are removed for
    // the tests that follow.
    zd::setFabriqueThermometre(nullptr);
    zd::stdvek::setFabriqueThermoVek(nullptr);
    zd::setPointeurSouris(nullptr);
}

TEST(VcxThermoNew, PanelLayout) {
    zd::VcxThermoNew p;
    EXPECT_EQ(p.convert()->lineWidth(), 0);
    // findChildren() searches every level, so a widget nested deeper would change this count too.
    EXPECT_EQ(p.mess()->text(), "Fichier en cours :");
    EXPECT_EQ(p.convert()->findChildren<QWidget*>().size(), 3);
}

}  // namespace
