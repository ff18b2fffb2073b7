// The grid: colour and line settings, the table model over real cursors
// (under Qt's model tester), cells written to the file when left, and the
// remembered layout in grid_dim (DBF form and the SQL form over a scripted
// driver).
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <filesystem>

#include "common/data/sql.h"
#include "common/data/sqlcursors.h"
#include "common/ui/conventions.h"
#include "common/ui/vcxgrid.h"
#include "platform/odbc/fake_driver.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

namespace {

using xbase::Value;

// Makes a column description for the tests. The caption is read as UTF-8 so that accents survive,
// while the mask and image name are taken as Latin-1. Left-out arguments give a plain text column
// with no mask or image, 75 wide.
zd::ColonneGrille colonne(const char* champ, const char* entete,
                          zd::GenreColonne genre = zd::GenreColonne::Texte, const char* masque = "",
                          const char* image = "", int largeur = 75) {
    zd::ColonneGrille c;
    c.champ = champ;
    c.entete = QString::fromUtf8(entete);
    c.genre = genre;
    c.masque = QString::fromLatin1(masque);
    c.image = QString::fromLatin1(image);
    c.largeur = largeur;
    return c;
}

// Each row gives the five settings as text and the values that must come out. A colour number
// holds red in its lowest byte, then green, then blue: 8421631 is 255 + 128*256 + 128*65536, hence
// "255,128,128", and 65280 is pure green. The selected-row colours come back as "r,g,b" text,
// while the colours of the other rows stay numbers.
TEST(GrilleReglages, ColoursAndLinesFromTheSettings) {
    struct Case {
        const char *lignsel, *texte, *nonsel, *textenonsel, *trait;
        const char *selback, *selfore;
        long long fond, encre;
        int lignes;
    } cases[] = {
        // The application's defaults: white rows, black text, both lines.
        {"8421631", "16777215", "16777215", "0", "3", "255,128,128", "255,255,255", 16777215, 0,
         zd::kLignesDeux},
        // Empty settings take the fallbacks; the text fallback is dark blue too.
        {"", "", "", "", "", "0,0,128", "255,255,255", zd::kColorDarkBlue, zd::kColorDarkBlue,
         zd::kLignesAucune},
        // Text that is not a number counts as 0, black.
        {"abc", "abc", "abc", "abc", "1", "0,0,0", "0,0,0", 0, 0, zd::kLignesHorizontales},
        // Out of 0..white: fallbacks; a line setting of 4 draws none.
        {"-1", "16777216", "-1", "16777216", "4", "0,0,128", "255,255,255", zd::kColorDarkBlue,
         zd::kColorDarkBlue, zd::kLignesAucune},
        {"255", "65280", "16711680", "128", "2", "255,0,0", "0,255,0", 16711680, 128,
         zd::kLignesVerticales},
        {"0", "0", "0", "0", "-1", "0,0,0", "0,0,0", 0, 0, zd::kLignesAucune},
    };
    for (const Case& c : cases) {
        // A fresh settings object for each case, so that no value carries over from the row
        // before.
        zd::Globals g;
        g.gintcouleurlignsel = c.lignsel;
        g.gintcouleurtexte = c.texte;
        g.gintlignenonsel = c.nonsel;
        g.ginttextenonsel = c.textenonsel;
        g.ginttraitligncol = c.trait;
        const zd::ReglagesGrille r = zd::reglagesGrille(g);
        // The input text is added to the message because a failure inside the loop would not
        // otherwise tell which row of the table broke.
        EXPECT_EQ(r.selbackcolor, c.selback) << c.lignsel;
        EXPECT_EQ(r.selforecolor, c.selfore) << c.texte;
        EXPECT_EQ(r.fondLignes, c.fond) << c.nonsel;
        EXPECT_EQ(r.texteLignes, c.encre) << c.textenonsel;
        EXPECT_EQ(r.lignes, c.lignes) << c.trait;
    }
}

// Checks that init() carries the settings into the widget's palette, font and headers, and that
// the selected work area is the same after it as before.
TEST(GrilleReglages, InitialisationAppliesThemAndKeepsTheSelectedArea) {
    zdtest::GlobalsGuard guard;
    auto& gl = zd::globals();
    gl.gintlignenonsel = "16777215";
    gl.ginttextenonsel = "0";
    xbase::MemCursor c({{"NOM", xbase::Type::Character, 10, 0}});
    zd::VcxGrid grid;
    grid.bind("c", c, {colonne("NOM", "Nom")});
    const int area = xbase::workAreas().selected();
    grid.init();
    EXPECT_EQ(xbase::workAreas().selected(), area);
    // The test sets no selected-row colour, so this value comes from the setting as it already
    // stood in the globals.
    EXPECT_EQ(grid.selbackcolor, "255,128,128");
    EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(grid.palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(grid.font().family(), QStringLiteral("MS Sans Serif"));
    // 8 * 96 / 72 is 10.67, which rounds to 11 pixels.
    EXPECT_EQ(grid.font().pixelSize(), 11);  // 8 points at 96 dpi
    EXPECT_FALSE(grid.font().bold());
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
}

// Gives each test its own agents.dbf with four records, open in a selected work area under the
// alias "agents". Record numbers follow the list of names: 1 DURAND, 2 BERNARD, 3 ARNAUD, 4 COLIN.
// The tests rely on these numbers, and on model rows counting from 0 where records count from 1.
class GrilleTable : public ::testing::Test {
  protected:
    void SetUp() override {
        // Work areas are shared by the whole process, so tables left open by an earlier test are
        // closed before this one starts.
        xbase::workAreas().closeAll();
        // The closing slash matters: file names are simply appended to dir throughout the
        // fixtures.
        dir = zd::toCp1252(tmp.path) + "/";
        xbase::Table::create(dir + "agents.dbf", {{"CODE", xbase::Type::Character, 4, 0},
                                                  {"NOM", xbase::Type::Character, 20, 0},
                                                  {"ACTIF", xbase::Type::Logical, 1, 0},
                                                  {"HEURE", xbase::Type::Character, 5, 0}});
        auto t = xbase::Table::open(dir + "agents.dbf", false);
        const char* noms[] = {"DURAND", "BERNARD", "ARNAUD", "COLIN"};
        for (int i = 0; i < 4; ++i)
            t->appendRecord({Value::text("A" + std::to_string(i + 1)), Value::text(noms[i]),
                             Value::logical(false), Value::text("08:00")});
        // Lets go of this handle before the work area opens the same file.
        t.reset();
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        // The new area must be the selected one, because the tests fetch their table with
        // workAreas().cursor() and give no alias.
        o.select = true;
        xbase::workAreas().use(dir + "agents", o);
    }
    // gtest runs TearDown before it destroys the fixture's members, so the tables are closed
    // before tmp goes away.
    void TearDown() override { xbase::workAreas().closeAll(); }

    // The tests address these columns by position: 0 CODE, 1 NOM, 2 ACTIF as a check box, 3 HEURE
    // with an input mask, 4 an image button that has no field behind it.
    static std::vector<zd::ColonneGrille> colonnes() {
        return {colonne("CODE", "Code"), colonne("NOM", "Nom"),
                colonne("ACTIF", "Actif", zd::GenreColonne::Case),
                colonne("HEURE", "Heure", zd::GenreColonne::Masque, "99:99"),
                colonne("", "", zd::GenreColonne::BoutonImage, "", "modifier32.png")};
    }
    // What another program reads from the file now.
    std::string onDisk(int64_t recno, const char* field) {
        // Opens the file anew on each call, so the answer comes from the table on disk and not
        // from the cursor that the grid is editing.
        auto t = xbase::Table::open(dir + "agents.dbf", false);
        t->go(recno);
        Value v = t->get(field);
        // Text comes back padded to the field's width, so callers must add the blanks to what they
        // expect. A logical value is turned into ".T." or ".F.".
        return v.type() == xbase::Type::Logical ? (v.boolean() ? ".T." : ".F.") : v.str();
    }

    zdtest::GlobalsGuard guard;
    zdtest::TempDir tmp;
    std::string dir;
};

// Changes the table through its cursor and expects the model to follow. The tester runs in Fatal
// mode, so a row signal that does not match the row count stops the program at once.
TEST_F(GrilleTable, ModelFollowsAppendsDeletionsAndNewOrdersUnderTheTester) {
    xbase::Cursor& c = xbase::workAreas().cursor();
    {
        // The inner block ends the life of the model and its tester before the work area under
        // them is closed.
        zd::CursorTableModel model(c, colonnes());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("DURAND"));
        // The display text is trimmed, but this role gives the field's bytes as stored: DURAND
        // followed by 14 blanks, 20 in all.
        EXPECT_EQ(model.data(model.index(0, 1), zd::CursorTableModel::OctetsRole).toByteArray(),
                  QByteArray("DURAND").leftJustified(20, ' '));
        EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);

        // Taken while COLIN is in row 3. It has to move with the record: to row 2 once BERNARD is
        // hidden, then to row 1 when the rows are sorted by name.
        QPersistentModelIndex colin = model.index(3, 1);
        // The record goes in through the cursor, not the model, so a row count of 5 shows that the
        // model hears of the append by itself. The byte C9 is É in code page 1252. No value is
        // given for HEURE.
        c.appendRecord({Value::text("A5"), Value::text("\xc9LISE"), Value::logical(true)});
        ASSERT_EQ(model.rowCount(), 5);
        EXPECT_EQ(model.data(model.index(4, 1)).toString(), QString::fromUtf8("ÉLISE"));
        EXPECT_EQ(model.data(model.index(4, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // remove() works on the current record, so the pointer is placed first.
        c.go(2);
        c.remove();  // BERNARD: hidden at once
        ASSERT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("ARNAUD"));
        EXPECT_EQ(colin.row(), 2);

        xbase::indexOn({"nom", "NOM", "", false, false});
        // After a new index the test asks for a reload before it looks at the rows; the appends,
        // deletions and recalls around it need none.
        model.reload();
        // By name: ARNAUD COLIN DURAND ÉLISE; the persistent index moved with COLIN.
        EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("ARNAUD"));
        EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("DURAND"));
        EXPECT_EQ(colin.row(), 1);
        // Rows and records now differ: row 1 shows COLIN, which is still record 4.
        EXPECT_EQ(model.recnoAt(1), 4);

        c.go(2);
        // The recalled record returns to its place in the active order, between ARNAUD and COLIN,
        // and not to the end.
        c.recall();
        EXPECT_EQ(model.rowCount(), 5);
        EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("BERNARD"));

