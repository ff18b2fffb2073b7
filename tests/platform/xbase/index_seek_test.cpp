// The order layer: seeks, walks in tag order, tags kept current through
// edits, unique and FOR tags, in-memory cursors. Expected record numbers
// are worked out by hand from the fixtures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/xbase/error.h"
#include "platform/xbase/index.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::TempDir;

// Restores the session settings a test changes.
struct SettingsGuard {
    // Copied when the guard is constructed and written back by the destructor. As a fixture member
    // it lasts for the whole test, so a test may change settings() freely and even an early return
    // from a failed ASSERT restores them.
    Settings saved = settings();
    ~SettingsGuard() { settings() = saved; }
};

Value C(const char* s) {
    return Value::text(s);
}
// The 8 and 2 need not equal the PRIX field's 10 and 2: the numeric cases below expect such a key
// to match by value.
Value N(double d) {
    return Value::number(d, 8, 2);
}
Value D(int y, int m, int d) {
    return Value::dateYmd(y, m, d);
}

// Record numbers visited from the top in the active order.
std::vector<int64_t> walkTop(Cursor& c) {
    std::vector<int64_t> out;
    // Ends with the cursor at end of file, so a test that needs a current record afterwards has to
    // go() or seek() again.
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.recno());
    return out;
}
std::vector<int64_t> walkBottom(Cursor& c) {
    std::vector<int64_t> out;
    // Expected to be the exact reverse of walkTop, which also turns round records that share a
    // key.
    for (c.goBottom(); !c.bof(); c.skip(-1)) out.push_back(c.recno());
    return out;
}

using Recs = std::vector<int64_t>;

TagSpec spec(const char* name, const char* key, const char* cond = "", bool descending = false,
             bool unique = false) {
    return TagSpec{name, key, cond, descending, unique};
}

// A table of folders like the source folders table: key = source + type +
// dossier (8 characters), an amount and a date.
class SeekTest : public ::testing::Test {
  protected:
    // The rows go in before the tags exist, so createTag has to index existing records. Later
    // edits reach the tags through the table itself.
    void SetUp() override {
        path = dir.file("prp.dbf");
        Table::create(path, {{"SOURCE", Type::Character, 3},
                             {"TYPE", Type::Character, 1},
                             {"DOSSIER", Type::Character, 4},
                             {"PRIX", Type::Numeric, 10, 2},
                             {"LE", Type::Date, 8}});
        t = Table::open(path, true);
        struct Row {
            const char *s, *ty, *d;
            double p;
            int y, m, dd;
        };
        // recno:                 1                         2                          3
        for (Row r :
             {Row{"002", "D", "12", 150, 2021, 5, 1}, Row{"001", "D", "7", -20, 2019, 1, 1},
              Row{"002", "D", "1234", 99.5, 2021, 5, 1}, Row{"002", "X", "1", 150, 2020, 2, 29},
              Row{"003", "D", "9", 0, 2022, 12, 31}, Row{"002", "D", "12", 7, 2018, 3, 3}})
            t->appendRecord({C(r.s), C(r.ty), C(r.d), N(r.p), D(r.y, r.m, r.dd)});
        // The indexes are opened on the live table object, so the table must already be open and
        // must outlive them.
        ix = Indexes::openStructural(*t, path);
        // Tags are numbered in creation order: CODE 1, PRIX 2, LE 3, CODED 4. The key joins fields
        // at full width, 3 + 1 + 4, so record 1 is keyed "002D12" plus two blanks.
        ix->createTag(spec("CODE", "source+type+dossier"));
        ix->createTag(spec("PRIX", "prix"));
        ix->createTag(spec("LE", "le"));
        // Same key as CODE but declared descending, so the two tags can be compared on identical
        // data.
        ix->createTag(spec("CODED", "source+type+dossier", "", true));
    }
    void TearDown() override {
        // The indexes refer to the table, so they are released first.
        ix.reset();
        t.reset();
    }

    // Declared first and so destroyed last, after the table and indexes whose files lie in it.
    TempDir dir;
    SettingsGuard guard;
    std::string path;
    std::unique_ptr<Table> t;
    std::shared_ptr<Indexes> ix;
};

