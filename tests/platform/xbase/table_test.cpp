// The DBF table engine: field storage, structure changes, damaged files,
// locks within one process, the I/O seam and the header cache.
#include "platform/xbase/table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/settings.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::errorNumber;
using xbasetest::fd;
using xbasetest::TempDir;

// Binary mode keeps the bytes as they are on disk, which the offset checks in these tests depend
// on. A file that can't be opened gives an empty string rather than an error.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, and writes by length so that NUL bytes inside the data are kept. The
// stream closes on return, so the bytes are in the file before the next open.
void spit(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Reads the count from the file itself, not from an open table: bytes 4 to 7, low byte first. The
// file must hold at least eight bytes.
uint32_t headerCount(const std::string& path) {
    std::string b = slurp(path);
    return dbf::le32(reinterpret_cast<const uint8_t*>(b.data()) + 4);
}

// Restores the settings and the I/O table whatever a test does.
class TableTest : public ::testing::Test {
  protected:
    // These four are process-wide, so a value left behind would change the tests that run later. A
    // failed ASSERT returns early from a test body and skips any reset written there, but TearDown
    // still runs.
    void TearDown() override {
        settings() = Settings{};
        io::ops() = io::systemOps();
        io::setRewriteHook(nullptr);
        setPathMapper(nullptr);
    }
    TempDir dir;
};

}  // namespace

// Each type written and read back after a reopen, in both layouts.
TEST_F(TableTest, ValuesSurviveReopenForEveryType) {
    // The value written and the value expected differ where storing changes it: text is padded or
    // cut to the field width, and a plain number comes back in the field's own type.
    struct Case {
        FieldDef def;
        Value in;
        Value expect;
    };
    // Single bytes above 0x7F. Together they fill the three-byte CP field exactly, so a conversion
    // that made any of them longer would lose part of the text and fail the comparison.
    const std::string e = "\xE9", mu = "\xB5", euro = "\x80";
    std::vector<Case> cases = {
        {fd("NAME", Type::Character, 8), Value::text("ab"), Value::text("ab      ")},
        {fd("CUT", Type::Character, 3), Value::text("abcdef"), Value::text("abc")},
        {fd("CP", Type::Character, 3), Value::text(e + mu + euro), Value::text(e + mu + euro)},
        {fd("AMOUNT", Type::Numeric, 10, 2), Value::number(-1234.5), Value::number(-1234.5)},
        {fd("COUNT", Type::Numeric, 5, 0), Value::number(42), Value::number(42)},
        {fd("F", Type::Float, 8, 3), Value::number(3.25), Value::number(3.25)},
        {fd("WHEN", Type::Date), Value::dateYmd(2024, 2, 29), Value::dateYmd(2024, 2, 29)},
        {fd("NODATE", Type::Date), Value::date(0), Value::date(0)},
        {fd("OK", Type::Logical), Value::logical(true), Value::logical(true)},
        {fd("NOTOK", Type::Logical), Value::logical(false), Value::logical(false)},
        {fd("NOTES", Type::Memo), Value::text(std::string(300, 'x') + e, true),
         Value::text(std::string(300, 'x') + e, true)},
        {fd("EMPTYM", Type::Memo), Value::text("", true), Value::text("", true)},
    };
    // Types and nullable fields tried only with version 0x30. Currency is expected as a whole
    // count of ten-thousandths, so 12.3456 comes back as 123456. The integer -70000 does not fit
    // in 16 bits, which shows that a wider value is stored.
    std::vector<Case> vfpOnly = {
        {fd("QTY", Type::Integer), Value::number(-70000), Value::integer(-70000)},
        {fd("PRICE", Type::Currency), Value::number(12.3456), Value::currency(123456)},
        {fd("RATIO", Type::Double, 8, 2), Value::doubleValue(1e300), Value::doubleValue(1e300)},
        {fd("STAMP", Type::DateTime), Value::dateTime(2460000, 3723000),
         Value::dateTime(2460000, 3723000)},
        {fd("MAYBE", Type::Character, 4, 0, true), Value::null(), Value::null(Type::Character)},
        {fd("NDATE", Type::Date, 0, 0, true), Value::null(), Value::null(Type::Date)},
        {fd("NSET", Type::Numeric, 6, 1, true), Value::number(2.5), Value::number(2.5)},
    };
    for (uint8_t version : {uint8_t(0x03), uint8_t(0x30)}) {
        std::vector<Case> all = cases;
        // One record holds all the cases, so a field written at a wrong offset would also spoil
        // its neighbours. Version 0x03 gets the 12 shared cases, 0x30 gets 19.
        if (version == 0x30) all.insert(all.end(), vfpOnly.begin(), vfpOnly.end());
        std::vector<FieldDef> defs;
        for (auto& c : all) defs.push_back(c.def);
        std::string path = dir.file("types" + std::to_string(version) + ".dbf");
        Table::create(path, defs, CreateOptions{version, 0x03, 64});
        {
            // The inner scope closes the table, so the values checked below come from a fresh open
            // and not from this one's record buffer.
            auto t = Table::open(path, true);
            EXPECT_EQ(t->version(), version == 0x03 ? 0xF5 : 0x30)
                << "a memo field needs the memo layout";
            t->appendBlank();
            for (size_t i = 0; i < all.size(); ++i) t->put(int(i), all[i].in);
        }
        auto t = Table::open(path);
        ASSERT_EQ(t->recordCount(), 1);
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].def.name + " version " + std::to_string(version));
            Value got = t->get(int(i));
            // The null state is compared first, because a null has no content for the type and
            // value checks that follow.
            ASSERT_EQ(got.isNull(), all[i].expect.isNull());
            if (got.isNull()) continue;
            EXPECT_EQ(got.type(), all[i].def.type);
            EXPECT_TRUE(exactlyEqual(got, all[i].expect));
        }
    }
}

// A refused put must throw its own error number: null into a field not declared nullable, a value
// of another type, an unknown field name. Text in the form of a date is not converted for a Date
// field.
TEST_F(TableTest, NullOnlyIntoNullableFieldsAndTypesChecked) {
    std::string path = dir.file("n.dbf");
    Table::create(path, {fd("A", Type::Character, 4), fd("B", Type::Numeric, 4, 0, true),
                         fd("C", Type::Date)});
    auto t = Table::open(path, true);
    t->appendBlank();
    EXPECT_EQ(errorNumber([&] { t->put("A", Value::null()); }), kNullNotAllowed);
    EXPECT_EQ(errorNumber([&] { t->put("A", Value::number(1)); }), kTypeMismatch);
    EXPECT_EQ(errorNumber([&] { t->put("C", Value::text("20240101")); }), kTypeMismatch);
    EXPECT_EQ(errorNumber([&] { t->put("NOPE", Value::text("x")); }), kFieldNotFound);
    t->put("B", Value::null());
    EXPECT_TRUE(t->get("B").isNull());
    // Writing a value after a null has to clear the null flag again, otherwise the field would go
    // on reading as null.
    t->put("B", Value::number(7));
    EXPECT_EQ(t->get("B").num(), 7);
}

