// Interchange with independent DBF implementations: tables we write are
// read by dbfread and Perl's XBase, a table python-dbf writes is read by us.
// A missing peer fails the test: these are the only outside witnesses of
// the file format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/xbase/error.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::fd;
using xbasetest::TempDir;

const std::string kPeers = std::string(ZD_SOURCE_DIR) + "/tests/platform/xbase/peers/";

// Runs a command; its standard output, and its exit status in status.
std::string run(const std::string& cmd, int& status) {
    std::string out;
    // Standard error is merged in, so a peer's complaint shows in the failure message. A warning
    // also becomes a line of the dump and makes the comparison fail.
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // This is a wait status, not a bare exit code; zero still means that the command ended
    // normally with code 0.
    status = ::pclose(p);
    return out;
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// A failed command is reported but does not stop the test: whatever was printed is still returned,
// and callers that compare it will usually fail there as well.
std::vector<std::string> peer(const std::string& cmd) {
    int status = 0;
    std::string out = run(cmd, status);
    EXPECT_EQ(status, 0) << "peer failed (is it installed?): " << cmd << "\n" << out;
    return lines(out);
}

std::string hex(std::string_view s) {
    static const char* d = "0123456789abcdef";
    std::string o;
    // The bytes must be unsigned here. With a signed char, 0xE9 would be negative and its shift
    // would index before the table; as it is, it gives "e9".
    for (unsigned char c : s) {
        o.push_back(d[c >> 4]);
        o.push_back(d[c & 15]);
    }
    return o;
}

// Our reading in the peers' line format (see peers/dbfread_dump.py).
std::string canon(const Value& v) {
    // Null is settled before the type is looked at, so it stays distinct from an empty date ("d:")
    // or an empty date and time ("t:").
    if (v.isNull()) return "null";
    char buf[64];
    switch (v.type()) {
        case Type::Character:
        case Type::Memo:
            // Trailing blanks are cut so that the padding of a fixed-width field does not count as
            // a difference. Hex keeps each byte visible whatever its code page.
            return "s:" + hex(trimRight(v.str()));
        case Type::Date:
            return v.julian() == 0 ? "d:" : "d:" + v.dtos();
        case Type::DateTime: {
            if (v.julian() == 0) return "t:";
            // Parts of a second are dropped. For 03:04:05 this gives 11045 seconds, which splits
            // into 3, 184 % 60 = 4 and 5, printed as 030405.
            int s = v.msOfDay() / 1000;
            std::snprintf(buf, sizeof buf, "%02d%02d%02d", s / 3600, s / 60 % 60, s % 60);
            return "t:" + Value::date(v.julian()).dtos() + buf;
        }
        case Type::Logical:
            return v.boolean() ? "l:T" : "l:F";
        default:
            std::snprintf(buf, sizeof buf, "n:%.4f", v.num());
            return buf;
    }
}

std::vector<std::string> ourDump(Table& t) {
    // Live and deleted rows are gathered apart and joined at the end, because the expected lists
    // put deleted rows last wherever they stand in the file.
    std::vector<std::string> live, gone;
    // The filter has to be off for the walk to reach deleted rows. The old value is put back
    // because callers go on to use it: the python-dbf test counts rows afterwards and expects the
    // deleted one to be hidden.
    bool keep = settings().deleted;
    settings().deleted = false;
    for (t.goTop(); !t.eof(); t.skip()) {
        std::string l = t.deleted() ? "D" : " ";
        for (size_t i = 0; i < t.fields().size(); ++i) l += "|" + canon(t.get(int(i)));
        (t.deleted() ? gone : live).push_back(l);
    }
    settings().deleted = keep;
    live.insert(live.end(), gone.begin(), gone.end());
    return live;
}

// The letters cycle through the alphabet, so that a piece of the memo read from the wrong place
// can show, which one repeated letter would hide.
const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s.push_back(char('a' + i % 26));
    return s;
}();

}  // namespace