        // Goes back to record order, then deletes DURAND so that the pack further down has a
        // record to drop.
        xbase::setOrder("");
        c.go(1);
        c.remove();
    }
    xbase::workAreas().close();
    xbase::UseOptions o;
    o.exclusive = true;
    o.select = true;
    o.area = xbase::kFreeArea;
    // A model over an exclusive table sees a pack as a new record set.
    auto& area = xbase::workAreas().use(dir + "agents", o);
    zd::CursorTableModel packed(*area.cursor, colonnes());
    QAbstractItemModelTester tester2(&packed,
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Five records are in the file and record 1 is marked deleted, which leaves four rows.
    EXPECT_EQ(packed.rowCount(), 4);
    area.table->pack();
    // The pack leaves the count at four but renumbers the records: BERNARD was record 2 and
    // becomes record 1. A model that kept its old record numbers would now show the wrong rows.
    EXPECT_EQ(packed.rowCount(), 4);
    EXPECT_EQ(packed.data(packed.index(0, 1)).toString(), QStringLiteral("BERNARD"));
}

// Follows edits from the cell editor to the file. Text and masked cells are written when the
// current cell changes, while a check box is written as soon as its state is set.
TEST_F(GrilleTable, CellReachesTheFileWhenItIsLeft) {
    xbase::Cursor& c = xbase::workAreas().cursor();
    // The window is the grid's parent, so deleting it at the end deletes the grid too.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("frmagents"));
    window->resize(600, 300);
    auto* grid = new zd::VcxGrid(window);
    grid->resize(580, 280);
    grid->bind("agents", c, colonnes());
    grid->init();
    window->show();

    // Row 1 is record 2, BERNARD.
    const QModelIndex nom = grid->model()->index(1, 1);
    grid->setCurrentIndex(nom);
    grid->edit(nom);
    // The item view creates its editor as a child of the viewport, which is where it can be found.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The blanks expected below differ because BERNARD has 7 bytes and Bérard 6, in a field of 20.
    editor->setText(QStringLiteral("Bérard"));
    // Still in the cell: nothing written yet.
    EXPECT_EQ(onDisk(2, "NOM"), std::string("BERNARD").append(13, ' '));
    // Moving to another cell is what commits the editor; there is no separate save call.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    // The file holds é as the single byte E9, while the model hands the same text back as Unicode.
    EXPECT_EQ(onDisk(2, "NOM"), std::string("B\xe9rard").append(14, ' '));
    EXPECT_EQ(grid->model()->data(nom).toString(), QStringLiteral("Bérard"));
    // The grid's current row is the table's current record.
    EXPECT_EQ(c.recno(), 3);

    const QModelIndex heure = grid->model()->index(0, 3);
    grid->setCurrentIndex(heure);
    grid->edit(heure);
    // Qt destroys a closed editor later, through a posted event. Unless that event is delivered
    // here, findChild could return the old NOM editor instead of the new one for HEURE.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->inputMask(), QStringLiteral("99:99"));
    // The mask puts the colon in by itself, so the four digits become 17:45. That fills the
    // field's five characters, which is why no blanks are expected.
    editor->setText(QStringLiteral("1745"));
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(onDisk(1, "HEURE"), "17:45");

    ASSERT_TRUE(
        grid->model()->setData(grid->model()->index(3, 2), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(onDisk(4, "ACTIF"), ".T.");

    // No row has the number -1, so this start value shows whether the signal came at all.
    int clicked = -1;
    QObject::connect(grid, &zd::VcxGrid::boutonImageClique, [&](int row, int) { clicked = row; });
    // Sends the view's own clicked signal for the button column. The grid must pass it on as
    // boutonImageClique with the same row.
    emit grid->clicked(grid->model()->index(2, 4));
    EXPECT_EQ(clicked, 2);
    delete window;
}

// This bind() is given an alias and no cursor. The grid must still be able to read its four
// records after every work area has been closed, so it cannot depend on the area to keep the
// cursor alive.
TEST_F(GrilleTable, GridBoundByAliasOutlivesTheClosedTable) {
    auto* grid = new zd::VcxGrid;
    grid->bind("agents", colonnes());
    xbase::workAreas().closeAll();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->data(grid->model()->index(3, 1)).toString(), QStringLiteral("COLIN"));
    delete grid;
    try {
        // The pointer is set before bind() throws, so the delete at the end frees this second grid
        // and not the first one again.
        grid = new zd::VcxGrid;
        grid->bind("absent", colonnes());
        // Reached when bind() accepts an unknown alias, which has to fail the test.
        ADD_FAILURE();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kAliasNotFound);
    }
    delete grid;
}

