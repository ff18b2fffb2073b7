// Work areas as recorded behaviour: each row is an action and the state it
// leaves (current area, alias, record number, BOF, EOF, error number).
#include "platform/xbase/workarea.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::TempDir;

void makeTable(const std::string& path, int rows) {
    FieldDef f;
    f.name = "K";
    f.type = Type::Numeric;
    f.width = 3;
    Table::create(path, {f});
    auto t = Table::open(path, true);
    for (int i = 1; i <= rows; ++i) t->appendRecord({Value::number(i)});
}

UseOptions in(int area, std::string alias = {}, bool again = false, bool select = false) {
    UseOptions o;
    o.area = area;
    o.alias = std::move(alias);
    o.again = again;
    o.select = select;
    return o;
}

class WorkAreaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        workAreas().closeAll();
        makeTable(dir.file("a.dbf"), 3);
        makeTable(dir.file("b.dbf"), 2);
        makeTable(dir.file("c.dbf"), 1);
    }
    void TearDown() override {
        workAreas().closeAll();
        installIndexes();  // later tests in this process expect the real opener back
        setPathMapper(nullptr);
    }
    TempDir dir;
};

}  // namespace

TEST_F(WorkAreaTest, RecordedActions) {
    WorkAreas& w = workAreas();
    const std::string a = dir.file("a"), b = dir.file("b.dbf");
    std::unique_ptr<WorkAreas::Saved> saved;
    struct Row {
        const char* action;
        std::function<void()> run;
        int area;
        const char* alias;
        int64_t recno;
        bool bof, eof;
        int error;
    };
    std::vector<Row> rows = {
        {"select 1", [&] { w.select(1); }, 1, "", 0, false, false, 0},
        {"use a (extension added)", [&] { w.use(a); }, 1, "A", 1, false, false, 0},
        {"skip -1", [&] { w.cursor().skip(-1); }, 1, "A", 1, true, false, 0},
        {"go bottom", [&] { w.cursor().goBottom(); }, 1, "A", 3, false, false, 0},
        {"skip", [&] { w.cursor().skip(); }, 1, "A", 4, false, true, 0},
        {"select 0", [&] { w.select(0); }, 2, "", 0, false, false, 0},
        {"use b", [&] { w.use(b); }, 2, "B", 1, false, false, 0},
        {"use a in 0 without again", [&] { w.use(a, in(kFreeArea)); }, 2, "B", 1, false, false,
         kFileInUseHere},
        {"use a again alias a2 in 0", [&] { w.use(a, in(kFreeArea, "a2", true)); }, 2, "B", 1,
         false, false, 0},
        {"select a2", [&] { w.select("a2"); }, 3, "A2", 1, false, false, 0},
        {"a2 moves on its own", [&] { w.cursor().go(2); }, 3, "A2", 2, false, false, 0},
        {"select A keeps its pointer", [&] { w.select("A"); }, 1, "A", 4, false, true, 0},
        {"select 3", [&] { w.select(3); }, 3, "A2", 2, false, false, 0},
        {"use c alias A: alias in use, area emptied",
         [&] { w.use(dir.file("c"), in(kCurrentArea, "A")); }, 3, "", 0, false, false, kAliasInUse},
        {"select nope", [&] { w.select("nope"); }, 3, "", 0, false, false, kAliasNotFound},
        {"remember, select b",
         [&] { saved = std::make_unique<WorkAreas::Saved>(w), w.select("b"); }, 2, "B", 1, false,
         false, 0},
        {"restore the selection", [&] { saved->restore(); }, 3, "", 0, false, false, 0},
        {"select b, remember, select a",
         [&] { w.select("b"), saved = std::make_unique<WorkAreas::Saved>(w), w.select("a"); }, 1,
         "A", 4, false, true, 0},
        {"restore selects b again", [&] { saved->restore(); }, 2, "B", 1, false, false, 0},
        {"use a in the area of its alias (reopen in place)",
         [&] { w.use(a, in(kAliasArea, "", false, true)); }, 1, "A", 1, false, false, 0},
        {"use: closes the current area", [&] { w.close(); }, 1, "", 0, false, false, 0},
        {"select 0 is the lowest free area", [&] { w.select(0); }, 1, "", 0, false, false, 0},
        {"use missing table", [&] { w.use(dir.file("none")); }, 1, "", 0, false, false,
         kFileNotFound},
        {"select 32768", [&] { w.select(32768); }, 1, "", 0, false, false, kInvalidAreaNumber},
        {"close all", [&] { w.closeAll(); }, 1, "", 0, false, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.action);
        int err = 0;
        try {
            r.run();
        } catch (const Error& e) {
            err = e.number();
        }
        EXPECT_EQ(err, r.error);
        EXPECT_EQ(w.selected(), r.area);
        EXPECT_EQ(w.alias(), r.alias);
        EXPECT_EQ(w.recno(), r.recno);
        EXPECT_EQ(w.bof(), r.bof);
        EXPECT_EQ(w.eof(), r.eof);
    }
    EXPECT_FALSE(w.used("A"));
    EXPECT_FALSE(w.used("B"));
}

TEST_F(WorkAreaTest, FileNamesThatAreNoNamesGetTheAreaAlias) {
    WorkAreas& w = workAreas();
    makeTable(dir.file("1A2B3C4D.dbf"), 1);
    makeTable(dir.file("my file.dbf"), 1);
    w.use(dir.file("1A2B3C4D.dbf"), in(3));
    w.use(dir.file("my file"), in(12));
    w.use(dir.file("a"), in(kFreeArea));
    EXPECT_EQ(w.areaOf("C"), 3);
    EXPECT_EQ(w.areaOf("W12"), 12);
    EXPECT_EQ(w.areaOf("A"), 1);
    EXPECT_EQ(aliasFromPath("C:\\DATA\\plsbi.DBF"), "PLSBI");
    EXPECT_EQ(aliasFromPath("tmp-x.dbf"), "");
}