// NULL clears a field's bytes as well as setting its flag: a program that
// ignores the flags reads a blank field, not the value it replaced.
TEST_F(TableTest, NullBlanksTheFieldBytes) {
    std::string path = dir.file("nb.dbf");
    Table::create(path, {fd("C", Type::Character, 5, 0, true), fd("N", Type::Numeric, 6, 1, true),
                         fd("D", Type::Date, 0, 0, true), fd("I", Type::Integer, 0, 0, true),
                         fd("T", Type::DateTime, 0, 0, true), fd("Y", Type::Currency, 0, 0, true),
                         fd("L", Type::Logical, 0, 0, true)});
    {
        auto t = Table::open(path, true);
        // The first record gets real values in each field and is then nulled; the second is
        // appended blank. Comparing their bytes shows whether anything of the old values remains.
        t->appendRecord({Value::text("abcde"), Value::number(12.5), Value::dateYmd(2024, 5, 1),
                         Value::number(77), Value::dateTime(2460000, 1000), Value::number(3.5),
                         Value::logical(true)});
        for (int i = 0; i < 7; ++i) t->put(i, Value::null());
        for (int i = 0; i < 7; ++i) EXPECT_TRUE(t->get(i).isNull()) << i;
        t->appendBlank();  // the bytes of blank fields, flags clear
    }
    std::ifstream in(path, std::ios::binary);
    std::string b(std::istreambuf_iterator<char>(in), {});
    // Header length is at bytes 8 and 9, record length at 10 and 11, low byte first. The fields
    // take 5+6+8+4+8+8+1 = 40 bytes; the deletion flag and the null flags byte make the record 42
    // long.
    size_t header = uint8_t(b[8]) | uint8_t(b[9]) << 8, length = uint8_t(b[10]) | uint8_t(b[11]) << 8;
    // Every byte of the fields (the _NullFlags byte, last, aside).
    std::string nulled = b.substr(header + 1, length - 2);
    // The second record starts one record length further on. Adding 1 steps over its deletion
    // flag, and length - 2 leaves out that flag and the final flags byte, so 40 bytes are
    // compared.
    std::string blank = b.substr(header + length + 1, length - 2);
    EXPECT_EQ(nulled, blank);
    // The last byte of the first record, at offset 41 of its 42. Blank field bytes alone would not
    // tell a null from an empty value; this flag byte does.
    EXPECT_NE(uint8_t(b[header + length - 1]), 0) << "the flags are set";
}

// Numbers are stored right-aligned; decimals give way first, then the
// write fails with the overflow error and the field keeps its old text.
TEST_F(TableTest, NumericTextAndOverflow) {
    // With width 6 and 2 decimals, 1234.57 needs seven characters, so one decimal goes and 1234.6
    // is stored; 123456 keeps no decimals; 1234567 has seven digits and overflows. The double
    // nearest 2.675 lies just below it, yet 2.68 is expected, so rounding must follow the decimal
    // value. A negative that rounds to zero loses its sign.
    struct Case {
        int width, decimals;
        double value;
        const char* stored;  // nullptr: overflow
    } cases[] = {
        {8, 2, 12.5, "   12.50"},       {8, 2, -12.5, "  -12.50"}, {5, 0, 99999, "99999"},
        {5, 0, 100000, nullptr},        {5, 0, -9999, "-9999"},    {5, 0, -10000, nullptr},
        {6, 2, 1234.567, "1234.6"},     {6, 2, 123456, "123456"},  {6, 2, 1234567, nullptr},
        {6, 2, 2.675, "  2.68"},        {6, 2, -0.001, "  0.00"},  {4, 1, 0.05, " 0.1"},
        {10, 4, 1.23456, "    1.2346"},
    };
    std::string path = dir.file("num.dbf");
    std::vector<FieldDef> defs;
    for (size_t i = 0; i < std::size(cases); ++i)
        defs.push_back(fd(("N" + std::to_string(i)).c_str(), Type::Numeric, cases[i].width,
                          cases[i].decimals));
    Table::create(path, defs);
    {
        auto t = Table::open(path, true);
        t->appendBlank();
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Puts a known text in the field first, so that an overflow has an old value to keep
            // and the byte check below can recognise it.
            t->put(int(i), Value::number(1));
            int err = errorNumber([&] { t->put(int(i), Value::number(cases[i].value)); });
            EXPECT_EQ(err, cases[i].stored ? 0 : kNumericOverflow) << cases[i].value;
        }
    }
    std::string bytes = slurp(path);
    // Offset of the first field's bytes: 32 for the header, 32 for each field descriptor, 1 for
    // the terminator and 1 for the record's deletion flag. With 13 cases that is 450. It holds for
    // a header with nothing between terminator and records.
    size_t off = 32 + 32 * std::size(cases) + 1 + 1;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string got = bytes.substr(off, size_t(cases[i].width));
        // After an overflow the field must still show the 1 written before it, right-aligned:
        // width 5 without decimals gives four spaces and a 1.
        std::string want =
            cases[i].stored ? cases[i].stored : std::string(size_t(cases[i].width - 1), ' ') + "1";
        // With decimals the old 1 was stored with its point and zeros. The 2 taken off the width
        // stands for the digit and the point: width 6 with 2 decimals gives two spaces and 1.00.
        if (cases[i].stored == nullptr && cases[i].decimals > 0) {
            want = std::string(size_t(cases[i].width - cases[i].decimals - 2), ' ') + "1." +
                   std::string(size_t(cases[i].decimals), '0');
        }
        EXPECT_EQ(got, want) << "case " << i;
        // Fields lie next to each other without separators, so the offset has to move on for each
        // case, overflow or not.
        off += size_t(cases[i].width);
    }
}

// The file is read while the table is still open, so an append must bring the record, the count
// and the end mark to the file by itself, without waiting for close.
TEST_F(TableTest, HeaderCountIsCurrentAfterEveryAppend) {
    std::string path = dir.file("cnt.dbf");
    Table::create(path, {fd("A", Type::Character, 3)});
    auto t = Table::open(path);
    for (int i = 1; i <= 3; ++i) {
        t->appendRecord({Value::text("x")});
        EXPECT_EQ(headerCount(path), uint32_t(i));
        std::string b = slurp(path);
        // Header, one descriptor, terminator, four bytes a record (deletion flag and three
        // characters) and one end mark: 78 bytes after the third append. A leftover end mark
        // between records would make the file longer.
        EXPECT_EQ(b.size(), size_t(32 + 32 + 1 + 4 * i + 1));
        EXPECT_EQ(b.back(), '\x1A');
    }
    t->appendBlank();
    EXPECT_EQ(headerCount(path), 4u);
}