// Layout store: a grid of three columns in window "frmagents".
class GrilleDisposition : public GrilleTable {
  protected:
    // A window holding one grid, as a user would open it. The grid belongs to the window and dies
    // with it, and that is when the layout is saved, so the tests end a block to trigger a save.
    // init() is left to the caller, who may first set grid_id or queue the driver's answers.
    struct Fenetre {
        QWidget window;
        zd::VcxGrid* grid;
        explicit Fenetre(xbase::Cursor& c) {
            window.setObjectName(QStringLiteral("frmagents"));
            grid = new zd::VcxGrid(&window);
            grid->bind("agents", c,
                       {colonne("CODE", "Code", zd::GenreColonne::Texte, "", "", 40),
                        colonne("NOM", "Nom", zd::GenreColonne::Texte, "", "", 150),
                        colonne("HEURE", "Heure", zd::GenreColonne::Texte, "", "", 60)});
            // The designed row height, expected wherever the store gives no usable one.
            grid->setHauteurLigne(22);
        }
    };
    // One stored record: the grid's key, then column number, width, place and row height. The
    // comparison lets whole lists be checked at once.
    struct Ligne {
        std::string key;
        int no, width, order, height;
        bool operator==(const Ligne&) const = default;
    };
    // Reads the stored layout in record order, through a handle of its own.
    std::vector<Ligne> rows() {
        std::vector<Ligne> r;
        auto t = xbase::Table::open(dir + "grid_dim.dbf", false);
        for (t->goTop(); !t->eof(); t->skip()) {
            std::string k = t->get("GRID_ID").str();
            // Cuts the blanks that pad the key. For a key of blanks alone find_last_not_of gives
            // npos, and npos + 1 is 0, so the whole text is erased.
            k.erase(k.find_last_not_of(' ') + 1);
            r.push_back({k, int(t->get("COL_NO").num()), int(t->get("COL_WIDTH").num()),
                         int(t->get("COL_ORDER").num()), int(t->get("ROW_HIGHT").num())});
        }
        return r;
    }
    bool tableExists() { return std::filesystem::exists(dir + "grid_dim.dbf"); }
};