TEST_F(WorkAreaTest, QueriesByAlias) {
    WorkAreas& w = workAreas();
    w.use(dir.file("a.dbf"), in(kFreeArea));
    w.use(dir.file("b.dbf"), in(kFreeArea, "bee"));
    EXPECT_EQ(w.selected(), 1);
    EXPECT_EQ(w.alias(), "A");
    EXPECT_TRUE(w.used("Bee"));
    EXPECT_EQ(w.dbf("bee"), dir.file("b.dbf"));
    EXPECT_EQ(w.reccount("bee"), 2);
    EXPECT_EQ(w.recno("bee"), 1);
    EXPECT_EQ(w.areaOf("BEE"), 2);
    EXPECT_THROW(w.recno("b"), Error);
    // RECCOUNT sees records another open appended.
    Table::open(dir.file("b.dbf"))->appendRecord({Value::number(9)});
    EXPECT_EQ(w.reccount("bee"), 3);
    w.close("bee");
    EXPECT_FALSE(w.used("bee"));
    EXPECT_EQ(w.selected(), 1);
}

TEST_F(WorkAreaTest, ExclusiveUseAndTheSetting) {
    WorkAreas& w = workAreas();
    w.use(dir.file("a.dbf"), [] {
        UseOptions o;
        o.exclusive = true;
        return o;
    }());
    EXPECT_TRUE(w.table()->exclusive());
    try {
        Table::open(dir.file("a.dbf"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kFileInUse);
    }
    // USE AGAIN shares the exclusive handle.
    w.use(dir.file("a.dbf"), in(kFreeArea, "again", true));
    EXPECT_TRUE(w.used("again"));
    w.closeAll();
    w.use(dir.file("a.dbf"));
    EXPECT_FALSE(w.table()->exclusive());
}

TEST_F(WorkAreaTest, StructuralIndexHookRunsOnUseAndIsDroppedOnClose) {
    WorkAreas& w = workAreas();
    std::vector<std::string> opened;
    std::weak_ptr<Indexes> seen;
    setStructuralIndexOpener([&](Cursor& c, const std::string& host) {
        opened.push_back(host);
        EXPECT_EQ(c.recordCount(), 3);
        // Any object stands for the index layer's set of orders here.
        auto p = std::shared_ptr<Indexes>(reinterpret_cast<Indexes*>(new int(7)),
                                          [](Indexes* i) { delete reinterpret_cast<int*>(i); });
        seen = p;
        return p;
    });
    setPathMapper([&](std::string_view p) {
        return p == "C:\\DATA\\A.DBF" ? dir.file("a.dbf") : std::string(p);
    });
    WorkArea& area = w.use("C:\\DATA\\A.DBF");
    EXPECT_EQ(opened, std::vector<std::string>{dir.file("a.dbf")});
    EXPECT_EQ(area.alias, "A");
    EXPECT_EQ(area.dbf, "C:\\DATA\\A.DBF");
    EXPECT_FALSE(seen.expired());
    w.close();
    EXPECT_TRUE(seen.expired());
}

TEST_F(WorkAreaTest, CursorsUnderAnAliasReplaceEachOther) {
    WorkAreas& w = workAreas();
    FieldDef f;
    f.name = "X";
    f.type = Type::Character;
    f.width = 2;
    w.use(dir.file("a.dbf"), in(kFreeArea));
    auto first = std::make_shared<MemCursor>(std::vector<FieldDef>{f},
                                             std::vector<std::vector<Value>>{{Value::text("1")}});
    std::weak_ptr<Cursor> gone = first;
    w.useCursor(std::move(first), "tmpsel");
    EXPECT_EQ(w.selected(), 2);
    EXPECT_EQ(w.alias(), "TMPSEL");
    EXPECT_EQ(w.reccount(), 1);
    w.select(1);
    auto second = std::make_shared<MemCursor>(std::vector<FieldDef>{f});
    w.useCursor(second, "TmpSel");
    EXPECT_TRUE(gone.expired()) << "the earlier cursor of that name is closed";
    EXPECT_EQ(w.selected(), 2);
    EXPECT_EQ(&w.cursor(), second.get());
    EXPECT_EQ(w.reccount(), 0);
    EXPECT_TRUE(w.eof());
}

TEST_F(WorkAreaTest, AliasesFollowAreasReusedAndClosed) {
    WorkAreas& w = workAreas();
    w.use(dir.file("a.dbf"), in(4));
    w.use(dir.file("b.dbf"), in(4));  // the same area under another alias
    EXPECT_EQ(w.areaOf("a"), 0);
    EXPECT_FALSE(w.used("A"));
    EXPECT_EQ(w.areaOf("b"), 4);
    w.use(dir.file("a.dbf"), in(kFreeArea, "gone"));
    w.use(dir.file("c.dbf"), in(kAliasArea, "gone"));  // replaced in its own area
    EXPECT_EQ(w.areaOf("GONE"), 1);
    EXPECT_EQ(w.reccount("gone"), 1);
    w.close("gone");
    EXPECT_EQ(w.areaOf("gone"), 0);
    EXPECT_THROW(w.select("gone"), Error);
    w.use(dir.file("a.dbf"), in(2, "gone"));
    EXPECT_EQ(w.areaOf("Gone"), 2);
    w.closeAll();
    EXPECT_EQ(w.areaOf("b"), 0);
    EXPECT_EQ(w.areaOf("gone"), 0);
}