TEST_F(SeekTest, CaseTable) {
    // Order CODE: 001D7(2) 002D12(1) 002D12(6) 002D1234(3) 002X1(4) 003D9(5).
    struct Case {
        const char* what;
        const char* tag;
        Value key;
        // exact and deletedOn go into the session settings, while soft is passed to seek()
        // directly.
        bool exact, soft, deletedOn;
        int deleteRec;  // 0: none
        bool found;
        int64_t recno;  // 0: end of file
    };
    // Three rules decide the expected records. A blank sorts before a digit, so "002D12" with its
    // padding comes before "002D1234". Equal keys follow record number, 1 before 6. A descending
    // walk is the full reverse, 5 4 3 6 1 2, so the prefix "002D12" first meets record 3
    // (002D1234), while the padded key, matched exactly, first meets record 6.
    const Case cases[] = {
        {"padded key, exact", "CODE", C("002D12  "), true, false, true, 0, true, 1},
        {"short key, exact: no prefix match", "CODE", C("002D12"), true, false, true, 0, false, 0},
        {"short key, exact, soft: where it would be", "CODE", C("002D12"), true, true, true, 0,
         false, 1},
        {"short key, exact off: prefix", "CODE", C("002D12"), false, false, true, 0, true, 1},
        {"prefix source + D", "CODE", C("002D"), false, false, true, 0, true, 1},
        {"prefix with nothing after it", "CODE", C("004D"), false, false, true, 0, false, 0},
        {"soft seek lands on next key", "CODE", C("002E"), false, true, true, 0, false, 4},
        {"soft seek past the last key", "CODE", C("9"), false, true, true, 0, false, 0},
        {"near off: failed seek at end", "CODE", C("002E"), false, false, true, 0, false, 0},
        {"longer than the key never matches", "CODE", C("002D1234X"), false, false, true, 0, false,
         0},
        {"longer only by blanks matches", "CODE", C("002D1234  "), true, false, true, 0, true, 3},
        {"deleted first duplicate skipped", "CODE", C("002D12"), false, false, true, 1, true, 6},
        {"deleted shown when SET DELETED off", "CODE", C("002D12"), false, false, false, 1, true,
         1},
        {"only match deleted: not found", "CODE", C("001"), false, false, true, 2, false, 0},
        {"only match deleted, soft: next visible", "CODE", C("001"), false, true, true, 2, false,
         1},
        {"numeric key", "PRIX", N(150), false, false, true, 0, true, 1},
        {"numeric negative", "PRIX", N(-20), false, false, true, 0, true, 2},
        {"numeric soft", "PRIX", N(100), false, true, true, 0, false, 1},
        {"numeric missing", "PRIX", N(8), false, false, true, 0, false, 0},
        {"date key", "LE", D(2020, 2, 29), false, false, true, 0, true, 4},
        {"date duplicate: lowest record first", "LE", D(2021, 5, 1), false, false, true, 0, true,
         1},
        {"date soft", "LE", D(2021, 1, 1), false, true, true, 0, false, 1},
        {"descending: prefix finds first in walk", "CODED", C("002D12"), false, false, true, 0,
         true, 3},
        {"descending exact duplicate: highest record", "CODED", C("002D12  "), true, false, true, 0,
         true, 6},
        {"descending soft: next lower key", "CODED", C("002E"), false, true, true, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().exact = c.exact;
        settings().deleted = c.deletedOn;
        // The record is marked deleted before the order is set and the seek is made, so the seek
        // has to step over it or, with deleted off, land on it.
        if (c.deleteRec) {
            t->go(c.deleteRec);
            t->remove();
        }
        ix->setOrder(c.tag);
        EXPECT_EQ(ix->seek(c.key, c.soft), c.found);
        EXPECT_EQ(ix->found(), c.found);
        // A seek that finds nothing and is not soft must leave the cursor at end of file, not on
        // the record it stood on before.
        if (c.recno == 0) {
            EXPECT_TRUE(t->eof());
        } else {
            EXPECT_FALSE(t->eof());
            EXPECT_EQ(t->recno(), c.recno);
        }
        // The cases share one table, so the mark is taken off again for the next one. It comes
        // after the position checks because go() moves the cursor, and those checks are EXPECTs so
        // that a failure still reaches this point.
        if (c.deleteRec) {
            t->go(c.deleteRec);
            t->recall();
        }
    }
}

TEST_F(SeekTest, NearSettingIsTheDefaultForSoft) {
    // Tag names are matched without regard to case: "code" selects CODE.
    ix->setOrder("code");
    settings().near = true;
    // Without a second argument seek() takes soft from settings().near. The key after "002E" is
    // 002X1, record 4; the result is still false because landing near is not a match.
    EXPECT_FALSE(ix->seek(C("002E")));
    EXPECT_EQ(t->recno(), 4);
    settings().near = false;
    EXPECT_FALSE(ix->seek(C("002E")));
    EXPECT_TRUE(t->eof());
}

TEST_F(SeekTest, SeekErrors) {
    // Order 0 is physical order, which has no key to seek on.
    ix->setOrder(0);
    try {
        ix->seek(C("002"));
        FAIL() << "seek without an order";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kTagNotFound);
    }
    ix->setOrder("prix");
    try {
        ix->seek(C("150"));
        FAIL() << "text on a numeric tag";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kTypeMismatch);
    }
    try {
        ix->setOrder("nosuch");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kTagNotFound);
    }
    // Only four tags exist, so a number past the last one throws, just as an unknown name does.
    EXPECT_THROW(ix->setOrder(9), Error);
}