TEST_F(GrilleDisposition, DbfTableIsCreatedAtTheFirstSaveThenRestored) {
    zd::globals().glogiciel = "J";
    // For this product the test expects grid_dim.dbf in the folder named here.
    zd::globals().grepdossier = dir;
    xbase::Cursor& c = xbase::workAreas().cursor();
    {
        Fenetre f(c);
        f.grid->init();
        EXPECT_FALSE(tableExists());  // nothing is created at creation
        // Column numbers in largeur() and setLargeur() start at 1, so 2 is NOM, not HEURE.
        EXPECT_EQ(f.grid->largeur(2), 150);
        EXPECT_EQ(f.grid->grid_id, "frmagents,agents");
        f.grid->setLargeur(2, 210);
        // moveSection() takes places on screen, counted from 0: the third column goes to the
        // front.
        f.grid->horizontalHeader()->moveSection(2, 0);  // HEURE first
    }
    const std::string k = "frmagents,agents";
    // Records stay in column order and the move shows in the third number: CODE goes from place 1
    // to 2, NOM from 2 to 3 and HEURE from 3 to 1. The designed height of 22 is written on each
    // record.
    EXPECT_EQ(rows(),
              (std::vector<Ligne>{{k, 1, 40, 2, 22}, {k, 2, 210, 3, 22}, {k, 3, 60, 1, 22}}));
    {
        Fenetre f(c);
        f.grid->init();
        EXPECT_EQ(f.grid->largeur(2), 210);
        // Place 0 on screen holds logical column 2, HEURE, so the saved order was applied and not
        // just the widths.
        EXPECT_EQ(f.grid->horizontalHeader()->logicalIndex(0), 2);
        EXPECT_EQ(f.grid->horizontalHeader()->logicalIndex(1), 0);
        EXPECT_EQ(f.grid->hauteurLigne(), 22);
    }
    EXPECT_EQ(rows().size(), 3u);  // found again, not added
}

