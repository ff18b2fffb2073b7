// Tags on disk: written when a table changes, trusted only when written for
// the table as it is, rebuilt otherwise; the reopen cache; the work-area
// functions callers use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/xbase/cdx.h"
#include "platform/xbase/cdxformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/index.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::TempDir;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint8_t tableFlags(const std::string& dbf) {
    return uint8_t(slurp(dbf).at(28));
}

TagSpec spec(const char* name, const char* key, const char* cond = "", bool descending = false) {
    return TagSpec{name, key, cond, descending, false};
}

std::vector<int64_t> walkTop(Cursor& c) {
    std::vector<int64_t> out;
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.recno());
    return out;
}
using Recs = std::vector<int64_t>;

class IndexFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clearIndexCache();
        dbf = dir.file("ebien.dbf");
        cdxFile = dir.file("ebien.cdx");
        Table::create(dbf, {{"MANDAT", Type::Character, 6},
                            {"NUMERO", Type::Character, 5},
                            {"PRIX", Type::Numeric, 9}});
        auto t = Table::open(dbf, true);
        for (auto [m, n, p] : std::vector<std::tuple<const char*, const char*, double>>{
                 {"AG2", "10", 300}, {"AG1", "7", 100}, {"AG2", "3", 200}})
            t->appendRecord({Value::text(m), Value::text(n), Value::number(p, 9, 0)});
        auto ix = Indexes::openStructural(*t, dbf);
        ix->createTag(spec("MANDATAIRE", "mandat+numero"));
        ix->createTag(spec("PRIX", "prix", "", true));
    }
    void TearDown() override {
        workAreas().closeAll();
        clearIndexCache();
    }

    TempDir dir;
    std::string dbf, cdxFile;
};

TEST_F(IndexFileTest, CreatingATagWritesTheFileAndTheTableFlag) {
    ASSERT_TRUE(std::filesystem::exists(cdxFile));
    EXPECT_EQ(tableFlags(dbf) & 0x01, 0x01);
    CdxFile f = readCdx(cdxFile);
    ASSERT_EQ(f.tags.size(), 2u);
    EXPECT_EQ(f.tags[0].def.name, "MANDATAIRE");
    EXPECT_EQ(f.tags[0].recnos,
              (std::vector<uint32_t>{2, 1, 3}));  // "AG1   7", "AG2   10", "AG2   3"
    EXPECT_EQ(f.tags[1].def.name, "PRIX");
    EXPECT_TRUE(f.tags[1].def.descending);
    EXPECT_EQ(f.tags[1].recnos, (std::vector<uint32_t>{2, 3, 1}));  // stored ascending
    EXPECT_EQ(f.tableRecords, 3u);
    EXPECT_EQ(f.tableSize, std::filesystem::file_size(dbf));
}

TEST_F(IndexFileTest, ChangesReachTheFileOnCloseAndAreTrustedOnReopen) {
    {
        auto t = Table::open(dbf, true);
        auto ix = Indexes::openStructural(*t, dbf);
        t->appendRecord({Value::text("AG0"), Value::text("1"), Value::number(50, 9, 0)});
        t->go(1);
        t->remove();  // deleted records stay in the tags
        ix.reset();   // close
    }
    CdxFile f = readCdx(cdxFile);
    EXPECT_EQ(f.tags[0].recnos, (std::vector<uint32_t>{4, 2, 1, 3}));
    EXPECT_EQ(f.tableRecords, 4u);

    clearIndexCache();
    uint64_t builds = indexTagBuilds();
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    EXPECT_EQ(indexTagBuilds(), builds)
        << "a file written for the table as it is is read, not rebuilt";
    ix->setOrder("mandataire");
    EXPECT_EQ(walkTop(*t), (Recs{4, 2, 3}));
    EXPECT_TRUE(ix->seek(Value::text("AG2   3")));
    EXPECT_EQ(t->recno(), 3);
}