TEST_F(SeekTest, OrdersByNameAndNumberAndDirection) {
    EXPECT_EQ(ix->tagCount(), 4);
    EXPECT_EQ(ix->tagName(1), "CODE");
    EXPECT_EQ(ix->tagName(4), "CODED");
    // Asking for the name of a tag past the last gives an empty name rather than an error.
    EXPECT_EQ(ix->tagName(5), "");
    ix->setOrder(1);
    EXPECT_EQ(ix->orderName(), "CODE");
    EXPECT_EQ(walkTop(*t), (Recs{2, 1, 6, 3, 4, 5}));
    // Records 1 and 6 share a key, so going backwards 6 comes before 1.
    EXPECT_EQ(walkBottom(*t), (Recs{5, 4, 3, 6, 1, 2}));
    ix->setOrder("code", true);  // SET ORDER TO code DESCENDING
    EXPECT_TRUE(ix->descending());
    EXPECT_EQ(walkTop(*t), (Recs{5, 4, 3, 6, 1, 2}));
    // With no direction given the tag's own applies, and the descending override set for CODE just
    // above does not matter.
    ix->setOrder("coded");
    EXPECT_EQ(walkTop(*t), (Recs{5, 4, 3, 6, 1, 2}));
    ix->setOrder("coded", false);  // ASCENDING overrides the tag's own
    EXPECT_EQ(walkTop(*t), (Recs{2, 1, 6, 3, 4, 5}));
    ix->setOrder("prix");
    // The amounts in order are -20, 0, 7, 99.5, 150, 150, with the two 150s in record order.
    EXPECT_EQ(walkTop(*t), (Recs{2, 5, 6, 3, 1, 4}));
    ix->setOrder(0);
    EXPECT_EQ(ix->orderName(), "");
    EXPECT_EQ(walkTop(*t), (Recs{1, 2, 3, 4, 5, 6}));
}

TEST_F(SeekTest, WalkHonoursFilterAndDeleted) {
    ix->setOrder("code");
    // go() takes a record number whatever the active order, not a position in the tag.
    t->go(6);
    t->remove();
    t->setFilter([](Cursor& c) { return c.get("TYPE").str() == "D"; });
    // From 2 1 6 3 4 5 the walk drops 6 as deleted and 4 as type X. The test does not set deleted,
    // so it relies on the default being on.
    EXPECT_EQ(walkTop(*t), (Recs{2, 1, 3, 5}));
    // A seek obeys the filter too: 002X1 is filtered out, soft lands past it.
    EXPECT_FALSE(ix->seek(C("002X"), true));
    EXPECT_EQ(t->recno(), 5);
    t->clearFilter();
}