// The table already exists here but has no record for column 3. init() must apply the two records
// it finds, leave the other grid's record alone and add the missing one.
TEST_F(GrilleDisposition, MissingRowsAreRecordedAtCreationAndOnlyColumnOneGivesTheHeight) {
    zd::globals().glogiciel = "P";
    zd::globals().grepdossier = dir;
    const std::string k = "frmagents,agents";
    xbase::Table::create(dir + "grid_dim.dbf", {{"GRID_ID", xbase::Type::Character, 40, 0},
                                                {"COL_NO", xbase::Type::Numeric, 2, 0},
                                                {"COL_WIDTH", xbase::Type::Numeric, 3, 0},
                                                {"COL_ORDER", xbase::Type::Numeric, 2, 0},
                                                {"ROW_HIGHT", xbase::Type::Numeric, 3, 0}});
    {
        auto t = xbase::Table::open(dir + "grid_dim.dbf", false);
        auto row = [&](const std::string& key, int no, int w, int o, int h) {
            t->appendRecord({Value::text(key), Value::number(no), Value::number(w),
                             Value::number(o), Value::number(h)});
        };
        row("autre,agents", 1, 300, 1, 50);  // another grid's key
        row(k, 2, 90, 1, 44);                // a height outside column 1: never applied
        row(k, 1, 120, 2, 0);                // 0: the designed height stays
    }
    xbase::Cursor& c = xbase::workAreas().cursor();
    Fenetre f(c);
    f.grid->init();
    EXPECT_EQ(f.grid->largeur(1), 120);
    EXPECT_EQ(f.grid->largeur(2), 90);
    EXPECT_EQ(f.grid->hauteurLigne(), 22);
    // Column 2 was stored with place 1, so it comes first on screen.
    EXPECT_EQ(f.grid->horizontalHeader()->logicalIndex(0), 1);
    // Read while the window is still open, so the added record comes from init() and not from the
    // save at closing.
    const auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    // The record added for column 3 takes its designed width of 60, its own place and the current
    // height.
    EXPECT_EQ(r[3], (Ligne{k, 3, 60, 3, 22}));
    // Work on grid_dim must leave the caller's table selected.
    EXPECT_EQ(xbase::workAreas().alias(), "AGENTS");
}

