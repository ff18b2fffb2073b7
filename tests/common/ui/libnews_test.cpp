#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFile>

#include "common/ui/vcxlibnews.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;

namespace {

xbase::Value dayFromToday(int offset) {
    const QDate d = QDate::currentDate().addDays(offset);
    return xbase::Value::dateYmd(d.year(), d.month(), d.day());
}

struct Item {
    int num;
    bool published = true, read = false;
    int from = -1, to = 1;  // days from today
    const char* teaser = "Nouveau";
    const char* title = "Titre";
};

struct NewsFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir dir;
    QWidget window;
    VcxLibNews* news = nullptr;

    void SetUp() override { xbase::workAreas().closeAll(); }
    void TearDown() override { xbase::workAreas().closeAll(); }

    void table(const std::vector<Item>& items) {
        const std::string folder = dir.path.toStdString() + "/";
        using T = xbase::Type;
        xbase::Table::create(folder + "News.dbf",
                             {{"NUMORDRE", T::Numeric, 5, 0}, {"STATUT", T::Logical, 1, 0},
                              {"DATACT", T::Date, 8, 0},      {"DATECH", T::Date, 8, 0},
                              {"LU", T::Logical, 1, 0},       {"COULEUR", T::Numeric, 10, 0},
                              {"ACCROCHE", T::Character, 30, 0}, {"TITRE", T::Character, 60, 0}});
        xbase::UseOptions o;
        o.exclusive = true;
        xbase::workAreas().use(folder + "News", o);
        xbase::Cursor& c = xbase::workAreas().cursor();
        // Written out of order: the ticker follows numordre.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            c.appendRecord({xbase::Value::number(it->num, 5, 0), xbase::Value::logical(it->published),
                            dayFromToday(it->from), dayFromToday(it->to),
                            xbase::Value::logical(it->read), xbase::Value::number(255, 10, 0),
                            xbase::Value::text(xbase::padRight(it->teaser, 30)),
                            xbase::Value::text(xbase::padRight(it->title, 60))});
        xbase::indexOn({"numordre", "NUMORDRE", "", false, false});
        xbase::workAreas().closeAll();
        globals().grepuser = folder;
        news = new VcxLibNews(&window);
        news->resize(300, 24);
        news->init();
    }
    // The caller's own table AGENTS (NOM), current and in the order nom.
    static xbase::Cursor& callersTable(const std::vector<const char*>& names) {
        xbase::FieldDef f;
        f.name = "NOM";
        f.type = xbase::Type::Character;
        f.width = 4;
        std::vector<std::vector<xbase::Value>> rows;
        for (const char* n : names) rows.push_back({xbase::Value::text(n)});
        xbase::workAreas().useCursor(
            std::make_shared<xbase::MemCursor>(std::vector<xbase::FieldDef>{f}, rows), "AGENTS");
        xbase::indexOn({"nom", "NOM", "", false, false});
        return xbase::workAreas().cursor("AGENTS");
    }
    // Ticks until a new item has been read; its number.
    double nextItem(int limit = 1000) {
        const double before = news->ptopencours;
        (void)before;
        for (int i = 0; i < limit; ++i) {
            const bool reads = news->ptopencours >= news->height();
            news->tick();
            if (reads) return news->shownItem();
        }
        return -1;
    }
};

}  // namespace

TEST_F(NewsFixture, TheLineEntersPausesAndLeaves) {
    table({{1, true, false, -1, 1, "Urgent", "Nouvelle version"}});
    news->preset = true;
    news->mstart();
    EXPECT_TRUE(news->tmNews()->isActive());
    EXPECT_EQ(news->tmNews()->interval(), 100);
    news->mstop();
    const int hd = news->lblDate()->height();
    news->tick();  // reads the item and starts just above the panel
    EXPECT_EQ(news->shownItem(), 1);
    EXPECT_EQ(news->lblNews()->text(), "Nouvelle version");
    EXPECT_EQ(news->lblAccroche()->text(), "  Urgent  ");
    EXPECT_EQ(news->lblDate()->x(), 0);
    EXPECT_EQ(news->lblAccroche()->x(), news->lblDate()->width());
    EXPECT_EQ(news->lblNews()->x(), news->lblAccroche()->x() + news->lblAccroche()->width());
    EXPECT_EQ(news->ptopencours, -hd + 1);
    const int middle = int(news->height() / 2.0 - hd / 2.0);
    int ticks = 1;
    while (news->ptopencours < middle) news->tick(), ++ticks;
    EXPECT_EQ(ticks, middle + hd);
    EXPECT_EQ(news->lblNews()->y(), middle);
    for (int i = 0; i < 50; ++i) {
        news->tick();
        EXPECT_EQ(news->ptopencours, middle) << i;
    }
    EXPECT_EQ(giCptStop(), 50);
    news->tick();  // the pause is over
    EXPECT_EQ(news->ptopencours, middle + 1);
    while (news->ptopencours < news->height()) news->tick();
    EXPECT_EQ(nextItem(1), 1);  // the only unread item comes again
}