TEST_F(SeekTest, EditsKeepEveryTagCurrent) {
    ix->setOrder("code");
    // ASSERT, because the put() below writes to whatever record the seek left current.
    ASSERT_TRUE(ix->seek(C("003")));
    t->put("SOURCE", C("000"));  // record 5 moves to the top
    EXPECT_EQ(walkTop(*t), (Recs{5, 2, 1, 6, 3, 4}));
    t->appendRecord({C("002"), C("D"), C("13"), N(1), D(2000, 1, 1)});  // record 7
    EXPECT_EQ(walkTop(*t), (Recs{5, 2, 1, 6, 3, 7, 4}));  // "002D13" sorts after "002D1234"
    EXPECT_TRUE(ix->seek(C("002D13")));
    EXPECT_EQ(t->recno(), 7);
    t->appendBlank();  // blank key sorts first
    // Blanks sort before "000", so record 8 passes even the moved record 5.
    EXPECT_EQ(walkTop(*t).front(), 8);
    ix->setOrder("prix");
    // The blank amount of record 8 counts as 0 and ties with record 5, so record number decides.
    // These edits were made while CODE was the order, which shows that inactive tags are updated
    // too.
    EXPECT_EQ(walkTop(*t), (Recs{2, 5, 8, 7, 6, 3, 1, 4}));
    ix->setOrder("le");
    EXPECT_TRUE(ix->seek(D(2000, 1, 1)));
    EXPECT_EQ(t->recno(), 7);
}

TEST_F(SeekTest, PackAndZapRebuild) {
    t->go(2);
    t->remove();
    t->go(4);
    t->remove();
    t->pack();  // 1 3 5 6 become 1 2 3 4
    ix->setOrder("code");
    // Old records 1 3 5 6 hold 002D12, 002D1234, 003D9 and 002D12. Renumbered 1 to 4, the two
    // equal keys are now 1 and 4, hence 1 4 2 3.
    EXPECT_EQ(walkTop(*t), (Recs{1, 4, 2, 3}));
    EXPECT_TRUE(ix->seek(C("003")));
    EXPECT_EQ(t->recno(), 3);
    t->zap();
    // No setOrder() follows the zap: the order selected before it stays active on the emptied
    // table.
    EXPECT_EQ(walkTop(*t), (Recs{}));
    EXPECT_FALSE(ix->seek(C("002")));
    t->appendRecord({C("009")});
    EXPECT_TRUE(ix->seek(C("009")));
}

TEST(IndexTags, UniqueKeepsFirstRecordOfKeyAndFollowsEdits) {
    MemCursor c({{"K", Type::Character, 2}, {"V", Type::Numeric, 4}});
    for (auto [k, v] :
         std::vector<std::pair<const char*, int>>{{"b", 1}, {"a", 2}, {"b", 3}, {"a", 4}, {"c", 5}})
        c.appendRecord({Value::text(k), Value::number(v, 4, 0)});
    auto ix = Indexes::inMemory(c, "W");
    ix->createTag(spec("K", "k", "", false, true));
    // Records 3 and 4 repeat the keys of 1 and 2 and are left out. The walk follows the new tag at
    // once, without a setOrder().
    EXPECT_EQ(walkTop(c), (Recs{2, 1, 5}));
    EXPECT_EQ(walkBottom(c), (Recs{5, 1, 2}));
    ix->setOrder("k", true);
    EXPECT_EQ(walkTop(c), (Recs{5, 1, 2}));
    ix->setOrder("k", false);
    // The holder of "a" leaves it: the next record of the key takes over.
    c.go(2);
    // Record 4 had been hidden behind record 2 under "a" and must now surface, while record 2
    // reappears under "d" at the end.
    c.put("K", Value::text("d"));
    EXPECT_EQ(walkTop(c), (Recs{4, 1, 5, 2}));
    EXPECT_TRUE(ix->seek(Value::text("a")));
    EXPECT_EQ(c.recno(), 4);
}