TEST_F(IndexFileTest, TableChangedBehindTheIndexIsRebuilt) {
    // Another program (here: the table alone, no index layer) appends and
    // edits; the file still says three records.
    {
        auto t = Table::open(dbf, true);
        t->appendRecord({Value::text("AG0"), Value::text("9"), Value::number(1, 9, 0)});
        t->go(2);
        t->put("MANDAT", Value::text("AG9"));
    }
    clearIndexCache();
    uint64_t builds = indexTagBuilds();
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    EXPECT_EQ(indexTagBuilds(), builds + 2);
    ix->setOrder("mandataire");
    EXPECT_EQ(walkTop(*t), (Recs{4, 1, 3, 2}));
    EXPECT_EQ(readCdx(cdxFile).tags[0].recnos, (std::vector<uint32_t>{4, 1, 3, 2}))
        << "the file is mended at once";
}

TEST_F(IndexFileTest, ReadOnlyTableWithStaleFileOpensWithoutWriting) {
    {
        auto t = Table::open(dbf, true);
        t->appendRecord({Value::text("AG0"), Value::text("9"), Value::number(1, 9, 0)});
    }
    std::string before = slurp(cdxFile);
    clearIndexCache();
    auto t = Table::open(dbf, Table::OpenOptions{false, true, false});
    auto ix = Indexes::openStructural(*t, dbf);
    ix->setOrder("mandataire");
    EXPECT_EQ(walkTop(*t), (Recs{4, 2, 1, 3}));
    ix.reset();
    EXPECT_EQ(slurp(cdxFile), before);
}

// A file another program wrote (no mark of ours anywhere): written as
// given, then each header's mark wiped.
std::string foreignCdx(const std::string& path, std::vector<CdxTag> tags, uint64_t dbfSize) {
    std::vector<const CdxTag*> ptrs;
    for (auto& t : tags) ptrs.push_back(&t);
    writeCdx(path, ptrs, 3, dbfSize);
    std::string w = slurp(path);
    w.replace(36, 8, std::string(8, '\0'));
    for (const CdxTag& t : readCdx(path, false).tags)
        w.replace(t.headerOffset + 36, 8, std::string(8, '\0'));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << w;
    return w;
}

TEST_F(IndexFileTest, ForeignFileIsReadAsItStandsUnlessItsKeysCannotBeOurs) {
    // Another program's file is current on its word, as those programs take
    // ours: read from its pages, nothing rebuilt, even an order only the
    // file knows.
    CdxFile f = readCdx(cdxFile);
    std::swap(f.tags[0].recnos[0], f.tags[0].recnos[2]);
    std::string w = foreignCdx(cdxFile, f.tags, std::filesystem::file_size(dbf));
    clearIndexCache();
    const uint64_t builds = indexTagBuilds();
    {
        auto t = Table::open(dbf, true);
        auto ix = Indexes::openStructural(*t, dbf);
        ix->setOrder(1);
        EXPECT_EQ(walkTop(*t), (Recs{3, 1, 2}));
        EXPECT_EQ(ix->tagDef(2).keyType, KeyType::Numeric) << "known from the expression";
        ix->setOrder(2);
        EXPECT_TRUE(ix->seek(Value::number(200)));
        EXPECT_EQ(t->recno(), 3);
    }
    EXPECT_EQ(indexTagBuilds(), builds);
    EXPECT_EQ(slurp(cdxFile), w) << "a file only read is left as it is";

    // A key length the expression cannot give: the tag is another table's,
    // and is built from ours.
    f.tags[0].def.keyExpr = "mandat";
    foreignCdx(cdxFile, f.tags, std::filesystem::file_size(dbf));
    clearIndexCache();
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->setOrder(1);
    EXPECT_EQ(walkTop(*t), (Recs{2, 1, 3}));
    EXPECT_EQ(ix->tagDef(1).keyLength, 6);
    EXPECT_EQ(indexTagBuilds(), builds + 1);
}

TEST_F(IndexFileTest, DamagedTreeOfOurFileIsRebuiltAndMended) {
    std::string bytes = slurp(cdxFile);
    // The first tag's root node: its key count made impossible.
    size_t root = 0;
    for (size_t off = 1024; off + 1024 <= bytes.size(); off += 512)
        if (bytes.compare(off + 512, 13, "mandat+numero") == 0)
            root = uint8_t(bytes[off]) | uint8_t(bytes[off + 1]) << 8;
    ASSERT_GT(root, 0u);
    bytes[root + 2] = char(0xFF);
    bytes[root + 3] = char(0x7F);
    std::ofstream(cdxFile, std::ios::binary | std::ios::trunc) << bytes;
    clearIndexCache();
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->setOrder("mandataire");
    EXPECT_EQ(walkTop(*t), (Recs{2, 1, 3}));
    EXPECT_EQ(readCdx(cdxFile).tags[0].recnos, (std::vector<uint32_t>{2, 1, 3}));
}