TEST(Peers, AreInstalled) {
    int status = 0;
    std::string out = run("/usr/bin/python3 -c 'import dbf, dbfread'", status);
    EXPECT_EQ(status, 0) << "python3-dbf and python3-dbfread are needed: " << out;
    out = run("perl -MXBase -e 1", status);
    EXPECT_EQ(status, 0) << "libdbd-xbase-perl is needed: " << out;
}

// One row per case. The expected lines are what the peers must print: C
// text loses its trailing blanks there, blank numbers, dates and logicals
// read as null, deleted rows come last.
TEST(Peers, ReadWhatWeWrite) {
    TempDir dir;
    std::string path = dir.file("ours.dbf");
    Table::create(path,
                  {fd("NAME", Type::Character, 10), fd("AMOUNT", Type::Numeric, 10, 2),
                   fd("SMALL", Type::Numeric, 4, 1), fd("WHEN", Type::Date),
                   fd("OK", Type::Logical), fd("NOTES", Type::Memo)},
                  CreateOptions{0x03, 0x03, 64});
    // Single bytes above 0x7F. They must come back from the peers as e9, b5 and 80, the same bytes
    // that were stored.
    const std::string e = "\xE9", mu = "\xB5", euro = "\x80";
    struct Row {
        const char* what;
        std::vector<Value> values;  // empty: append blank
        // Null when the line cannot be a literal because it contains longHex; the loop after the
        // writing builds it then.
        const char* expect;
    };
    const std::string longHex = hex(kLong);
    // The order matters: the first row is the target of the refused write and the last one is
    // deleted by its position, so new cases belong between them. A row with fewer values than
    // fields leaves the rest blank, which the peers print as null.
    std::vector<Row> rows = {
        {"plain",
         {Value::text("plain"), Value::number(12.5), Value::number(1.5),
          Value::dateYmd(2024, 2, 29), Value::logical(true), Value::text("short memo", true)},
         " |s:706c61696e|n:12.5000|n:1.5000|d:20240229|l:T|s:73686f7274206d656d6f"},
        {"blank record", {}, " |s:|null|null|null|null|null"},
        {"negatives and empty date",
         {Value::text("neg"), Value::number(-3.25), Value::number(-9.9), Value::date(0),
          Value::logical(false), Value::text("", true)},
         " |s:6e6567|n:-3.2500|n:-9.9000|null|l:F|null"},
        {"cp1252 bytes",
         {Value::text("caf" + e + " " + mu + euro), Value::number(0), Value::number(0),
          Value::dateYmd(1999, 12, 31), Value::logical(false), Value::text(e + euro, true)},
         " |s:636166e920b580|n:0.0000|n:0.0000|d:19991231|l:F|s:e980"},
        // 99999999.99 needs 11 bytes: the decimals give way, rounding up.
        {"memo over several blocks",
         {Value::text("long"), Value::number(99999999.99), Value::number(123.45),
          Value::dateYmd(2000, 1, 1), Value::logical(true), Value::text(kLong, true)},
         nullptr},
        {"trailing blanks",
         {Value::text("ab   "), Value::number(-0.004), Value::number(0.05)},
         " |s:6162|n:0.0000|n:0.1000|null|null|null"},
        {"deleted",
         {Value::text("gone"), Value::number(1)},
         "D|s:676f6e65|n:1.0000|null|null|null|null"},
    };
    std::vector<std::string> expect;
    {
        // The table lives only in this block, so it is destroyed before a peer opens the file.
        auto t = Table::open(path, true);
        for (const auto& r : rows) {
            if (r.values.empty())
                t->appendBlank();
            else
                t->appendRecord(r.values);
        }
        // Width overflow: refused, the field keeps its value.
        t->go(1);
        // 99999 needs five digits in a field four wide, and there are no decimals to give up. The
        // first expected line still has 1.5000 in this field, which shows that the refused write
        // changed nothing.
        EXPECT_THROW(t->put("SMALL", Value::number(99999)), Error);
        t->go(int64_t(rows.size()));
        t->remove();
    }
    for (const auto& r : rows) {
        // In the built line SMALL reads 123.0000: 123.45 with one decimal would take five bytes in
        // a field of four, so the fraction is given up, as it is for AMOUNT.
        if (r.expect)
            expect.emplace_back(r.expect);
        else
            expect.push_back(" |s:6c6f6e67|n:100000000.0000|n:123.0000|d:20000101|l:T|s:" +
                             longHex);
    }
    // Deleted rows last in both dumps.
    std::stable_partition(expect.begin(), expect.end(),
                          [](const std::string& l) { return l[0] == ' '; });
    // Both peers are held to one and the same list, so their scripts have to print the same
    // format.
    EXPECT_EQ(peer("/usr/bin/python3 " + kPeers + "dbfread_dump.py " + path), expect);
    EXPECT_EQ(peer("perl " + kPeers + "xbase_dump.pl " + path), expect);
}