// The single-copy marker: version 3, one logical field, one blank record.
TEST_F(TableTest, SingleCopyMarkerLayout) {
    // The name is given in lower case on purpose; the descriptor checked below must hold it in
    // upper case.
    MemCursor work({fd("logiq", Type::Logical)});
    std::string path = dir.file("eonce.dbf");
    copyStructure(work, path);
    {
        auto t = Table::open(path, true);
        t->appendBlank();
        t->close();
    }
    std::string b = slurp(path);
    // 68 bytes: 32 of header, 32 of descriptor, the terminator, a two-byte record and the end
    // mark. It is an ASSERT because the checks below index into the bytes.
    ASSERT_EQ(b.size(), 32u + 32 + 1 + 2 + 1);
    EXPECT_EQ(uint8_t(b[0]), 0x03);
    EXPECT_EQ(headerCount(path), 1u);
    // The header length counts the terminator, so records start at offset 65. The record length of
    // 2 is the deletion flag and the one logical byte.
    EXPECT_EQ(dbf::le16(reinterpret_cast<const uint8_t*>(b.data()) + 8), 65);
    EXPECT_EQ(dbf::le16(reinterpret_cast<const uint8_t*>(b.data()) + 10), 2);
    // The explicit length of 6 takes in the NUL after the name; without it the string would end at
    // LOGIQ and the padding would go unchecked.
    EXPECT_EQ(b.substr(32, 6), std::string("LOGIQ\0", 6));
    EXPECT_EQ(b[32 + 11], 'L');
    EXPECT_EQ(uint8_t(b[32 + 16]), 1);
    EXPECT_EQ(b[64], '\x0D');
    // The first space marks the record as not deleted, the second is the blank logical value,
    // which is neither true nor false.
    EXPECT_EQ(b.substr(65, 2), "  ");
    EXPECT_FALSE(std::filesystem::exists(dir.file("eonce.fpt")));
}

// Records 1 and 4 are deleted, so the visible ones are 2, 3 and 5. Skips count visible records and
// keep to the ends of that view.
TEST_F(TableTest, NavigationHidesDeletedRowsUnlessDeletedOff) {
    std::string path = dir.file("nav.dbf");
    Table::create(path, {fd("K", Type::Numeric, 3)});
    auto t = Table::open(path, true);
    for (int i = 1; i <= 5; ++i) t->appendRecord({Value::number(i)});
    t->go(1);
    t->remove();
    t->go(4);
    t->remove();
    std::vector<int64_t> seen;
    for (t->goTop(); !t->eof(); t->skip()) seen.push_back(t->recno());
    EXPECT_EQ(seen, (std::vector<int64_t>{2, 3, 5}));
    t->goBottom();
    EXPECT_EQ(t->recno(), 5);
    t->skip(-1);
    EXPECT_EQ(t->recno(), 3);
    // Only record 2 lies before record 3, so a skip of -5 stops on it and reports bof. The pointer
    // stays on a real record.
    t->skip(-5);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 2);
    // Going past the last record sets eof and puts the pointer one beyond the count, here 6 for
    // five records.
    t->skip(10);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 6);
    // The setting takes effect on a table that is already open, and the deleted records 1 and 4
    // show up in the next pass.
    settings().deleted = false;
    seen.clear();
    for (t->goTop(); !t->eof(); t->skip()) seen.push_back(t->recno());
    EXPECT_EQ(seen.size(), 5u);
    t->go(1);
    EXPECT_TRUE(t->deleted());
    // Recalling record 1 clears its mark, so it is the top record even after deleted rows are
    // hidden again. Record 4 stays deleted.
    t->recall();
    settings().deleted = true;
    t->goTop();
    EXPECT_EQ(t->recno(), 1);
    EXPECT_EQ(errorNumber([&] { t->go(9); }), kRecordOutOfRange);
}

// Pack, adding a field and zap run one after another on one open table, and the bytes checked at
// the end have to survive all three rewrites.
TEST_F(TableTest, PackZapAndAddFieldKeepVersionCodePageAndBlockSize) {
    std::string path = dir.file("keep.dbf");
    Table::create(path, {fd("NAME", Type::Character, 5), fd("NOTES", Type::Memo)},
                  CreateOptions{0x30, 0x57, 32});
    const std::string backlink = "..\\data\\app.dbc";
    {
        std::string b = slurp(path);
        // In an empty 0x30 table the last byte is the end mark and the 263 bytes before it belong
        // to the header. The text replaces as many bytes as it has, so the file keeps its length.
        b.replace(b.size() - 1 - 263, backlink.size(), backlink);
        spit(path, b);
    }
    auto t = Table::open(path, true);
    {
        // The index layer marks the structural index in the open file.
        File f = File::open(path, O_RDWR);
        uint8_t flags = 0x03;
        // Writes one byte at offset 28 behind the open table's back. A rewrite that used the flags
        // read when the table was opened would lose this change.
        f.writeAt(&flags, 1, 28);
    }
    // Record n holds 40 * n copies of the letter n places after a, so each memo's length and
    // letter can be worked out from its name: r3 has 120 times d. With blocks of 32 bytes the
    // memos take different numbers of blocks.
    for (int i = 1; i <= 4; ++i)
        t->appendRecord({Value::text("r" + std::to_string(i)),
                         Value::text(std::string(size_t(40 * i), char('a' + i)), true)});
    t->go(2);
    t->remove();
    t->pack();
    EXPECT_EQ(t->recordCount(), 3);
    std::vector<std::string> names;
    for (t->goTop(); !t->eof(); t->skip()) {
        names.push_back(std::string(trimRight(t->get("NAME").str())));
        // Uses the number in the name, not the record number, because after the pack r3 is record
        // 2. A memo pointer attached to the wrong row would then show.
        size_t n = std::stoul(names.back().substr(1));
        EXPECT_EQ(t->get("NOTES").str(), std::string(40 * n, char('a' + n)))
            << "memo pointers survive a pack";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"r1", "r3", "r4"}));

    t->addField(fd("PRICE", Type::Numeric, 8, 2));
    t->goTop();
    EXPECT_EQ(t->get("NOTES").str(), std::string(40, 'b'));
    // Rows that existed before the field was added hold blanks in it, and a blank numeric reads as
    // 0.
    EXPECT_EQ(t->get("PRICE").num(), 0);
    t->put("PRICE", Value::number(9.5));
    // Field names are compared without regard to case, so price collides with PRICE despite its
    // different definition.
    EXPECT_EQ(errorNumber([&] { t->addField(fd("price", Type::Numeric, 3)); }), kFieldExists);

    t->zap();
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_TRUE(t->eof());
    t->close();
    // After the zap no records remain, so the reserved header bytes again sit directly before the
    // end mark and the same offset from the end can be used.
    std::string b = slurp(path);
    EXPECT_EQ(uint8_t(b[0]), 0x30);
    EXPECT_EQ(uint8_t(b[29]), 0x57);
    EXPECT_EQ(uint8_t(b[28]), 0x03)
        << "memo flag and the structural-index flag set on disk by the index layer";
    EXPECT_EQ(b.substr(b.size() - 1 - 263, backlink.size()), backlink) << "database backlink kept";
    std::string memo = slurp(dir.file("keep.fpt"));
    // The memo file keeps its block size in the two bytes at offset 6, high byte first, unlike the
    // low-byte-first numbers of the table file.
    EXPECT_EQ(dbf::be16(reinterpret_cast<const uint8_t*>(memo.data()) + 6), 32);
    auto again = Table::open(path);
    EXPECT_EQ(again->fields().size(), 3u);
    EXPECT_EQ(again->memoBlockSize(), 32);
}