TEST_F(IndexFileTest, KeyWeCannotEvaluateIsReadButNeverWrittenStale) {
    // A file from a program with a function we lack: its keys serve seeks,
    // but a change it cannot follow is an error and the file stays as it was.
    CdxFile f = readCdx(cdxFile);
    f.tags[0].def.keyExpr = "zzfunc(mandat)";
    std::vector<const CdxTag*> tags{&f.tags[0]};
    writeCdx(cdxFile, tags, 3, std::filesystem::file_size(dbf));
    std::string before = slurp(cdxFile);
    clearIndexCache();
    {
        auto t = Table::open(dbf, true);
        auto ix = Indexes::openStructural(*t, dbf);
        ix->setOrder(1);
        EXPECT_TRUE(ix->seek(Value::text("AG1")));
        EXPECT_EQ(t->recno(), 2);
        // Changes the tag cannot follow are refused before the record is
        // touched: the table keeps agreeing with its index.
        std::string table = slurp(dbf);
        EXPECT_EQ(xbasetest::errorNumber([&] { t->put("MANDAT", Value::text("AG5")); }),
                  kIndexMismatch);
        EXPECT_EQ(xbasetest::errorNumber([&] { t->remove(); }), kIndexMismatch);
        EXPECT_EQ(xbasetest::errorNumber([&] { t->appendBlank(); }), kIndexMismatch);
        EXPECT_EQ(xbasetest::errorNumber([&] {
                      t->appendRecord({Value::text("AG9"), Value::text("1"), Value::number(1)});
                  }),
                  kIndexMismatch);
        EXPECT_EQ(t->recordCount(), 3);
        EXPECT_EQ(slurp(dbf), table);
        ix->flush();
    }
    EXPECT_EQ(slurp(cdxFile), before);
    // The next open still trusts the file's keys.
    auto t = Table::open(dbf);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->setOrder(1);
    EXPECT_TRUE(ix->seek(Value::text("AG2")));
}

TEST_F(IndexFileTest, TagDeletedInAnotherAreaFallsBackToPhysicalOrder) {
    auto t = Table::open(dbf);
    auto ix = Indexes::openStructural(*t, dbf);
    auto again = t->openAgain();
    auto ix2 = Indexes::openStructural(*again, dbf);
    ix2->setOrder("prix");
    EXPECT_EQ(walkTop(*again), (Recs{1, 3, 2}));
    ix->deleteTag("prix");
    EXPECT_EQ(walkTop(*again), (Recs{1, 2, 3}));
    EXPECT_EQ(ix2->orderName(), "");
}

TEST_F(IndexFileTest, ReopeningAnUnchangedTableRebuildsNothing) {
    uint64_t builds = indexTagBuilds();
    for (int i = 0; i < 20; ++i) {
        auto t = Table::open(dbf);
        auto ix = Indexes::openStructural(*t, dbf);
        ix->setOrder("mandataire");
        ASSERT_TRUE(ix->seek(Value::text("AG1")));
        EXPECT_EQ(t->recno(), 2);
    }
    EXPECT_EQ(indexTagBuilds(), builds);
    EXPECT_GE(indexCacheSize(), 1u);
    // A change made through another open is seen on the next one.
    {
        auto t = Table::open(dbf, true);
        auto ix = Indexes::openStructural(*t, dbf);
        t->go(2);
        t->put("MANDAT", Value::text("AG7"));
    }
    auto t = Table::open(dbf);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->setOrder("mandataire");
    EXPECT_FALSE(ix->seek(Value::text("AG1")));
    EXPECT_TRUE(ix->seek(Value::text("AG7")));
}