TEST(Peers, DbfreadReadsVisualFoxProTypes) {
    TempDir dir;
    std::string path = dir.file("vfp.dbf");
    Table::create(path,
                  {fd("NAME", Type::Character, 6, 0, true), fd("QTY", Type::Integer),
                   fd("PRICE", Type::Currency), fd("RATIO", Type::Double, 8, 3),
                   fd("STAMP", Type::DateTime), fd("NOTES", Type::Memo, 0, 0, true)},
                  CreateOptions{0x30, 0x03, 64});
    {
        auto t = Table::open(path, true);
        // The time of day is given in milliseconds: 13:14:15 is 47655 seconds, or 47655000, and is
        // expected back as 131415.
        t->appendRecord(
            {Value::text("vfp"), Value::number(-123456), Value::number(1234.5678),
             Value::doubleValue(-0.125),
             Value::dateTime(julianFromYmd(2021, 6, 30), (13 * 3600 + 14 * 60 + 15) * 1000),
             Value::text(kLong, true)});
        t->appendRecord({Value::null(), Value::number(0), Value::number(0), Value::number(0),
                         Value::dateTime(0, 0), Value::null()});
    }
    // In the second row the null NAME comes out of dbfread as empty text, while the empty date and
    // time and the null memo come out as null.
    std::vector<std::string> expect = {
        " |s:766670|n:-123456.0000|n:1234.5678|n:-0.1250|t:20210630131415|s:" + hex(kLong),
        " |s:|n:0.0000|n:0.0000|n:0.0000|null|null",
    };
    EXPECT_EQ(peer("/usr/bin/python3 " + kPeers + "dbfread_dump.py " + path), expect);
}

// python-dbf writes a Visual FoxPro table with memos, nulls and a deleted
// row (peers/dbf_write.py); we read it as python-dbf itself does.
TEST(Peers, WeReadWhatPythonDbfWrites) {
    TempDir dir;
    std::string path = dir.file("theirs.dbf");
    peer("/usr/bin/python3 " + kPeers + "dbf_write.py " + path);
    auto t = Table::open(path);
    EXPECT_EQ(t->version(), 0x30);
    // Fatal on a mismatch, since the lines below index fields by position.
    ASSERT_EQ(t->fields().size(), 9u);
    EXPECT_TRUE(t->field(0).nullable);
    EXPECT_FALSE(t->field(4).nullable);
    // Null and empty are kept apart here: the second row has null text, memo, date and logical,
    // while the fourth has an empty memo and an empty date.
    std::vector<std::string> expect = {
        " |s:706c61696e|s:73686f7274206d656d6f|d:20240229|l:T|n:12.5000|n:7.0000|t:20200102030405|"
        "n:1.2345|n:2.5000",
        " |null|null|null|null|n:-3.2500|n:-1.0000|t:|n:0.0000|n:-0.5000",
        " |s:636166e920b580|s:" + hex(kLong) +
            "|d:19991231|l:F|n:0.0000|n:0.0000|t:|n:99.9900|n:0.0000",
        " |s:747261696c|s:|d:|l:F|n:99999.9900|n:2147483646.0000|t:|n:-5.5000|n:10000000000.0000",
        "D|s:676f6e65|s:64656c65746564206d656d6f|d:20010101|l:T|n:1.0000|n:1.0000|t:|n:1.0000|n:1."
        "0000",
    };
    EXPECT_EQ(ourDump(*t), expect);
    // SET DELETED ON hides the deleted row.
    int n = 0;
    // Five rows are in the file and four are visited, with the setting as ourDump left it.
    for (t->goTop(); !t->eof(); t->skip()) ++n;
    EXPECT_EQ(n, 4);
}