TEST_F(NewsFixture, TheRotationAndTheRequests) {
    table({{1}, {2}, {3}, {4, true, true}, {5, false}, {6, true, false, 2, 5}, {7, true, false, -9, -1}});
    news->preset = true;
    news->mstart();
    news->mstop();
    // From the current row the search looks further first.
    EXPECT_EQ(nextItem(), 2);
    EXPECT_EQ(nextItem(), 3);
    EXPECT_EQ(nextItem(), 1);  // read, unpublished and out-of-date items are passed
    EXPECT_EQ(nextItem(), 2);
    // A request for the first unread shows the first unread.
    news->paffichenews = true;
    news->pnumnews = 0;
    EXPECT_EQ(nextItem(), 1);
    EXPECT_FALSE(news->paffichenews);
    news->paffichenews = true;
    news->pnumnews = 3;
    EXPECT_EQ(nextItem(), 3);
    // A read item, or one filtered out, gives the first unread instead.
    for (double asked : {4.0, 5.0, 99.0}) {
        news->paffichenews = true;
        news->pnumnews = asked;
        EXPECT_EQ(nextItem(), 1) << asked;
        EXPECT_EQ(news->pnumnews, 0);
    }
}

TEST_F(NewsFixture, AnEmptyTeaserShowsTwoBlanks) {
    table({{1, true, false, -1, 1, "", "Sans accroche"}});
    news->preset = true;
    news->mstart();
    news->mstop();
    news->tick();
    EXPECT_EQ(news->lblAccroche()->text(), "  ");
}

TEST_F(NewsFixture, WithNothingToShowTheTableIsReadAgainAfterEachPause) {
    table({{1, true, true}, {2, false}});
    news->preset = true;
    news->mstart();
    news->mstop();
    // Each reading: a pause of 50 ticks in the middle, then the way down.
    const int middle = int(news->height() / 2.0 - news->lblDate()->height() / 2.0);
    const int cycle = 50 + news->height() - middle;
    int reads = 0;
    for (int i = 0; i < 2 * cycle + 1; ++i) {
        if (news->ptopencours >= news->height()) ++reads;
        news->tick();
        EXPECT_EQ(news->shownItem(), 0);
        EXPECT_TRUE(news->lblNews()->text().isEmpty());
    }
    EXPECT_EQ(news->lblNews()->width(), news->width());
    EXPECT_EQ(reads, 3);
}

TEST_F(NewsFixture, AMouseOnALongLineScrollsItBackAndForth) {
    table({{1, true, false, -1, 1, "Info", std::string(200, 'W').c_str()}});
    news->preset = true;
    news->mstart();
    news->mstop();
    news->tick();
    const int middle = int(news->height() / 2.0 - news->lblDate()->height() / 2.0);
    while (news->ptopencours < middle) news->tick();
    const int excess = news->lblDate()->width() + news->lblAccroche()->width() +
                       news->lblNews()->width() - news->width();
    ASSERT_GT(excess, 0);
    news->pmouseover = true;
    const int count = giCptStop();
    for (int i = 0; i < excess; ++i) news->tick();
    EXPECT_EQ(news->lblDate()->x(), -excess);
    EXPECT_EQ(news->psens, "G");
    news->tick();
    EXPECT_EQ(news->psens, "D");
    EXPECT_EQ(news->lblDate()->x(), -excess + 1);
    EXPECT_EQ(giCptStop(), count);  // the pause waits for the mouse
    news->pmouseover = false;
    news->tick();
    EXPECT_EQ(giCptStop(), count + 1);
}

TEST_F(NewsFixture, TheCallersTableOrderAndRecordAreKept) {
    table({{1}, {2}});
    xbase::Cursor& c = callersTable({"CCCC", "AAAA", "BBBB"});
    c.go(3);
    news->preset = true;
    news->mstart();
    news->mstop();
    news->tick();
    EXPECT_EQ(xbase::workAreas().alias(), "AGENTS");
    EXPECT_EQ(xbase::orderName(), "NOM");
    EXPECT_EQ(c.recno(), 3);
    c.goBottom();
    c.skip();
    ASSERT_TRUE(c.eof());
    news->tick();
    EXPECT_EQ(xbase::workAreas().alias(), "AGENTS");
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(xbase::workAreas().used(VcxLibNews::kAlias));
}

// A read that fails (the news table gone) leaves the tick with its error:
// the pointer is the default one again and the caller's table is current,
// in its order, on its record.
TEST_F(NewsFixture, AFailedReadPutsThePointerAndTheCallersTableBack) {
    table({{1}});
    ASSERT_TRUE(QFile::remove(dir.path + "/News.dbf"));
    xbase::Cursor& c = callersTable({"CCCC", "AAAA"});
    c.go(1);
    news->preset = true;
    news->mstart();
    news->mstop();
    EXPECT_ANY_THROW(news->tick());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(xbase::workAreas().alias(), "AGENTS");
    EXPECT_EQ(xbase::orderName(), "NOM");
    EXPECT_EQ(c.recno(), 1);
}

TEST(NewsTable, FoundInTheHostsProfileSubfolder) {
    zdtest::GlobalsGuard guard;
    globals().grepuser = "C:\\PROFIL\\";
    EXPECT_EQ(VcxLibNews::newsTablePath(), "C:\\PROFIL\\News.dbf");
}
