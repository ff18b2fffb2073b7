// The compound index file: key encoding, a file laid out by hand from the
// documented bytes (as another program writes it), our writer read back,
// damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/xbase/cdx.h"
#include "platform/xbase/error.h"
#include "platform/xbase/keys.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::TempDir;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void spit(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// ---- a hand-made file, independent of our writer

void le16(std::string& f, size_t at, unsigned v) {
    f[at] = char(v & 0xFF);
    f[at + 1] = char((v >> 8) & 0xFF);
}
void le32(std::string& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

void header(std::string& f, size_t at, uint32_t root, unsigned keyLen, unsigned char options,
            bool desc, const std::string& keyExpr, const std::string& forExpr) {
    le32(f, at + 0, root);
    le32(f, at + 4, 0xFFFFFFFF);  // no free list
    le16(f, at + 12, keyLen);
    f[at + 14] = char(options);
    f[at + 15] = 1;
    le16(f, at + 502, desc ? 1 : 0);
    // Pool: key expression then FOR expression, each NUL-terminated.
    f.replace(at + 512, keyExpr.size(), keyExpr);
    f.replace(at + 512 + keyExpr.size() + 1, forExpr.size(), forExpr);
    le16(f, at + 504, unsigned(keyExpr.size() + 1));
    le16(f, at + 506, unsigned(forExpr.size() + 1));
    le16(f, at + 510, unsigned(keyExpr.size() + 1));
}

struct HandEntry {
    uint32_t recno;
    unsigned dup, trail;
    std::string stored;  // the bytes kept for this key
};

// A root leaf with 16-bit record numbers and 4-bit counts (3-byte entries).
void leaf(std::string& f, size_t at, const std::vector<HandEntry>& entries) {
    le16(f, at + 0, 3);  // root + leaf
    le16(f, at + 2, unsigned(entries.size()));
    le32(f, at + 4, 0xFFFFFFFF);
    le32(f, at + 8, 0xFFFFFFFF);
    le32(f, at + 14, 0xFFFF);
    f[at + 18] = 0x0F;
    f[at + 19] = 0x0F;
    f[at + 20] = 16;
    f[at + 21] = 4;
    f[at + 22] = 4;
    f[at + 23] = 3;
    size_t keyEnd = at + 512, used = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const HandEntry& e = entries[i];
        uint32_t v = e.recno | (e.dup << 16) | (e.trail << 20);
        for (int b = 0; b < 3; ++b) f[at + 24 + i * 3 + size_t(b)] = char((v >> (8 * b)) & 0xFF);
        keyEnd -= e.stored.size();
        f.replace(keyEnd, e.stored.size(), e.stored);
        used += 3 + e.stored.size();
    }
    le16(f, at + 12, unsigned(488 - used));
}

std::string handMadeFile() {
    std::string f(4608, '\0');
    header(f, 0, 1024, 10, 0xE0, false, "", "");
    leaf(f, 1024, {{1536, 0, 6, "CODE"}, {3072, 0, 3, "NOMDESC"}});
    // Tag CODE on code C(4): "A1" (3), "A1" (5), "B" (1), "B7X9" (2).
    header(f, 1536, 2560, 4, 0x60, false, "code", "");
    leaf(f, 2560, {{3, 0, 2, "A1"}, {5, 2, 2, ""}, {1, 0, 3, "B"}, {2, 1, 0, "7X9"}});
    // Tag NOMDESC, descending, with a FOR clause: "ALAIN" (2), "ZOE" (1).
    header(f, 3072, 4096, 6, 0x68, true, "upper(nom)", "!deleted()");
    leaf(f, 4096, {{2, 0, 1, "ALAIN"}, {1, 0, 3, "ZOE"}});
    return f;
}

std::vector<std::pair<std::string, uint32_t>> entries(const CdxTag& t) {
    std::vector<std::pair<std::string, uint32_t>> v;
    for (size_t i = 0; i < t.size(); ++i) v.emplace_back(std::string(t.key(i)), t.recnos[i]);
    return v;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

}  // namespace