TEST_F(IndexFileTest, SecondAreaOnTheSameFileSharesTheOrders) {
    auto t = Table::open(dbf);
    auto ix = Indexes::openStructural(*t, dbf);
    auto again = t->openAgain();
    auto ix2 = Indexes::openStructural(*again, dbf);
    ix->setOrder("mandataire");
    ix2->setOrder("prix");
    t->appendRecord({Value::text("AA"), Value::text("1"), Value::number(999, 9, 0)});
    EXPECT_EQ(walkTop(*t), (Recs{4, 2, 1, 3}));
    EXPECT_EQ(walkTop(*again), (Recs{4, 1, 3, 2})) << "the other area's order sees the append";
}

TEST_F(IndexFileTest, RecordsAppendedElsewhereJoinTheOrders) {
    // Another writer of the shared table that knows nothing of our orders.
    auto t = Table::open(dbf);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->setOrder("mandataire");
    auto other = Table::open(dbf);
    other->appendRecord({Value::text("AA"), Value::text("1"), Value::number(1, 9, 0)});
    EXPECT_EQ(walkTop(*t), (Recs{4, 2, 1, 3}));
    EXPECT_TRUE(ix->seek(Value::text("AA")));
    EXPECT_EQ(t->recno(), 4);
}

TEST_F(IndexFileTest, FailedWriteLeavesTheOldFileWhole) {
    std::string before = slurp(cdxFile);
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    auto saved = io::ops().rename;
    io::ops().rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    EXPECT_THROW(ix->createTag(spec("NUM", "numero")), Error);
    io::ops().rename = saved;
    EXPECT_EQ(slurp(cdxFile), before);
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(IndexFileTest, DeletingEveryTagRemovesTheFileAndTheFlag) {
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->deleteTag("prix");
    EXPECT_EQ(readCdx(cdxFile).tags.size(), 1u);
    ix->deleteTag("MANDATAIRE");
    EXPECT_FALSE(std::filesystem::exists(cdxFile));
    EXPECT_EQ(tableFlags(dbf) & 0x01, 0);
}

TEST_F(IndexFileTest, WorkAreaFunctions) {
    installIndexes();
    UseOptions o;
    o.select = true;
    o.area = kFreeArea;
    workAreas().use(dbf, o);
    EXPECT_EQ(tagCount(), 2);
    EXPECT_EQ(tagName(2), "PRIX");
    EXPECT_EQ(orderName(), "");
    setOrder("mandataire");
    EXPECT_EQ(orderName("ebien"), "MANDATAIRE");
    EXPECT_TRUE(seek(Value::text("AG2")));
    EXPECT_TRUE(found());
    EXPECT_EQ(workAreas().recno(), 1);
    EXPECT_FALSE(seek(Value::text("AG3")));
    EXPECT_FALSE(found("ebien"));
    EXPECT_TRUE(workAreas().eof());
    setOrder(2);
    EXPECT_EQ(orderName(), "PRIX");
    setOrder(0);
    EXPECT_EQ(orderName(), "");
    try {
        setOrder("absent");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kTagNotFound);
    }
    try {
        seek(Value::text("x"), "nosuchalias");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kAliasNotFound);
    }

    // A cursor gets in-memory tags: nothing is written.
    auto rows = std::make_shared<MemCursor>(std::vector<FieldDef>{{"NO_LOT2", Type::Character, 4}});
    for (const char* k : {"30", "10", "20"}) rows->appendRecord({Value::text(k)});
    workAreas().useCursor(rows, "jolot2");
    indexOn(TagSpec{"NO_LOT2", "no_lot2", "", false, false});
    EXPECT_EQ(orderName("jolot2"), "NO_LOT2");
    EXPECT_TRUE(seek(Value::text("20"), "jolot2"));
    EXPECT_EQ(rows->recno(), 3);
    EXPECT_EQ(indexesOf("jolot2")->cdxPath(), "");

    // INDEX ON on the table adds a tag to its file.
    indexOn(TagSpec{"NUM", "numero", "", false, false}, "ebien");
    workAreas().close("ebien");
    EXPECT_EQ(readCdx(cdxFile).tags.size(), 3u);
}

}  // namespace

