/*
 * Drives a grid with row marks through simulated clicks and keys, and checks what reaches the
 * cursor beneath it. The fixture registers five records in memory as BIENS, and grille() builds a
 * grid on that alias, whose Init() makes the columns and the sort tags. Clicks change the
 * SELECTION field of the records, so the tests read the marks from the cursor and not from the
 * widget. The sort state is kept per alias and shared by the grids on it. A grid needs its alias
 * and mode before Init(), and the tests destroy their grids before the alias is closed.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTest>

#include "common/ui/vcxgridmulti.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

namespace {

// Captions "Nom", "Ville" ... from the field names, and back.
class GrilleBiens : public VcxGridMulti {
  public:
    using VcxGridMulti::VcxGridMulti;
    // The answers go back through the reference parameters. SELECTION is made invisible, so the
    // model still counts six columns while the view hides the last.
    void mchoixcaption(const std::string& champ, std::string& caption, bool& visible,
                       std::string& tooltip) override {
        caption = "Cap " + champ;
        tooltip = "Bulle " + champ;
        visible = champ != "SELECTION";
    }
    void mchoixfield(const std::string& caption, std::string& champ, bool&,
                     std::string&) override {
        // Tests that the caption starts with "Cap " and returns the rest: "Cap PRIX" gives PRIX.
        // With another caption champ stays as the caller set it.
        if (caption.rfind("Cap ", 0) == 0) champ = caption.substr(4);
    }
};

struct GridMultiFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    std::shared_ptr<xbase::MemCursor> cursor;
    QWidget window;

    void SetUp() override {
        // The order matters: tests use these positions as column numbers, and SELECTION at index 5
        // is the field that holds the mark.
        std::vector<FieldDef> f{{"NOM", Type::Character, 20},
                                {"VILLE", Type::Character, 12},
                                {"DATEV", Type::Date, 8},
                                {"PRIX", Type::Numeric, 8},
                                {"NOTES", Type::Memo, 10},
                                {"SELECTION", Type::Logical, 1}};
        auto row = [](const char* nom, const char* ville, int d, double prix) {
            return std::vector<Value>{Value::text(nom), Value::text(ville),
                                      Value::dateYmd(2024, 1, d), Value::number(prix, 8, 0),
                                      Value::text("", true), Value::logical(false)};
        };
        // Names, towns, dates and prices each sort the records differently, so a sort on the wrong
        // field shows up. By name the records run 5, 3, 1, 2, 4 and by price 2, 5, 3, 1, 4. Mixed
        // case and the blanks before bernard test the character keys.
        cursor = std::make_shared<xbase::MemCursor>(
            f, std::vector<std::vector<Value>>{row("durand", "Lyon", 5, 300),
                                               row("Martin", "Albi", 2, 100),
                                               row("  bernard", "Caen", 9, 200),
                                               row("Petit", "Dax", 1, 400),
                                               row("Andre", "Brest", 7, 150)});
        xbase::workAreas().useCursor(cursor, "BIENS");
        window.resize(600, 400);
        // Must be shown, since isVisible() on a child is false as long as its window is hidden.
        window.show();
    }
    void TearDown() override { xbase::workAreas().close("BIENS"); }

    // The window is the parent, but the caller owns the grid. The pointer goes out of scope before
    // the fixture's window is destroyed, and a dying Qt child leaves its parent, so it is not
    // deleted twice.
    std::unique_ptr<GrilleBiens> grille(bool multi = true) {
        auto g = std::make_unique<GrilleBiens>(&window);
        // Written in lower case on purpose of the lookup: the area was registered as BIENS and
        // must still be found.
        g->setMcficselection("biens");
        g->pbmulti = multi;
        g->resize(580, 300);
        g->Init();
        g->show();
        return g;
    }
    // Marks by record number.
    std::vector<bool> marks() const {
        std::vector<bool> m;
        for (int64_t r = 1; r <= cursor->recordCount(); ++r) m.push_back(cursor->row(r)[5].boolean());
        return m;
    }
    static void clickRow(VcxGridMulti& g, int row, Qt::KeyboardModifiers mod = {},
                         int column = 0) {
        QWidget* vp = g.grMulti()->viewport();
        // The row is a place on screen, not a record number; after a sort the two differ. The
        // click lands in the middle of the cell.
        const QRect r = g.grMulti()->visualRect(g.modeleLignes()->index(row, column));
        QTest::mouseClick(vp, Qt::LeftButton, mod, r.center());
    }
    static std::vector<std::string> rowsShown(VcxGridMulti& g) {
        std::vector<std::string> out;
        for (int r = 0; r < g.modeleLignes()->rowCount(); ++r)
            out.push_back(g.modeleLignes()->index(r, 0).data().toString().trimmed().toStdString());
        return out;
    }
};

}  // namespace

TEST_F(GridMultiFixture, ColumnsCaptionsAndSortTags) {
    auto g = grille();
    ASSERT_EQ(g->modeleLignes()->columnCount(), 6);
    EXPECT_EQ(g->modeleLignes()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cap VILLE"));
    EXPECT_TRUE(g->grMulti()->isColumnHidden(5));
    EXPECT_FALSE(g->grMulti()->isColumnHidden(0));
    // Cells are read-only, so a click can serve to mark the row without opening an editor.
    EXPECT_EQ(g->modeleLignes()->flags(g->modeleLignes()->index(0, 0)) & Qt::ItemIsEditable,
              Qt::ItemFlags{});
    const EtatTriCurseur* e = etatTriCurseur("BIENS");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nbFields, 6);
    EXPECT_EQ(e->captions[3].champ, "PRIX");
    EXPECT_EQ(e->captions[3].tooltip, "Bulle PRIX");
    // Two tags per field but the memo.
    std::vector<std::string> tags;
    // Tags are numbered from 1.
    for (int i = 1; i <= xbase::tagCount("BIENS"); ++i) tags.push_back(xbase::tagName(i, "BIENS"));
    // A tag is I, up to eight characters of the field name, then A or D for the direction.
    // SELECTION has nine, so its tags are cut to ISELECTIOA and ISELECTIOD.
    EXPECT_EQ(tags, (std::vector<std::string>{"INOMA", "INOMD", "IVILLEA", "IVILLED", "IDATEVA",
                                              "IDATEVD", "IPRIXA", "IPRIXD", "ISELECTIOA",
                                              "ISELECTIOD"}));
    // The cursor keeps its order; the counter shows nothing marked of five.
    EXPECT_EQ(xbase::orderName("BIENS"), "");
    EXPECT_EQ(g->npropnbreselect(), 0);
    EXPECT_EQ(g->npropnbretotal(), 5);
    EXPECT_TRUE(g->selection()->isVisible());
}

TEST_F(GridMultiFixture, ClickShiftClickAndShiftArrows) {
    auto g = grille();
    // A plain click toggles the mark and makes the record the anchor, kept in pioldrecno; the
    // second click on the same row takes the mark off again.
    clickRow(*g, 0);
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(g->pioldrecno, 1);
    clickRow(*g, 0);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false, false}));
    // Anchor on row 2, row 4 marked already; Shift+click on row 5 marks from
    // the anchor down, row 4 stays marked, row 5 by its own click.
    clickRow(*g, 3);
    clickRow(*g, 1);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, true, false}));
    clickRow(*g, 4, Qt::ShiftModifier);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, true, true, true}));
    // The Shift+click has moved the anchor to the row it landed on.
    EXPECT_EQ(g->pioldrecno, 5);
    EXPECT_EQ(g->npropnbreselect(), 4);
    EXPECT_EQ(g->selection()->LblNbreSelect()->text(), QStringLiteral("4"));
    // Shift+click upward from the anchor (row 5) to row 1: only marks.
    clickRow(*g, 2);  // unmarks row 3, anchor 3
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, true, true}));
    // The anchor is record 3, left there by the click that unmarked it. The range upward marks
    // records 3 and 1, and record 2 keeps its mark.
    clickRow(*g, 0, Qt::ShiftModifier);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true, true}));

    // Shift+Down marks the next record; at the last one nothing moves.
    for (auto& v : {1, 2, 3, 4, 5}) cursor->go(v), cursor->put(5, Value::logical(false));
    clickRow(*g, 2);  // marks row 3
    QTest::keyClick(g->grMulti(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(g->grMulti()->currentIndex().row(), 3);
    QTest::keyClick(g->grMulti(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(g->grMulti(), Qt::Key_Down, Qt::ShiftModifier);  // on the last: nothing
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(g->grMulti()->currentIndex().row(), 4);
    EXPECT_EQ(g->pioldrecno, 3);  // the anchor does not change
    // Five records were marked before the direct clearing. A counter that just added the three new
    // marks would show 8, so 3 means that it follows the cursor.
    EXPECT_EQ(g->selection()->LblNbreSelect()->text(), QStringLiteral("3"));
    clickRow(*g, 0);  // unmark nothing: marks row 1
    QTest::keyClick(g->grMulti(), Qt::Key_Up, Qt::ShiftModifier);  // on the first: nothing
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, true, true, true}));
    // Marked rows take the marked-row colours.
    EXPECT_EQ(g->modeleLignes()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(),
              QColor(255, 128, 128));
    EXPECT_EQ(g->modeleLignes()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 255));
}

TEST_F(GridMultiFixture, SingleSelectionMode) {
    auto g = grille(false);
    // In this mode Init() itself marks the first record, before any click.
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_FALSE(g->selection()->isVisible());
    EXPECT_TRUE(g->grMulti()->verticalHeader()->isVisible());
    // With the selection panel hidden, the table takes the whole area, and it must still do so
    // after the resize below.
    EXPECT_EQ(g->grMulti()->geometry(), g->rect());
    clickRow(*g, 3);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, true, false}));
    // A second click keeps the mark instead of toggling it, so one record stays marked.
    clickRow(*g, 3);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, true, false}));
    clickRow(*g, 1, Qt::ShiftModifier);  // no extension in this mode
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false, false}));
    g->resize(300, 200);
    EXPECT_EQ(g->grMulti()->geometry(), g->rect());
    // Sorting keeps the one mark.
    EXPECT_TRUE(g->mtricolonne(1));
    EXPECT_EQ(g->npropnbreselect(), 1);
}

TEST_F(GridMultiFixture, HeaderSortAscendingDescendingAndMovedColumns) {
    auto g = grille();
    // Takes a logical column and asks the header where it stands now, so it still works after
    // columns have been dragged. It clicks the middle because a press near an edge could start a
    // resize.
    auto clickHeader = [&](int logical) {
        QHeaderView* h = g->grMulti()->horizontalHeader();
        const int x = h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    };
    clickHeader(0);
    EXPECT_EQ(xbase::orderName("BIENS"), "INOMA");
    // Character keys ignore case and leading blanks.
    EXPECT_EQ(rowsShown(*g), (std::vector<std::string>{"Andre", "bernard", "durand", "Martin", "Petit"}));
    // The same header again reverses the direction; a different header starts ascending.
    clickHeader(0);
    EXPECT_EQ(xbase::orderName("BIENS"), "INOMD");
    EXPECT_EQ(rowsShown(*g), (std::vector<std::string>{"Petit", "Martin", "durand", "bernard", "Andre"}));
    clickHeader(2);  // another header: ascending on dates
    EXPECT_EQ(xbase::orderName("BIENS"), "IDATEVA");
    EXPECT_EQ(rowsShown(*g), (std::vector<std::string>{"Petit", "Martin", "durand", "Andre", "bernard"}));
    EXPECT_EQ(g->grMulti()->currentIndex().column(), 2);
    EXPECT_EQ(etatTriCurseur("BIENS")->sens, "A");
    // A memo column does not sort.
    EXPECT_FALSE(g->mtricolonne(5));
    EXPECT_EQ(xbase::orderName("BIENS"), "IDATEVA");
    // Columns dragged into another order: the field of the clicked column.
    g->grMulti()->horizontalHeader()->moveSection(3, 0);  // PRIX first
    // PRIX now stands first on screen. Using the screen position instead of the logical column
    // would sort by NOM.
    clickHeader(3);
    EXPECT_EQ(xbase::orderName("BIENS"), "IPRIXA");
    EXPECT_EQ(rowsShown(*g), (std::vector<std::string>{"Martin", "Andre", "bernard", "durand", "Petit"}));
    // The pointer goes to the anchor after a sort.
    clickRow(*g, 4);  // Petit, record 4
    clickHeader(1);
    // The sort by town would start at Albi, record 2, but the pointer is put back on the clicked
    // record.
    EXPECT_EQ(cursor->recno(), 4);
}

// Both names begin with ADRESSEL, so cutting them to eight characters would give one tag name for
// two fields.
TEST(GridMultiTags, FieldsSharingEightCharactersKeepTheirOwnSort) {
    std::vector<FieldDef> f{{"ADRESSELI1", Type::Character, 10},
                            {"ADRESSELI2", Type::Character, 10},
                            {"SELECTION", Type::Logical, 1}};
    auto c = std::make_shared<xbase::MemCursor>(
        f, std::vector<std::vector<Value>>{
               {Value::text("b"), Value::text("y"), Value::logical(false)},
               {Value::text("a"), Value::text("z"), Value::logical(false)},
               {Value::text("c"), Value::text("x"), Value::logical(false)}});
    xbase::workAreas().useCursor(c, "ADR");
    {
        GrilleBiens g;
        g.setMcficselection("ADR");
        g.Init();
        EXPECT_EQ(g.tagTri("ADRESSELI1", 'A'), "IADRESSELA");
        // The second field gets six characters of its name and its number, 02, which keeps the tag
        // at ten characters.
        EXPECT_EQ(g.tagTri("ADRESSELI2", 'D'), "IADRESS02D");
        EXPECT_TRUE(g.mtricolonne(1));
        std::vector<int64_t> order;
        // Walking the cursor follows the active order: a, b, c are records 2, 1, 3. The second
        // field gives x, y, z as records 3, 1, 2, so each sort used its own key.
        for (c->goTop(); !c->eof(); c->skip()) order.push_back(c->recno());
        EXPECT_EQ(order, (std::vector<int64_t>{2, 1, 3}));
        EXPECT_TRUE(g.mtricolonne(2));
        order.clear();
        for (c->goTop(); !c->eof(); c->skip()) order.push_back(c->recno());
        EXPECT_EQ(order, (std::vector<int64_t>{3, 1, 2}));
    }
    xbase::workAreas().close("ADR");
}

TEST_F(GridMultiFixture, TwoGridsOnOneAliasShareTheirStateWhileBothLive) {
    auto a = grille();
    {
        auto b = grille();
        EXPECT_TRUE(b->mtricolonne(2));
        EXPECT_EQ(etatTriCurseur("BIENS")->champTri, "VILLE");
    }
    // The first grid keeps the state the second released.
    ASSERT_NE(etatTriCurseur("BIENS"), nullptr);
    EXPECT_TRUE(a->mtricolonne(2));
    // The second grid had sorted VILLE ascending. The first grid's sort on the same column turns
    // it to descending, which shows that it read the shared state.
    EXPECT_EQ(etatTriCurseur("BIENS")->sens, "D");
    a.reset();
    // The state goes away with the last grid on the alias.
    EXPECT_EQ(etatTriCurseur("BIENS"), nullptr);
}

TEST_F(GridMultiFixture, MarkedRowsModelUnderTheModelTester) {
    auto g = grille();
    QAbstractItemModelTester tester(g->modeleLignes(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    clickRow(*g, 2);
    // Appended through the cursor with its mark already set, so the model has to take in both the
    // new row and the mark.
    cursor->appendRecord({Value::text("Zoe"), Value::text("Metz"), Value::dateYmd(2024, 2, 1),
                          Value::number(50, 8, 0), Value::text("", true), Value::logical(true)});
    EXPECT_EQ(g->modeleLignes()->rowCount(), 6);
    EXPECT_TRUE(g->mtricolonne(1));
    cursor->go(2);
    cursor->remove();
    g->grMulti()->modele()->reload();
    // marquee() takes a row, so record 6 is first turned into its row in the current order. The
    // mark must still belong to Zoe after the sort and the deletion.
    EXPECT_TRUE(g->modeleLignes()->marquee(g->grMulti()->modele()->rowOf(6)));
}

TEST_F(GridMultiFixture, SavedLayoutSortAndIndexFallback) {
    auto g = grille();
    // This key must equal GRID_ID in the table below, or mtri() would find no saved record for the
    // grid.
    g->setGrid_id("biens_multi");
    std::vector<FieldDef> f{{"GRID_ID", Type::Character, 40}, {"COL_NO", Type::Numeric, 2},
                            {"COL_WIDTH", Type::Numeric, 3}, {"COL_ORDER", Type::Numeric, 2},
                            {"ROW_HIGHT", Type::Numeric, 3}};
    // Column 1 stands at place 4: the sort takes field 4, PRIX.
    xbase::workAreas().useCursor(
        std::make_shared<xbase::MemCursor>(
            f, std::vector<std::vector<Value>>{{Value::text("biens_multi"), Value::number(1, 2, 0),
                                                Value::number(80, 3, 0), Value::number(4, 2, 0),
                                                Value::number(16, 3, 0)}}),
        "Grid_Dim");
    // The saved record for column 1 has 4 in COL_ORDER, and it is this place that picks the field.
    g->mtri(1);
    EXPECT_EQ(xbase::orderName("BIENS"), "IPRIXA");
    EXPECT_EQ(cursor->recno(), 2);  // the first in that order
    // No row for column 2: psindex, when set.
    g->mtri(2);
    EXPECT_EQ(xbase::orderName("BIENS"), "IPRIXA");
    // Holds a whole tag name, direction included, so the towns run from Lyon down to Albi.
    g->psindex = "IVILLED";
    g->mtri(2);
    EXPECT_EQ(xbase::orderName("BIENS"), "IVILLED");
    EXPECT_EQ(rowsShown(*g), (std::vector<std::string>{"durand", "Petit", "bernard", "Andre", "Martin"}));
    xbase::workAreas().close("Grid_Dim");
}

TEST(GridMultiSql, ServerDateTimesShowAsDates) {
    zdtest::GlobalsGuard guard;
    globals().gcsql = "O";
    std::vector<FieldDef> f{{"LIB", Type::Character, 10},
                            {"QUAND", Type::DateTime, 8, 0, true},
                            {"SELECTION", Type::Logical, 1}};
    auto c = std::make_shared<xbase::MemCursor>(
        f, std::vector<std::vector<Value>>{
               {Value::text("a"), Value::dateTime(xbase::julianFromYmd(2024, 3, 5), 3600000),
                Value::logical(false)},
               {Value::text("b"), Value::null(Type::DateTime), Value::logical(false)}});
    xbase::workAreas().useCursor(c, "SQLC");
    {
        VcxGridMulti g;
        g.setMcficselection("SQLC");
        g.Init();
        // The time part is dropped and the day comes first.
        EXPECT_EQ(g.modeleLignes()->index(0, 1).data().toString(), QStringLiteral("05/03/2024"));
        // A null gives no value at all, so the cell stays empty instead of showing some default
        // date.
        EXPECT_FALSE(g.modeleLignes()->index(1, 1).data().isValid());
    }
    xbase::workAreas().close("SQLC");
}