TEST_F(GrilleDisposition, LongKeysAreFoundAgainAndProductDKeepsNothing) {
    zd::globals().glogiciel = "K";  // current folder
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    xbase::Cursor& c = xbase::workAreas().cursor();
    // Longer than the 40 characters of GRID_ID. The stored key is cut, and the second pass must
    // still match it; a comparison with the full 55 would miss and leave six records instead of
    // three.
    const std::string longKey(55, 'x');
    for (int pass = 0; pass < 2; ++pass) {
        Fenetre f(c);
        f.grid->grid_id = longKey;
        f.grid->init();
    }
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0].key, std::string(40, 'x'));
    // The area is closed before the file is removed, since some systems refuse to delete an open
    // file. With the file gone, the check below can tell whether product D creates a new one.
    xbase::workAreas().close("Grid_Dim");
    std::filesystem::remove(dir + "grid_dim.dbf");

    zd::globals().glogiciel = "D";
    {
        Fenetre f(c);
        f.grid->init();
    }
    EXPECT_FALSE(tableExists());
    // The current folder belongs to the whole process, so later tests would otherwise run inside
    // this one's temporary folder.
    std::filesystem::current_path(previous);
}

// Sends the layout store to a scripted driver instead of a DBF file. Answers are queued with
// then() and used up in the order the statements run, so each test must queue them in the order
// the grid asks: the test for the table, the read, then any inserts.
class GrilleSql : public GrilleDisposition {
  protected:
    void SetUp() override {
        GrilleDisposition::SetUp();
        zd::setSqlDriver(&driver);
        scoped = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        auto& gl = zd::globals();
        gl.gcsql = "O";
        gl.glogiciel = "J";
        gl.gcdossier = "D01";
        gl.gcfolio = "1";
    }
    void TearDown() override {
        // This cursor is kept outside the grid, so it is closed here before the next test starts
        // with other answers.
        zd::sqlCursors().close("grid_dim");
        // The driver is a member of the fixture and is about to be destroyed, so the global
        // pointer to it is cleared first.
        zd::setSqlDriver(nullptr);
        scoped.reset();
        GrilleDisposition::TearDown();
    }
    // Answer to the question whether the table exists: one row means yes. Tests for a missing
    // table queue the same column with no rows.
    static testpeer::FakeOutcome exists() {
        return testpeer::FakeOutcome::rowsOf({{"TABLE_NAME", xbase::Type::Character, 20, 0}},
                                             {{Value::text("Grid_Dim")}});
    }
    static testpeer::FakeOutcome dims(std::vector<std::vector<Value>> r) {
        return testpeer::FakeOutcome::rowsOf({{"GRID_ID", xbase::Type::Character, 40, 0},
                                              {"COL_NO", xbase::Type::Numeric, 5, 0},
                                              {"COL_WIDTH", xbase::Type::Numeric, 5, 0},
                                              {"COL_ORDER", xbase::Type::Numeric, 5, 0},
                                              {"ROW_HIGHT", xbase::Type::Numeric, 5, 0},
                                              {"PK_ID", xbase::Type::Integer, 4, 0},
                                              {"PK_DOSSIER", xbase::Type::Character, 3, 0},
                                              {"PK_FOLIO", xbase::Type::Character, 1, 0}},
                                             std::move(r));
    }
    // The values stand in the column order declared in dims(); the two must change together.
    static std::vector<Value> dim(const char* k, int no, int w, int o, int h, int id) {
        return {Value::text(k),   Value::number(no),  Value::number(w),   Value::number(o),
                Value::number(h), Value::integer(id), Value::text("D01"), Value::text("1")};
    }
    // Every bound value of the statements whose text contains part.
    std::vector<std::vector<Value>> paramsOf(const std::string& part) {
        std::vector<std::vector<Value>> r;
        // The search respects case, and the statements differ: the insert says Grid_Dim, the
        // update grid_dim.
        for (const auto& e : driver.executed)
            if (e.text.find(part) != std::string::npos) r.push_back(e.params);
        return r;
    }