// A table without memos has no .fpt, so adding the field must both create that file and change the
// version byte to 0xF5. The old record's text has to come through the rewrite.
TEST_F(TableTest, AddingTheFirstMemoCreatesTheMemoFile) {
    std::string path = dir.file("plain.dbf");
    Table::create(path, {fd("A", Type::Character, 2)});
    auto t = Table::open(path, true);
    t->appendRecord({Value::text("xy")});
    t->addField(fd("M", Type::Memo));
    EXPECT_TRUE(t->hasMemoFile());
    EXPECT_EQ(t->version(), 0xF5);
    t->goTop();
    t->put("M", Value::text("hello", true));
    t->close();
    auto r = Table::open(path);
    EXPECT_EQ(r->get("A").str(), "xy");
    EXPECT_EQ(r->get("M").str(), "hello");
}

// Pack, zap and adding a field rewrite the table, which would pull the file from under other
// users. A shared open is refused even when nobody else has the table open.
TEST_F(TableTest, StructureChangesNeedExclusiveUse) {
    std::string path = dir.file("sh.dbf");
    Table::create(path, {fd("A", Type::Character, 2)});
    auto t = Table::open(path, false);
    EXPECT_EQ(errorNumber([&] { t->pack(); }), kExclusiveRequired);
    EXPECT_EQ(errorNumber([&] { t->zap(); }), kExclusiveRequired);
    EXPECT_EQ(errorNumber([&] { t->addField(fd("B", Type::Logical)); }), kExclusiveRequired);
}

TEST_F(TableTest, MemoGrowsIntoNewBlocksAndReusesBlocksThatFit) {
    std::string path = dir.file("memo.dbf");
    Table::create(path, {fd("M", Type::Memo)}, CreateOptions{0x30, 0x03, 64});
    auto t = Table::open(path, true);
    t->appendRecord({Value::text("short", true)});
    // Reads the first record's memo pointer straight from the file. The field comes first, so the
    // pointer sits right after the header and the deletion flag, as a four-byte binary number in
    // the 0x30 layout.
    auto pointer = [&] {
        std::string b = slurp(path);
        size_t hl = dbf::le16(reinterpret_cast<const uint8_t*>(b.data()) + 8);
        return dbf::le32(reinterpret_cast<const uint8_t*>(b.data()) + hl + 1);
    };
    uint32_t first = pointer();
    // Pointers count blocks, not bytes: 512 / 64 = 8.
    EXPECT_EQ(first, 8u) << "first block after the 512-byte header";
    t->put("M", Value::text("other", true));
    EXPECT_EQ(pointer(), first) << "fits: same block";
    // 1000 characters and the block's eight-byte header make 1008 bytes, or 16 blocks of 64. The
    // one block in use can't hold that, so the memo has to move to a higher block.
    std::string big(1000, 'q');
    t->put("M", Value::text(big, true));
    EXPECT_GT(pointer(), first);
    EXPECT_EQ(t->get("M").str(), big);
    // An empty memo takes no block: its pointer becomes 0, which can't be a real memo position
    // because the header lies there.
    t->put("M", Value::text("", true));
    EXPECT_EQ(pointer(), 0u);
}