// A table held alone counts its changes without reading the counter back
// each time: the counter on disk still moves on with every change, also in a
// second exclusive hold that starts from what another writer left.
// A table closed, or destroyed, before its orders ends the hold itself:
// the file is written whole and unmarked, and the next open trusts it.
TEST(IndexFile, ATableClosedBeforeItsOrdersEndsTheHold) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed first" : "closed first");
        xbasetest::TempDir dir;
        std::string dbf = dir.file("h.dbf");
        Table::create(dbf, {xbasetest::fd("K", Type::Character, 6)});
        auto t = Table::open(dbf, true);
        auto ix = Indexes::openStructural(*t, dbf);
        ix->createTag(spec("K", "k"));
        for (int i = 0; i < 300; ++i) t->appendRecord({Value::text("K" + std::to_string(1000 - i))});
        if (destroyed)
            t.reset();
        else
            t->close();
        EXPECT_EQ(slurp(dir.file("h.cdx")).at(cdx::TagHeader::kOwnChanging), 0);
        ix.reset();
        t.reset();
        clearIndexCache();
        uint64_t builds = indexTagBuilds();
        auto again = Table::open(dbf, true);
        auto ix2 = Indexes::openStructural(*again, dbf);
        EXPECT_EQ(indexTagBuilds(), builds) << "rebuilt: the file was left marked";
        auto keys = ix2->walk(1);
        ASSERT_EQ(keys.size(), 300u);
        EXPECT_EQ(keys.front(), (std::pair<std::string, int64_t>{"K1000 ", 1}));
        EXPECT_EQ(keys.back(), (std::pair<std::string, int64_t>{"K999  ", 2}));
    }
}

// Held alone, the file stays marked from the first change to the end of the
// hold; the close moves each changed tag's counter on once, from the value
// the file holds (another writer may have moved it between two holds), and
// writes the count the file is current for.
TEST(IndexFile, ExclusiveHoldMarksTheFileUntilItsEndAndMovesTheCounterThen) {
    xbasetest::TempDir dir;
    std::string dbf = dir.file("v.dbf");
    Table::create(dbf, {xbasetest::fd("K", Type::Character, 6)});
    auto le32At = [&](std::streamoff off) {
        std::ifstream in(dir.file("v.cdx"), std::ios::binary);
        in.seekg(off);
        unsigned char b[4] = {};
        in.read(reinterpret_cast<char*>(b), 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    auto counter = [&] {
        CdxTag tag = readCdx(dir.file("v.cdx"), false).tags.at(0);
        return le32At(std::streamoff(tag.headerOffset) + 8);
    };
    auto marked = [&] { return slurp(dir.file("v.cdx")).at(cdx::TagHeader::kOwnChanging) != 0; };
    uint32_t start = 0;
    for (int hold = 0; hold < 2; ++hold) {
        auto t = Table::open(dbf, true);
        auto ix = Indexes::openStructural(*t, dbf);
        if (hold == 0) {
            ix->createTag(spec("K", "k"));
            start = counter();
        }
        EXPECT_FALSE(marked());
        for (int i = 0; i < 4; ++i) t->appendRecord({Value::text("K" + std::to_string(hold * 10 + i))});
        EXPECT_TRUE(marked());
        EXPECT_EQ(counter(), start + uint32_t(hold));
        ix.reset();
        t->close();
        EXPECT_FALSE(marked());
        EXPECT_EQ(counter(), start + uint32_t(hold) + 1);
        EXPECT_EQ(le32At(cdx::TagHeader::kOwnRecords), uint32_t(4 * (hold + 1)));
        if (hold == 0) {
            // Another writer moved it on meanwhile.
            std::fstream f(dir.file("v.cdx"), std::ios::binary | std::ios::in | std::ios::out);
            CdxTag tag = readCdx(dir.file("v.cdx"), false).tags.at(0);
            f.seekp(std::streamoff(tag.headerOffset) + 8);
            uint32_t v = counter() + 100;
            start += 100;
            unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            f.write(reinterpret_cast<char*>(b), 4);
        }
    }
    // The next open, reading the file afresh, trusts it: nothing is rebuilt.
    clearIndexCache();
    uint64_t builds = indexTagBuilds();
    auto t = Table::open(dbf);
    auto ix = Indexes::openStructural(*t, dbf);
    EXPECT_EQ(indexTagBuilds(), builds);
    EXPECT_EQ(ix->walk(1).size(), 8u);
}