    testpeer::FakeDriver driver;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    std::unique_ptr<plat::ui::ScopedBoxes> scoped;
};

TEST_F(GrilleSql, RestoreReadsTheKeysRowsAndInsertsTheMissingOnesWithBoundValues) {
    const char* k = "frmagents,agents";
    // Three answers for three statements: the table exists, records are found for columns 1 and 3,
    // and the insert for column 2 returns identity 77.
    driver.then(exists())
        .then(dims({dim(k, 1, 120, 2, 30, 11), dim(k, 3, 70, 1, 0, 13)}))
        .then(testpeer::FakeOutcome::rowsOf({{"ID", xbase::Type::Numeric, 10, 0}},
                                            {{Value::number(77)}}));
    xbase::Cursor& c = xbase::workAreas().cursor();
    Fenetre f(c);
    f.grid->init();
    EXPECT_EQ(f.grid->largeur(1), 120);
    EXPECT_EQ(f.grid->largeur(3), 70);
    // The height comes from column 1's record; the 0 on column 3 has no effect.
    EXPECT_EQ(f.grid->hauteurLigne(), 30);
    EXPECT_EQ(f.grid->horizontalHeader()->logicalIndex(0), 2);
    // Counted while the window is open, so the statements of the closing save are not among them.
    ASSERT_EQ(driver.executed.size(), 3u);
    const auto read = paramsOf("FROM Grid_Dim WHERE");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0][0].str(), k);
    EXPECT_EQ(read[0][1].str(), "D01");
    const auto ins = paramsOf("INSERT INTO Grid_Dim");
    ASSERT_EQ(ins.size(), 1u);
    // Key and numbers travel as parameters, never inside the statement.
    EXPECT_EQ(driver.executed[2].text.find(k), std::string::npos);
    EXPECT_EQ(ins[0][0].str(), k);
    EXPECT_EQ(ins[0][1].num(), 2);
    // No stored width exists for column 2, so the designed 150 is inserted.
    EXPECT_EQ(ins[0][2].num(), 150);
    // The new row is in the cursor with its identity.
    xbase::Cursor* dimc = zd::sqlCursors().find("grid_dim");
    ASSERT_NE(dimc, nullptr);
    // Two records read plus the one just inserted.
    ASSERT_EQ(dimc->recordCount(), 3);
    dimc->go(3);
    EXPECT_EQ(dimc->get("PK_ID").num(), 77);
    EXPECT_EQ(dimc->get("COL_NO").num(), 2);
    EXPECT_EQ(driver.openSessions, 0);
    EXPECT_EQ(xbase::workAreas().alias(), "AGENTS");
}

TEST_F(GrilleSql, SaveUpdatesByIdentityOnOneConnection) {
    const char* k = "frmagents,agents";
    xbase::Cursor& c = xbase::workAreas().cursor();
    {
        Fenetre f(c);
        f.grid->grid_id = k;
        driver.then(exists()).then(
            dims({dim(k, 1, 40, 1, 22, 1), dim(k, 2, 150, 2, 22, 2), dim(k, 3, 60, 3, 22, 3)}));
        f.grid->init();
        f.grid->setLargeur(3, 99);
        // Forgets what the restore did, so that the counts below belong to the save alone.
        driver.executed.clear();
        driver.connectionStrings.clear();
        // The save asks again whether the table exists and reads the records once more before it
        // updates them, so both answers are queued a second time.
        driver.then(exists()).then(
            dims({dim(k, 1, 40, 1, 22, 1), dim(k, 2, 150, 2, 22, 2), dim(k, 3, 60, 3, 22, 3)}));
    }
    EXPECT_EQ(driver.connectionStrings.size(), 1u);
    const auto upd = paramsOf("UPDATE grid_dim SET");
    // All three columns are updated, although only the width of column 3 was changed.
    ASSERT_EQ(upd.size(), 3u);
    EXPECT_EQ(upd[2][0].num(), 99);  // width
    EXPECT_EQ(upd[2][3].num(), 3);   // pk_id of column 3
    EXPECT_EQ(paramsOf("CREATE TABLE").size(), 0u);
    EXPECT_EQ(driver.openSessions, 0);
}