TEST(CdxKeys, NumbersAndDatesOrderBytewise) {
    const double values[] = {-1e300, -12345.678, -1, -0.5,  -1e-300, 0,    1e-300,
                             0.25,   1,          2,  99.99, 1e15,    1e300};
    std::vector<std::string> keys;
    for (double d : values) {
        std::string k = encodeKey(KeyType::Numeric, 8, Value::number(d));
        ASSERT_EQ(k.size(), 8u);
        EXPECT_EQ(decodeDouble(reinterpret_cast<const uint8_t*>(k.data())), d);
        keys.push_back(k);
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()))
        << "unsigned byte order is the numeric order";
    EXPECT_EQ(encodeKey(KeyType::Numeric, 8, Value::number(-0.0)),
              encodeKey(KeyType::Numeric, 8, Value::number(0)));
    // Zero is 0x80 followed by zeros; one is 3F F0 with the sign bit set.
    EXPECT_EQ(encodeKey(KeyType::Numeric, 8, Value::number(0)),
              std::string("\x80\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(encodeKey(KeyType::Numeric, 8, Value::number(1)),
              std::string("\xBF\xF0\0\0\0\0\0\0", 8));
    // Dates: julian days; the empty date sorts first.
    std::string empty = encodeKey(KeyType::Date, 8, Value::date(0));
    std::string d1 = encodeKey(KeyType::Date, 8, Value::dateYmd(1999, 12, 31));
    std::string d2 = encodeKey(KeyType::Date, 8, Value::dateYmd(2000, 1, 1));
    EXPECT_LT(empty, d1);
    EXPECT_LT(d1, d2);
    EXPECT_EQ(keyText(KeyType::Date, d2), "20000101");
    EXPECT_EQ(encodeKey(KeyType::Character, 5, Value::text("ab")), "ab   ");
    EXPECT_EQ(encodeKey(KeyType::Character, 2, Value::text("abc")), "ab");
    EXPECT_EQ(encodeKey(KeyType::Logical, 1, Value::logical(true)), "T");
    EXPECT_THROW(encodeKey(KeyType::Numeric, 8, Value::text("1")), Error);
    EXPECT_THROW(encodeKey(KeyType::Character, 3, Value::number(1)), Error);
}

TEST(CdxRead, FileLaidOutByAnotherProgram) {
    TempDir dir;
    spit(dir.file("t.cdx"), handMadeFile());
    CdxFile f = readCdx(dir.file("t.cdx"));
    EXPECT_FALSE(f.ownMark);
    ASSERT_EQ(f.tags.size(), 2u);
    const CdxTag& code = f.tags[0];
    EXPECT_EQ(code.def.name, "CODE");
    EXPECT_EQ(code.def.keyExpr, "code");
    EXPECT_EQ(code.def.forExpr, "");
    EXPECT_EQ(code.def.keyLength, 4);
    EXPECT_FALSE(code.def.descending);
    EXPECT_FALSE(code.def.unique);
    EXPECT_EQ(entries(code), (Entries{{"A1  ", 3}, {"A1  ", 5}, {"B   ", 1}, {"B7X9", 2}}));
    const CdxTag& nom = f.tags[1];
    EXPECT_EQ(nom.def.name, "NOMDESC");
    EXPECT_EQ(nom.def.keyExpr, "upper(nom)");
    EXPECT_EQ(nom.def.forExpr, "!deleted()");
    EXPECT_TRUE(nom.def.descending);
    EXPECT_EQ(entries(nom), (Entries{{"ALAIN ", 2}, {"ZOE   ", 1}}));
    // Definitions alone.
    CdxFile defs = readCdx(dir.file("t.cdx"), false);
    ASSERT_EQ(defs.tags.size(), 2u);
    EXPECT_EQ(defs.tags[1].size(), 0u);
}