TEST(IndexTags, ForClauseAndExpressions) {
    MemCursor c(
        {{"NOM", Type::Character, 6}, {"ACTIF", Type::Logical, 1}, {"N", Type::Numeric, 3}});
    c.appendRecord({Value::text("zoe"), Value::logical(true), Value::number(3, 3, 0)});
    c.appendRecord({Value::text("Adam"), Value::logical(false), Value::number(1, 3, 0)});
    c.appendRecord({Value::text("bob"), Value::logical(true), Value::number(2, 3, 0)});
    auto ix = Indexes::inMemory(c, "W");
    ix->createTag(spec("ACT", "upper(nom)", "actif"));
    EXPECT_EQ(ix->tagDef(1).keyLength, 6);
    // Record 2 is not active, so only BOB (3) and ZOE (1) are in the tag.
    EXPECT_EQ(walkTop(c), (Recs{3, 1}));
    c.go(2);
    // The key expression does not use this field, so the tag has to re-evaluate its condition on
    // an edit and not just compare keys.
    c.put("ACTIF", Value::logical(true));  // enters the tag
    EXPECT_EQ(walkTop(c), (Recs{2, 3, 1}));
    c.go(1);
    c.put("ACTIF", Value::logical(false));  // leaves it
    EXPECT_EQ(walkTop(c), (Recs{2, 3}));
    // Record 1 still exists with that name, but a seek sees only what the tag holds.
    EXPECT_FALSE(ix->seek(Value::text("ZOE")));
    ix->createTag(spec("NS", "str(n,3)+nom"));  // INDEX ON makes it the order
    EXPECT_EQ(ix->orderName(), "NS");
    EXPECT_EQ(walkTop(c), (Recs{2, 3, 1}));
    ix->createTag(spec("L", "actif"));
    // False sorts before true, and record 1 has just become false.
    EXPECT_EQ(walkTop(c), (Recs{1, 2, 3}));
    EXPECT_TRUE(ix->seek(Value::logical(true)));
    EXPECT_EQ(c.recno(), 2);
    // Replacing a tag keeps its number; deleting one leaves physical order.
    ix->createTag(spec("NS", "nom"));
    // The tags were made as ACT, NS, L. Replacing NS keeps it at 2, and deleting it then moves L
    // down from 3 to 2.
    EXPECT_EQ(ix->tagNumber("ns"), 2);
    ix->deleteTag("ns");
    EXPECT_EQ(ix->tagCount(), 2);
    EXPECT_EQ(ix->tagName(2), "L");
    EXPECT_THROW(ix->deleteTag("ns"), Error);
}

TEST(IndexTags, RejectsBadDefinitions) {
    MemCursor c({{"NOM", Type::Character, 6}, {"TXT", Type::Memo, 10}});
    auto ix = Indexes::inMemory(c, "W");
    struct Bad {
        TagSpec spec;
        int number;
    };
    // In turn: a name starting with a digit, a name of 11 characters, an expression that breaks
    // off after the operator, an unknown field, and a memo field as key.
    for (const Bad& b :
         {Bad{spec("1BAD", "nom"), kInvalidArgument},
          Bad{spec("TOOLONGNAME", "nom"), kInvalidArgument},
          Bad{spec("OK", "nom +"), kFunctionSyntax}, Bad{spec("OK", "nosuchfield"), kFieldNotFound},
          Bad{spec("OK", "txt"), kTypeMismatch}}) {
        SCOPED_TRACE(b.spec.name + " " + b.spec.keyExpr);
        try {
            ix->createTag(b.spec);
            // ADD_FAILURE does not return, so the remaining definitions are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), b.number) << e.what();
        }
    }
    // A rejected definition must not leave a half-made tag behind.
    EXPECT_EQ(ix->tagCount(), 0);
}

TEST(IndexTags, LongWalksScale) {
    // Many duplicates and many edits: every step stays logarithmic.
    MemCursor c({{"K", Type::Numeric, 6}});
    auto ix = Indexes::inMemory(c, "W");
    // Created while the cursor is empty, so each append below inserts into the tag one key at a
    // time.
    ix->createTag(spec("K", "k"));
    const int n = 20000;
    // 7919 and 1000 share no factor, so each run of 1000 records takes every value from 0 to 999
    // once in scattered order, giving 20 records per key.
    for (int i = 0; i < n; ++i) c.appendRecord({Value::number((i * 7919) % 1000, 6, 0)});
    for (int i = 1; i <= n; i += 3) {
        c.go(i);
        // Moves every third record to a distinct negative key at the front. The lowest, -19999,
        // just fills the field's 6 characters.
        c.put("K", Value::number(-i, 6, 0));
    }
    int64_t count = 0;
    double prev = -1e9;
    for (c.goTop(); !c.eof(); c.skip()) {
        double v = c.get("K").num();
        // Equal neighbours are allowed because of the duplicates. ASSERT stops at the first key
        // out of order instead of reporting thousands.
        ASSERT_LE(prev, v);
        prev = v;
        ++count;
    }
    // An entry left under its old key or lost in a move would make the walk longer or shorter than
    // the table.
    EXPECT_EQ(count, n);
}

}  // namespace