TEST_F(GrilleSql, SaveCreatesTheServerTableWhenMissing) {
    xbase::Cursor& c = xbase::workAreas().cursor();
    {
        Fenetre f(c);
        driver.then(
            testpeer::FakeOutcome::rowsOf({{"TABLE_NAME", xbase::Type::Character, 20, 0}}, {}));
        f.grid->init();  // no table: nothing restored, nothing created
        EXPECT_EQ(driver.executed.size(), 1u);
        // Answers for the save when the window closes: still no table, the creation succeeds, the
        // read finds nothing, then one identity for each of the three inserts.
        driver
            .then(
                testpeer::FakeOutcome::rowsOf({{"TABLE_NAME", xbase::Type::Character, 20, 0}}, {}))
            .then(testpeer::FakeOutcome::success())
            .then(dims({}));
        for (int id = 1; id <= 3; ++id)
            driver.then(testpeer::FakeOutcome::rowsOf({{"ID", xbase::Type::Numeric, 10, 0}},
                                                      {{Value::number(id)}}));
    }
    ASSERT_EQ(paramsOf("CREATE TABLE Grid_Dim").size(), 1u);
    const auto ins = paramsOf("INSERT INTO Grid_Dim");
    ASSERT_EQ(ins.size(), 3u);
    EXPECT_EQ(ins[1][1].num(), 2);
    EXPECT_EQ(ins[1][2].num(), 150);
    EXPECT_EQ(ins[1][5].str(), "D01");
    EXPECT_EQ(driver.connectionStrings.size(), 2u);  // the restore's test, then the save
    EXPECT_EQ(driver.openSessions, 0);
}

// Both the restore and the save are covered, as the checks come after the window has closed. No
// answer is queued because no statement is expected.
TEST_F(GrilleSql, ProductDOpensNoConnectionAtAll) {
    zd::globals().glogiciel = "D";
    xbase::Cursor& c = xbase::workAreas().cursor();
    {
        Fenetre f(c);
        f.grid->init();
    }
    EXPECT_TRUE(driver.connectionStrings.empty());
    EXPECT_TRUE(driver.executed.empty());
}

}  // namespace

#include <random>

#include "common/ui/rowindex.h"

namespace {

// The row index against a plain vector, through many removals and appends.
TEST(RowIndex, AgreesWithAPlainListThroughRemovalsAndAppends) {
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<int64_t> plain;
    // 3 and 301 share no factor, so the 300 values are distinct and out of order: 1 gives 4, 100
    // gives 301 and 101 gives 3.
    for (int64_t r = 1; r <= 300; ++r) plain.push_back(r * 3 % 301 + 1);
    zd::RowIndex idx;
    idx.assign(plain);
    // Above the largest starting value, 301, so an appended record number cannot repeat an
    // existing one.
    int64_t next = 1000;
    for (int step = 0; step < 2000; ++step) {
        // About two steps in three remove a row, so the list shrinks by roughly one row every
        // three steps and reaches empty well before the end. The test for empty comes first
        // because the modulo below would otherwise divide by zero.
        if (!plain.empty() && rng() % 3 != 0) {
            const int row = int(rng() % plain.size());
            ASSERT_EQ(idx.recnoAt(row), plain[size_t(row)]);
            idx.removeRow(row);
            // A removed record has no row any more. The plain list is still needed to name it,
            // which is why its own erase comes after.
            EXPECT_EQ(idx.rowOf(plain[size_t(row)]), -1);
            plain.erase(plain.begin() + row);
        } else {
            idx.append(next);
            plain.push_back(next++);
        }
        ASSERT_EQ(idx.size(), int(plain.size()));
        // The full comparison in both directions is slow, so it runs on every 97th step; the size
        // is checked on each one.
        if (step % 97 == 0)
            for (size_t i = 0; i < plain.size(); ++i) {
                ASSERT_EQ(idx.recnoAt(int(i)), plain[i]) << step;
                ASSERT_EQ(idx.rowOf(plain[i]), int(i)) << step;
            }
    }
    EXPECT_EQ(idx.shown(), plain);
    // The first row past the end must throw, and so must row 0 if the index is empty.
    EXPECT_THROW(idx.recnoAt(idx.size()), std::out_of_range);
}

}  // namespace