// A table of theirs, changed by us, read back by them: our rewrite keeps
// their header intact enough for their reader.
TEST(Peers, TheyReadTheirTableAfterOurPackAndAppend) {
    TempDir dir;
    std::string path = dir.file("round.dbf");
    peer("/usr/bin/python3 " + kPeers + "dbf_write.py " + path);
    {
        // The pack and the append happen in one exclusive session, which ends with the block,
        // before dbfread opens the file.
        auto t = Table::open(path, true);
        t->pack();
        t->appendRecord({Value::text("added"), Value::text("new memo", true),
                         Value::dateYmd(2030, 5, 6), Value::logical(true), Value::number(-1),
                         Value::number(2), Value::dateTime(0, 0), Value::number(3),
                         Value::number(4)});
    }
    auto got = peer("/usr/bin/python3 " + kPeers + "dbfread_dump.py " + path);
    // The pack drops the one deleted row of five, leaving four, and the append makes five again.
    // The new row is therefore the last, at index 4.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[4],
              " |s:6164646564|s:6e6577206d656d6f|d:20300506|l:T|n:-1.0000|n:2.0000|null|n:3.0000|n:"
              "4.0000");
    // Sixteen characters cover the four of the prefix and the first six bytes of the name, enough
    // to see that its accented bytes came through the pack.
    EXPECT_EQ(got[2].substr(0, 16), " |s:636166e920b5");
}

// dBase III with a .dbt, written by Perl's XBase: read, and memos kept
// read-only since that layout is not one we write.
TEST(Peers, WeReadWhatPerlXBaseWritesWithDbtMemo) {
    TempDir dir;
    std::string path = dir.file("perl.dbf");
    peer("perl " + kPeers + "xbase_write.pl " + path);
    auto t = Table::open(path, true);
    EXPECT_EQ(t->version(), 0x83);
    std::vector<std::string> expect = {
        " |s:6669727374|s:" + hex(std::string(700, 'x')) + "|d:20240229|l:T|n:-12.5000",
        " |s:7365636f6e64|s:|d:|l:F|n:3.0000",
        "D|s:676f6e65|s:627965|d:19991231|l:T|n:1.0000",
    };
    EXPECT_EQ(ourDump(*t), expect);
    t->goTop();
    // Only the memo field is read-only: a number in the same record can still be changed, and the
    // Perl dump at the end must show 4.25 in place of -12.5.
    t->put("AMT", Value::number(4.25));
    EXPECT_THROW(t->put("NOTES", Value::text("new", true)), Error);
    t->pack();
    EXPECT_EQ(t->recordCount(), 2);
    t->goTop();
    // The pack has to carry the memo over whole, even though new memo text is refused for this
    // table.
    EXPECT_EQ(t->get("NOTES").str(), std::string(700, 'x'));
    // Closed by hand because t is still in scope when Perl reads the file.
    t->close();
    auto got = peer("perl " + kPeers + "xbase_dump.pl " + path);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0],
              " |s:6669727374|s:" + hex(std::string(700, 'x')) + "|d:20240229|l:T|n:4.2500");
}