TEST(CdxRead, DamagedFilesAreTypedErrors) {
    TempDir dir;
    std::string good = handMadeFile();
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](std::string& f) { f.resize(700); }},
        {"not compound", [](std::string& f) { f[14] = 0; }},
        {"root past the end", [](std::string& f) { le32(f, 1536, 90000); }},
        {"node pointing at itself",
         [](std::string& f) {
             // CODE's root made an interior node whose child is itself.
             le16(f, 2560, 1);
             le16(f, 2562, 1);
             f.replace(2572, 4, "ZZZZ");
             f[2576] = 0, f[2577] = 0, f[2578] = 0, f[2579] = 1;
             f[2580] = 0, f[2581] = 0, f[2582] = 0x0A, f[2583] = 0;
         }},
        {"counts beyond the key", [](std::string& f) { f[2560 + 26] = char(0xFF); }},
        {"too many entries", [](std::string& f) { le16(f, 2562, 400); }},
        {"zero key length", [](std::string& f) { le16(f, 1536 + 12, 0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string bad = good;
        d.apply(bad);
        spit(dir.file("bad.cdx"), bad);
        try {
            readCdx(dir.file("bad.cdx"));
            ADD_FAILURE() << "read a damaged file";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kIndexMismatch) << e.what();
            EXPECT_EQ(e.file(), dir.file("bad.cdx"));
        }
    }
    try {
        readCdx(dir.file("missing.cdx"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kFileNotFound);
    }
}

TEST(CdxWrite, ReadsBackManyKeysThroughInteriorNodes) {
    TempDir dir;
    // 5000 character keys with long shared prefixes and blank tails, a
    // numeric tag and an empty tag: several leaves and two interior levels.
    CdxTag chars, nums, none;
    chars.def = {"NOM", "nom+ville", "", false, false, 20, KeyType::Character, true};
    nums.def = {"PRIX", "prix", "prix > 0", true, false, 8, KeyType::Numeric, true};
    none.def = {"VIDE", "nom", "", false, true, 20, KeyType::Character, true};
    std::vector<std::pair<std::string, uint32_t>> want;
    for (uint32_t i = 0; i < 5000; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "DUPONT%05u", i / 3);
        std::string k = buf;
        if (i % 7 == 0) k = "DUPONT";
        want.emplace_back(padRight(k, 20), 70000 + i);
    }
    std::sort(want.begin(), want.end());
    for (auto& [k, r] : want) {
        chars.keys += k;
        chars.recnos.push_back(r);
    }
    for (uint32_t i = 0; i < 3000; ++i) {
        nums.keys += encodeKey(KeyType::Numeric, 8, Value::number(double(i) - 1500.5));
        nums.recnos.push_back(i + 1);
    }
    writeCdx(dir.file("w.cdx"), {&chars, &nums, &none}, 5000, 123456);
    CdxFile f = readCdx(dir.file("w.cdx"));
    EXPECT_TRUE(f.ownMark);
    EXPECT_EQ(f.tableRecords, 5000u);
    EXPECT_EQ(f.tableSize, 123456u);
    ASSERT_EQ(f.tags.size(), 3u);
    EXPECT_EQ(f.tags[0].def.name, "NOM");
    EXPECT_EQ(f.tags[0].keys, chars.keys);
    EXPECT_EQ(f.tags[0].recnos, chars.recnos);
    EXPECT_EQ(f.tags[1].def.forExpr, "prix > 0");
    EXPECT_TRUE(f.tags[1].def.descending);
    EXPECT_EQ(f.tags[1].def.keyType, KeyType::Numeric);
    EXPECT_EQ(f.tags[1].keys, nums.keys);
    EXPECT_EQ(f.tags[1].recnos, nums.recnos);
    EXPECT_TRUE(f.tags[2].def.unique);
    EXPECT_EQ(f.tags[2].size(), 0u);
    std::string bytes = slurp(dir.file("w.cdx"));
    EXPECT_EQ(bytes.size() % 512, 0u);
    EXPECT_EQ(uint8_t(bytes[14]), 0xE0) << "tag directory options";
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(CdxWrite, RejectsWhatTheFormatCannotHold) {
    TempDir dir;
    CdxTag t;
    t.def = {"NOMTROPLONG", "nom", "", false, false, 4, KeyType::Character, true};
    EXPECT_THROW(writeCdx(dir.file("x.cdx"), {&t}, 0, 0), Error);
    t.def.name = "OK";
    t.def.keyExpr = std::string(600, 'a');
    EXPECT_THROW(writeCdx(dir.file("x.cdx"), {&t}, 0, 0), Error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.cdx")));
}