// Damaged files give kNotATable (or the memo error), never a crash.
TEST_F(TableTest, DamagedFilesGiveClearErrors) {
    std::string good = dir.file("good.dbf");
    Table::create(good, {fd("NAME", Type::Character, 4), fd("N", Type::Numeric, 3)});
    {
        auto t = Table::open(good, true);
        t->appendRecord({Value::text("ab"), Value::number(1)});
        t->appendRecord({Value::text("cd"), Value::number(2)});
    }
    const std::string base = slurp(good);
    // Returns a copy of the sound table with bytes replaced from one offset on. The length stays
    // the same, so each case carries a single kind of damage.
    auto patched = [&](size_t at, std::string bytes) {
        std::string b = base;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // Strings with a NUL byte are built with an explicit length, or they would end early. The
    // sound record length is 1 + 4 + 3 = 8, so 3 can't hold the fields. With two descriptors the
    // terminator is at 32 + 2 * 32 = 96.
    struct Case {
        const char* what;
        std::string bytes;
        int error;
    } cases[] = {
        {"empty file", "", kNotATable},
        {"short header", base.substr(0, 20), kNotATable},
        {"unknown version", patched(0, "\x47"), kNotATable},
        {"header length past the end", patched(8, std::string("\xFF\x7F", 2)), kNotATable},
        {"header length too small", patched(8, std::string("\x10\x00", 2)), kNotATable},
        {"record length shorter than fields", patched(10, std::string("\x03\x00", 2)), kNotATable},
        {"field of length 0", patched(32 + 16, std::string("\x00", 1)), kNotATable},
        {"unknown field type", patched(32 + 11, "Z"), kNotATable},
        {"no terminator, fields run into records", patched(96, "\x20"), kNotATable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p = dir.file("bad.dbf");
        spit(p, c.bytes);
        // The open itself must refuse the file; no field is read here.
        EXPECT_EQ(errorNumber([&] { Table::open(p); }), c.error);
    }
}

// A field of a fixed-size type declared narrower than its values is a
// damaged table: reading it whole would run past the record.
TEST_F(TableTest, FixedSizeFieldsDeclaredNarrowAreDamaged) {
    struct Case {
        FieldDef def;
        uint8_t narrow;
    } cases[] = {
        {fd("D", Type::Date), 1},     {fd("T", Type::DateTime), 1}, {fd("I", Type::Integer), 1},
        {fd("Y", Type::Currency), 1}, {fd("B", Type::Double), 1},   {fd("B2", Type::Double), 2},
        {fd("T7", Type::DateTime), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def.name + " of width " + std::to_string(c.narrow));
        std::string p = dir.file("narrow.dbf");
        // A character field comes first, so the damaged field is the second descriptor and ends
        // the record.
        Table::create(p, {fd("C", Type::Character, 2), c.def}, CreateOptions{0x30, 3, 64});
        {
            auto t = Table::open(p, true);
            // A record must be present, or reading the field below would have nothing to decode.
            t->appendBlank();
        }
        std::string b = slurp(p);
        b[32 + 32 + 16] = char(c.narrow);                  // the second field's width
        // Width and record length are changed together, so they agree: a date of width 1 gives 1 +
        // 2 + 1 = 4. A check that merely adds up the widths would let this pass; the width has to
        // be checked against the type.
        b[10] = char(1 + 2 + c.narrow), b[11] = 0;          // and a record that ends with it
        spit(p, b);
        // Open and read are in one call, so the test accepts the error from either step.
        EXPECT_EQ(errorNumber([&] {
                      auto t = Table::open(p);
                      t->get(1);
                  }),
                  kNotATable);
    }
}

// A count beyond the file is read as the records really present; appending
// then continues after them and mends the header.
TEST_F(TableTest, CountBeyondTheFileIsCutToTheRecordsPresent) {
    std::string p = dir.file("cut.dbf");
    Table::create(p, {fd("A", Type::Character, 3)});
    {
        auto t = Table::open(p, true);
        for (int i = 0; i < 3; ++i) t->appendRecord({Value::text("r" + std::to_string(i))});
    }
    std::string b = slurp(p);
    b[4] = 9;                // header says 9 records
    // Each record is four bytes. Cutting three removes the end mark and the last two bytes of
    // record 3, which leaves two whole records and a stump.
    b.resize(b.size() - 3);  // and the last record is cut short
    spit(p, b);
    auto t = Table::open(p, true);
    EXPECT_EQ(t->recordCount(), 2);
    int n = 0;
    for (t->goTop(); !t->eof(); t->skip()) ++n;
    EXPECT_EQ(n, 2);
    // The new record has to start where the stump of the old third record lies, so it becomes
    // record 3, and the header count goes from the false 9 to 3.
    t->appendRecord({Value::text("new")});
    EXPECT_EQ(t->recno(), 3);
    EXPECT_EQ(headerCount(p), 3u);
}

TEST_F(TableTest, MemoDamageAndMissingMemoFile) {
    std::string p = dir.file("m.dbf");
    Table::create(p, {fd("M", Type::Memo)}, CreateOptions{0x30, 3, 64});
    {
        auto t = Table::open(p, true);
        t->appendRecord({Value::text(std::string(200, 'z'), true)});
    }
    // Keeps a sound copy of the memo file, so that each kind of damage below starts from good
    // bytes.
    std::string memo = slurp(dir.file("m.fpt"));
    // Memo pointer past the end of the .fpt.
    std::string b = slurp(p);
    size_t hl = dbf::le16(reinterpret_cast<const uint8_t*>(b.data()) + 8);
    std::string bad = b;
    // Block 5000 of 64 bytes starts at byte 320000, far beyond this small file. The table still
    // opens, since the pointer matters only once the memo is read.
    dbf::putLe32(reinterpret_cast<uint8_t*>(bad.data()) + hl + 1, 5000);
    spit(p, bad);
    {
        auto t = Table::open(p);
        EXPECT_EQ(errorNumber([&] { t->get("M"); }), kMemoFileMissing);
    }
    // A memo length that runs past the end.
    spit(p, b);
    std::string m2 = memo;
    // The first memo's block starts at 512 and has its length four bytes in, high byte first.
    // Believing this number would mean reading about 2 GB.
    dbf::putBe32(reinterpret_cast<uint8_t*>(m2.data()) + 512 + 4, 0x7FFFFFFF);
    spit(dir.file("m.fpt"), m2);
    {
        auto t = Table::open(p);
        EXPECT_EQ(errorNumber([&] { t->get("M"); }), kMemoFileMissing);
    }
    // With the memo file gone the open fails already, unlike the two cases above, where only
    // reading the memo does.
    std::filesystem::remove(dir.file("m.fpt"));
    EXPECT_EQ(errorNumber([&] { Table::open(p); }), kMemoFileMissing);
}

// A damaged free-block pointer in the .fpt header: far beyond the end it
// made a new memo land there (a file of gigabytes), behind the end it made
// it overwrite the memos stored. A new memo goes at the end of the file.
TEST_F(TableTest, NewMemosGoAtTheEndWhateverTheFreePointerSays) {
    // With blocks of 64 bytes the first value points about 16 GB into the file. Block 1 lies
    // inside the 512-byte header, and block 9, at byte 576, lies within the first memo, which
    // starts at 512.
    for (uint32_t pointer : {0x0FFFFFFFu, 1u, 9u}) {
        SCOPED_TRACE(pointer);
        std::string p = dir.file("fp.dbf");
        Table::create(p, {fd("M", Type::Memo)}, CreateOptions{0x30, 3, 64});
        const std::string first(300, 'a');
        {
            auto t = Table::open(p, true);
            t->appendRecord({Value::text(first, true)});
        }
        std::string memo = slurp(dir.file("fp.fpt"));
        const size_t before = memo.size();
        // The free-block pointer is the first four bytes of the memo file, high byte first.
        dbf::putBe32(reinterpret_cast<uint8_t*>(memo.data()), pointer);
        spit(dir.file("fp.fpt"), memo);
        {
            auto t = Table::open(p, true);
            t->appendRecord({Value::text(std::string(100, 'b'), true)});
        }
        // The new memo needs 100 + 8 bytes, which is two blocks of 64. The third block leaves room
        // for rounding the old end up to a block boundary.
        EXPECT_LE(slurp(dir.file("fp.fpt")).size(), before + 3 * 64);
        auto t = Table::open(p);
        t->go(1);
        // The first memo is read again because a new one placed too low would have overwritten it,
        // while the size check alone would not notice.
        EXPECT_EQ(t->get(0).str(), first);
        t->go(2);
        EXPECT_EQ(t->get(0).str(), std::string(100, 'b'));
    }
}

// POSIX record locks do not conflict within one process, so two opens here would not exclude each
// other through those alone. The table code has to refuse the second open itself.
TEST_F(TableTest, ExclusiveAndSharedOpensExcludeEachOtherWithinTheProcess) {
    std::string p = dir.file("lk.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    {
        auto shared = Table::open(p, false);
        auto shared2 = Table::open(p, false);
        // Starts with number 0, so an open that wrongly succeeds fails the check below. The whole
        // error is kept because its file name and retry flag are tested too.
        Error e(0, "");
        try {
            Table::open(p, true);
        } catch (const Error& x) {
            e = x;
        }
        EXPECT_EQ(e.number(), kFileInUse);
        EXPECT_TRUE(e.canRetry());
        EXPECT_EQ(e.file(), p);
    }
    // This can succeed only because both shared opens ended with the block above.
    auto ex = Table::open(p, true);
    EXPECT_EQ(errorNumber([&] { Table::open(p, false); }), kFileInUse);
    EXPECT_EQ(errorNumber([&] { Table::open(p, true); }), kFileInUse);
    // A second cursor from the open table shares its exclusive hold, where a separate open of the
    // same path is refused.
    auto again = ex->openAgain();
    EXPECT_TRUE(again->exclusive());
}

TEST_F(TableTest, LockedRecordIsRetriedOnceThenRefused) {
    std::string p = dir.file("rl.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    auto a = Table::open(p);
    auto b = Table::open(p);
    a->appendRecord({Value::text("aa")});
    // The table was empty when b opened it, so b has to reposition to see the record a appended.
    b->goTop();
    ASSERT_TRUE(a->lockRecord(1));
    EXPECT_FALSE(b->lockRecord(1));
    EXPECT_EQ(errorNumber([&] { b->put("A", Value::text("bb")); }), kRecordInUse);
    EXPECT_EQ(errorNumber([&] { b->remove(); }), kRecordInUse);
    // A table lock covers each record, so it can't be granted while another open holds one of
    // them.
    EXPECT_FALSE(b->lockTable());
    a->put("A", Value::text("a2"));  // the holder writes
    a->unlockAll();
    b->put("A", Value::text("bb"));
    // Going to the top reads the record again, so a sees what b wrote and not its own earlier
    // text.
    a->goTop();
    EXPECT_EQ(a->get("A").str(), "bb");
    EXPECT_TRUE(b->lockTable());
    EXPECT_FALSE(a->lockRecord(1));
    // The table lock keeps others from appending, not its holder.
    EXPECT_THROW(a->appendBlank(), Error);
    // Appending needs to get past the table lock, which b holds itself. The refused append above
    // must leave no lock behind that would stop this one.
    b->appendRecord({Value::text("b2")});
    b->unlockAll();
    a->appendRecord({Value::text("a3")});
    // Three records: the first one, b2 and a3. The append that was refused added nothing.
    EXPECT_EQ(b->reccount(), 3);
}

// Two opens of one file, as two programs would have: appends and edits of
// one show in the other after a reposition.
TEST_F(TableTest, AppendsOfAnotherOpenShowAfterGoTopAndReccount) {
    std::string p = dir.file("rw.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    auto reader = Table::open(p);
    auto writer = Table::open(p);
    writer->appendRecord({Value::text("w1")});
    // The reader has not moved since it opened an empty table, so this count has to come from the
    // file.
    EXPECT_EQ(reader->reccount(), 1);
    writer->appendRecord({Value::text("w2")});
    reader->goTop();
    EXPECT_EQ(reader->recordCount(), 2);
    reader->goBottom();
    EXPECT_EQ(reader->get("A").str(), "w2");
    writer->goTop();
    writer->put("A", Value::text("e1"));
    reader->goTop();
    EXPECT_EQ(reader->get("A").str(), "e1");
    // The reader's own append lands after the writer's records.
    reader->appendRecord({Value::text("r3")});
    // Had the reader used the count from its own open, its record would have overwritten the
    // writer's first one.
    EXPECT_EQ(reader->recno(), 3);
    EXPECT_EQ(writer->reccount(), 3);
}

// The parse counter shows whether an open took the header from the cache. A file's stamp decides
// that, so any write must change the stamp, or a later open would use an outdated header.
TEST_F(TableTest, ReopeningAnUnchangedTableParsesNoHeader) {
    std::string p = dir.file("cache.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    // Fills the cache, so the five opens further down can be compared with a known count.
    Table::open(p);
    uint64_t parses = tableHeaderParses();
    FileStamp s1 = fileStamp(p);
    for (int i = 0; i < 5; ++i) Table::open(p);
    EXPECT_EQ(tableHeaderParses(), parses);
    {
        auto t = Table::open(p);
        EXPECT_EQ(t->stamp(), s1);
        t->appendRecord({Value::text("x")});
        EXPECT_NE(t->stamp(), s1);
        EXPECT_EQ(t->stamp().recordCount, 1u);
    }
    Table::open(p);
    EXPECT_EQ(tableHeaderParses(), parses + 1) << "a changed file is read again";
    // Edits a moment apart change the stamp even within one file-time tick.
    auto t = Table::open(p);
    FileStamp before = t->stamp();
    t->put("A", Value::text("y"));
    FileStamp after = t->stamp();
    EXPECT_NE(after, before);
    // The stamp taken by path must agree with the one the open table reports, or comparing them
    // would make an unchanged file look changed.
    EXPECT_EQ(fileStamp(p), after);
    t->put("A", Value::text("z"));
    EXPECT_NE(t->stamp(), after);
}

TEST_F(TableTest, PathMapperAppliesToEveryOpen) {
    std::string real = dir.file("REAL.DBF");
    Table::create(real, {fd("A", Type::Character, 2)});
    std::vector<std::string> asked;
    // The mapper holds references to this test's local variables, so it must not be called after
    // the test ends; TearDown takes it out. Paths it doesn't recognise pass through unchanged.
    setPathMapper([&](std::string_view p) {
        asked.emplace_back(p);
        return p == "C:\\DATA\\real.dbf" ? real : std::string(p);
    });
    auto t = Table::open("C:\\DATA\\real.dbf");
    EXPECT_EQ(t->path(), real);
    // Equal inodes show that the stamp lookup goes through the mapper too and reaches the same
    // file as the open.
    EXPECT_EQ(fileStamp("C:\\DATA\\real.dbf").inode, t->stamp().inode);
    EXPECT_FALSE(asked.empty());
}

// Failures injected through the I/O seam during rewrites: the table on disk
// stays the old one, whole, and the open table goes on working.
TEST_F(TableTest, FailedRewriteLeavesTheOriginalUntouched) {
    std::string p = dir.file("io.dbf");
    Table::create(p, {fd("A", Type::Character, 4), fd("M", Type::Memo)});
    auto t = Table::open(p, true);
    for (int i = 0; i < 50; ++i)
        t->appendRecord({Value::text("r" + std::to_string(i)), Value::text("memo", true)});
    t->go(3);
    t->remove();
    const std::string dbfBefore = slurp(p), memoBefore = slurp(dir.file("io.fpt"));

    // Static because the faults are plain function pointers: a lambda that captured a local
    // variable could not be converted to one.
    static int budget;
    struct Fault {
        const char* what;
        void (*install)();
    } faults[] = {
        {"rename fails",
         [] {
             // Fails at the step that puts the new file in place of the old one, after the new
             // contents have been written.
             io::ops().rename = [](const char*, const char*) {
                 errno = EXDEV;
                 return -1;
             };
         }},
        {"write fails half-way",
         [] {
             // The first write stores just over half of its bytes, for instance 51 of 100, and
             // reports that as a short write. The next one fails as if the disk were full, so code
             // that continues a short write meets the error in the middle.
             budget = 1;
             io::ops().pwrite = [](int fd, const void* b, size_t n, off_t o) -> ssize_t {
                 if (budget-- <= 0) {
                     errno = ENOSPC;
                     return -1;
                 }
                 return ::pwrite(fd, b, n / 2 + 1, o);
             };
         }},
        {"fsync fails",
         [] {
             io::ops().fsync = [](int) {
                 errno = EIO;
                 return -1;
             };
         }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        for (int op = 0; op < 3; ++op) {
            // Installed again for each operation, because the system functions are put back after
            // every one and the write budget has been used up.
            f.install();
            int err = errorNumber([&] {
                if (op == 0) t->pack();
                if (op == 1) t->zap();
                if (op == 2) t->addField(fd("NEW", Type::Logical));
            });
            // Put back before the checks, so that a reading failure afterwards can't come from the
            // injected fault.
            io::ops() = io::systemOps();
            EXPECT_EQ(err, kCannotWrite) << "operation " << op;
            EXPECT_EQ(slurp(p), dbfBefore);
            EXPECT_EQ(slurp(dir.file("io.fpt")), memoBefore);
            // Still 50, with record 3 only marked as deleted: a failed pack or zap must not leave
            // the open table with the new count.
            EXPECT_EQ(t->recordCount(), 50);
            t->go(50);
            EXPECT_EQ(t->get("A").str(), "r49 ");
        }
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_NE(e.path().extension(), ".tmp") << "temporary file left: " << e.path();
    // The same open table can be packed once the fault is gone, which removes the one deleted
    // record.
    t->pack();
    EXPECT_EQ(t->recordCount(), 49);
}

// A shared write that fails half-way (the disk full) gives back the locks it
// took, the header's for an append or new memo blocks, the record's for an
// edit: another open of the table is refused nothing afterwards.
TEST_F(TableTest, AFailedSharedWriteGivesItsLocksBack) {
    std::string p = dir.file("fw.dbf");
    Table::create(p, {fd("A", Type::Character, 4), fd("M", Type::Memo)});
    // The temporary table closes at the end of the statement and so gives up exclusive use before
    // the shared opens below.
    Table::open(p, true)->appendRecord({Value::text("one"), Value::text("first", true)});
    settings().reprocess = 0;  // a lock still held is refused at once
    auto a = Table::open(p);
    auto b = Table::open(p);
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"append", [&] { a->appendRecord({Value::text("two"), Value::text("", true)}); }},
        {"new memo blocks",
         [&] {
             a->go(1);
             a->put("M", Value::text(std::string(300, 'm'), true));
         }},
        {"record",
         [&] {
             a->go(1);
             a->put("A", Value::text("new"));
             a->go(1);  // written here
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each write now fails at once, so the operation breaks off after its locks have been
        // taken.
        io::ops().pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        EXPECT_EQ(errorNumber(c.write), kCannotWrite);
        io::ops() = io::systemOps();
        // Would be refused if a still held the record or the whole table. The append that follows
        // tests the header lock in the same way.
        EXPECT_TRUE(b->lockRecord(1));
        b->unlockRecord(1);
        EXPECT_EQ(errorNumber([&] {
                      b->appendRecord({Value::text("b"), Value::text("by b", true)});
                  }),
                  0);
    }
    // One record from the start and one appended by b in each of the three cases. The failed
    // append of a has left none.
    EXPECT_EQ(b->reccount(), 4);
}

TEST_F(TableTest, CopyStructureAndAppendFromByCommonNames) {
    std::string src = dir.file("src.dbf");
    Table::create(src,
                  {fd("CODE", Type::Character, 3), fd("LABEL", Type::Character, 10),
                   fd("PRICE", Type::Numeric, 8, 2), fd("NOTES", Type::Memo)},
                  CreateOptions{0x30, 0x03, 128});
    auto s = Table::open(src, true);
    s->appendRecord(
        {Value::text("A"), Value::text("first"), Value::number(1.5), Value::text("n1", true)});
    s->appendRecord(
        {Value::text("B"), Value::text("second"), Value::number(2.5), Value::text("n2", true)});
    s->appendRecord(
        {Value::text("C"), Value::text("third"), Value::number(3.5), Value::text("n3", true)});
    s->go(2);
    s->remove();
    // Leaves the source on its last record, so the later check can tell whether appendFrom puts
    // the pointer back after walking the table.
    s->go(3);

    std::string copy = dir.file("copy.dbf");
    copyStructure(*s, copy);
    auto c = Table::open(copy, true);
    EXPECT_EQ(c->fields().size(), 4u);
    // The copy takes over the memo block size along with the fields, but none of the records.
    EXPECT_EQ(c->memoBlockSize(), 128);
    EXPECT_EQ(c->recordCount(), 0);

    std::string other = dir.file("other.dbf");
    // The order, widths and set of fields differ from the source, so values have to be matched by
    // name. PRICE has no counterpart here and is dropped; EXTRA has none in the source and stays
    // blank.
    Table::create(other, {fd("LABEL", Type::Character, 4), fd("EXTRA", Type::Logical),
                          fd("CODE", Type::Character, 3), fd("NOTES", Type::Memo)});
    auto o = Table::open(other, true);
    EXPECT_EQ(appendFrom(*o, *s), 2) << "the deleted record stays behind";
    EXPECT_EQ(s->recno(), 3) << "source pointer kept";
    o->goTop();
    // Text is cut to the target's width of 4, so first becomes firs.
    EXPECT_EQ(o->get("LABEL").str(), "firs");
    EXPECT_EQ(o->get("CODE").str(), "A  ");
    EXPECT_FALSE(o->get("EXTRA").boolean());
    // The memo text itself must be copied: a block number from the source means nothing in the
    // target's own memo file.
    EXPECT_EQ(o->get("NOTES").str(), "n1");
    o->skip();
    EXPECT_EQ(o->get("CODE").str(), "C  ");
}

// Both cursors share one exclusive hold on the file. Closing the first stops its own use, but the
// hold lasts until the second is closed as well.
TEST_F(TableTest, ClosedTableRefusesUseAndUseAgainOutlivesTheFirst) {
    std::string p = dir.file("cl.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    auto t = Table::open(p, true);
    t->appendRecord({Value::text("x1")});
    auto again = t->openAgain();
    t->close();
    EXPECT_EQ(errorNumber([&] { t->appendBlank(); }), kNoTableInUse);
    again->goTop();
    EXPECT_EQ(again->get("A").str(), "x1");
    EXPECT_EQ(errorNumber([&] { Table::open(p); }), kFileInUse)
        << "the second cursor still holds the file";
    again->close();
    // Succeeds only if nothing holds the file any longer, since an exclusive open bears no other
    // user.
    Table::open(p, true);
}

TEST_F(TableTest, ReadOnlyFileOpensReadOnly) {
    std::string p = dir.file("ro.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    { Table::open(p)->appendRecord({Value::text("x")}); }
    // The file's permissions are untouched, so the refusals below come from the open options and
    // not from the system.
    auto t = Table::open(p, Table::OpenOptions{false, true, false});
    EXPECT_TRUE(t->readOnly());
    // No move is needed first: opening a table that has records leaves the pointer on the first
    // one.
    EXPECT_EQ(t->get("A").str(), "x ");
    EXPECT_EQ(errorNumber([&] { t->put("A", Value::text("y")); }), kReadOnly);
    EXPECT_EQ(errorNumber([&] { t->appendBlank(); }), kReadOnly);
}

// A nullable field added to a dBase-layout table with memos makes it a
// Visual FoxPro table: the memo pointers change form and stay valid.
TEST_F(TableTest, AddFieldThatNeedsTheFoxProLayoutConvertsMemoPointers) {
    std::string path = dir.file("conv.dbf");
    Table::create(path, {fd("A", Type::Character, 2), fd("M", Type::Memo)},
                  CreateOptions{0x03, 0x03, 64});
    auto t = Table::open(path, true);
    ASSERT_EQ(t->version(), 0xF5);
    // Memos of 90, 180 and 270 characters, with a different letter each, so a pointer converted
    // wrongly gives a wrong length or letter.
    for (int i = 0; i < 3; ++i)
        t->appendRecord({Value::text("r" + std::to_string(i)),
                         Value::text(std::string(size_t(90 * (i + 1)), char('k' + i)), true)});
    t->addField(fd("MAYBE", Type::Date, 0, 0, true));
    EXPECT_EQ(t->version(), 0x30);
    // In this layout a memo pointer is a four-byte binary number, where the dBase layout keeps it
    // as ten characters of text. Each record's pointer has to be rewritten, not copied.
    EXPECT_EQ(t->field(1).width, 4);
    t->close();
    auto r = Table::open(path);
    int i = 0;
    for (r->goTop(); !r->eof(); r->skip(), ++i) {
        EXPECT_EQ(r->get("M").str(), std::string(size_t(90 * (i + 1)), char('k' + i)));
        // Being nullable doesn't make old rows null: the new date is blank in them.
        EXPECT_FALSE(r->get("MAYBE").isNull());
    }
    EXPECT_EQ(i, 3);
}

// Seeded random damage to the header, the field list and the memo file:
// every outcome is a typed error or a readable table, never a crash.
TEST_F(TableTest, RandomDamageNeverCrashes) {
    std::string good = dir.file("fuzz.dbf");
    Table::create(
        good,
        {fd("NAME", Type::Character, 5), fd("N", Type::Numeric, 6, 2), fd("D", Type::Date),
         fd("M", Type::Memo), fd("I", Type::Integer), fd("X", Type::Character, 3, 0, true)},
        CreateOptions{0x30, 0x03, 64});
    {
        auto t = Table::open(good, true);
        for (int i = 0; i < 4; ++i)
            t->appendRecord({Value::text("n" + std::to_string(i)), Value::number(i),
                             Value::dateYmd(2020, 1, i + 1),
                             Value::text(std::string(size_t(100 * i), 'm'), true), Value::number(i),
                             Value::null()});
    }
    const std::string dbfBytes = slurp(good), memoBytes = slurp(dir.file("fuzz.fpt"));
    // The seed is fixed and the C++ standard defines this generator's output, so a failing round
    // can be run again with the same damage.
    std::mt19937 rng(1234);
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        std::string b = dbfBytes, m = memoBytes;
        int hits = 1 + int(rng() % 4);
        for (int k = 0; k < hits; ++k) {
            // About one hit in four goes to the memo file. The others fall in the first 400 bytes
            // of the table, which here are all header. On both branches the right side of the
            // assignment is evaluated first, so the byte is drawn before its position.
            if (rng() % 4 == 0)
                m[rng() % m.size()] = char(rng());
            else
                b[rng() % 400 % b.size()] = char(rng());
        }
        // About one round in ten also cuts the file to a random shorter length, which can be 0.
        if (rng() % 10 == 0) b.resize(rng() % b.size());
        std::string p = dir.file("f.dbf");
        spit(p, b);
        spit(dir.file("f.fpt"), m);
        try {
            auto t = Table::open(p);
            ++opened;
            // Shows deleted records too, so that more of the damaged table is read.
            settings().deleted = false;
            for (t->goTop(); !t->eof(); t->skip())
                for (size_t f = 0; f < t->fields().size(); ++f) {
                    // Caught for each field, so one unreadable value doesn't end the walk and the
                    // fields after it are still tried.
                    try {
                        t->get(int(f));
                    } catch (const Error&) {
                    }
                }
            settings().deleted = true;
        } catch (const Error& e) {
            // Opening and moving through the table may fail only with these two numbers. Errors
            // from reading a single field are caught further in and may have any number.
            EXPECT_TRUE(e.number() == kNotATable || e.number() == kMemoFileMissing) << e.what();
        }
    }
    // Without this the test would also pass if each damaged file were refused at open and no
    // record were ever read.
    EXPECT_GT(opened, 0);
}

// Navigation as recorded behaviour: five records, 1 and 5 deleted, a filter
// hiding 3, so 2 and 4 are visible. Expected values follow the run-time.
TEST_F(TableTest, NavigationRows) {
    std::string path = dir.file("rows.dbf");
    Table::create(path, {fd("K", Type::Numeric, 2)});
    auto t = Table::open(path, true);
    for (int i = 1; i <= 5; ++i) t->appendRecord({Value::number(i)});
    t->go(1);
    t->remove();
    t->go(5);
    t->remove();
    bool hideAll = false;
    // The switch is captured by reference, so a later row can empty the view without setting a new
    // filter. Deleted records are hidden by the setting, apart from the filter.
    t->setFilter([&](Cursor& c) { return !hideAll && c.get("K").num() != 3; });
    // The rows form one sequence: each starts where the one before left the pointer, so they can't
    // be reordered or run alone. Going straight to record 5 or 3 works although it is hidden, and
    // a skip from there finds the nearest visible record in its direction.
    struct Row {
        const char* action;
        std::function<void()> run;
        // A value of 6 is the position after the five records. It goes with eof, and in an empty
        // view with bof as well.
        int64_t recno;
        bool bof, eof;
    } rows[] = {
        {"go top", [&] { t->goTop(); }, 2, false, false},
        {"skip -1 at the top", [&] { t->skip(-1); }, 2, true, false},
        {"skip", [&] { t->skip(); }, 4, false, false},
        {"skip past the end", [&] { t->skip(); }, 6, false, true},
        {"skip at the end", [&] { t->skip(); }, 6, false, true},
        {"skip -1 from the end", [&] { t->skip(-1); }, 4, false, false},
        {"go bottom", [&] { t->goBottom(); }, 4, false, false},
        {"skip 0", [&] { t->skip(0); }, 4, false, false},
        {"go a deleted record", [&] { t->go(5); }, 5, false, false},
        {"skip -1 from it", [&] { t->skip(-1); }, 4, false, false},
        {"go a filtered record", [&] { t->go(3); }, 3, false, false},
        {"skip from it", [&] { t->skip(); }, 4, false, false},
        {"skip -3", [&] { t->skip(-3); }, 2, true, false},
        {"nothing visible: go top", [&] { hideAll = true, t->goTop(); }, 6, true, true},
        {"skip -1 in an empty view", [&] { t->skip(-1); }, 6, true, true},
        {"go bottom in an empty view", [&] { t->goBottom(); }, 6, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.action);
        r.run();
        EXPECT_EQ(t->recno(), r.recno);
        EXPECT_EQ(t->bof(), r.bof);
        EXPECT_EQ(t->eof(), r.eof);
    }
}

// Replacing the file under an open table would leave that table with a wrong structure. Even a
// shared open blocks it, and the record already stored must still be readable.
TEST_F(TableTest, CreateRefusesToReplaceATableInUse) {
    std::string p = dir.file("busy.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    {
        auto t = Table::open(p);
        t->appendRecord({Value::text("k")});
        EXPECT_EQ(errorNumber([&] { Table::create(p, {fd("B", Type::Logical)}); }), kFileInUse);
        t->goTop();
        EXPECT_EQ(t->get("A").str(), "k ");
    }
    Table::create(p, {fd("B", Type::Logical)});
    auto t = Table::open(p);
    // The same path now holds another structure, so a header remembered from the first table must
    // not be used here.
    EXPECT_EQ(t->fields()[0].name, "B");
    EXPECT_EQ(t->recordCount(), 0);
}
