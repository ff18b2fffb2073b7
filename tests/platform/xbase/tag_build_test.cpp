// A tag built from the table walks in key order, equal keys in record
// order, whatever the key's type and length (shorter or longer than the
// eight bytes the build sorts on first), with or without a FOR clause.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/xbase/index.h"
#include "platform/xbase/keys.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workers.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

TEST(TagBuild, OrderIsKeyThenRecordForEveryKeyShape) {
    struct Case {
        const char* name;
        const char* expr;
        const char* cond;
    } cases[] = {{"SHORT", "left(c, 3)", ""},   {"EXACT", "left(c, 8)", ""},
                 {"MID", "left(c, 12)", ""},
                 {"LONG", "c", ""},             {"NUM", "n", ""},
                 {"UPPERF", "upper(c)", "n > 0"}};
    xbasetest::TempDir dir;
    std::string path = dir.file("b.dbf");
    Table::create(path, {xbasetest::fd("C", Type::Character, 20), xbasetest::fd("N", Type::Numeric, 6, 1)});
    auto t = Table::open(path, true);
    std::mt19937 rng(5);
    const char* stems[] = {"aa", "AAb", "aaaaaaaaZ", "aaaaaaaaA", "b", "zzzzzzzzzzzz", ""};
    for (int i = 0; i < 3000; ++i)
        t->appendRecord({Value::text(std::string(stems[rng() % 7]) + std::to_string(rng() % 40)),
                         Value::number(double(int(rng() % 200) - 100) / 4)});
    auto ix = Indexes::openStructural(*t, path);
    for (const Case& c : cases) ix->createTag({c.name, c.expr, c.cond, false, false});
    for (int n = 1; n <= ix->tagCount(); ++n) {
        SCOPED_TRACE(ix->tagName(n));
        const CdxTagDef& d = ix->tagDef(n);
        // The expected order, from the keys as the engine encodes them.
        std::vector<std::pair<std::string, int64_t>> want;
        for (int64_t r = 1; r <= t->recordCount(); ++r) {
            t->go(r);
            if (std::string(cases[n - 1].cond) == "n > 0" && !(t->get("N").num() > 0)) continue;
            Value v = std::string(d.keyExpr) == "n"         ? t->get("N")
                      : std::string(d.keyExpr) == "c"       ? t->get("C")
                      : std::string(d.keyExpr) == "upper(c)" ? Value::text([&] {
                            std::string s = t->get("C").str();
                            for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                            return s;
                        }())
                                                            : Value::text(t->get("C").str().substr(
                                                                  0, size_t(d.keyLength)));
            want.emplace_back(encodeKey(d.keyType, d.keyLength, v), r);
        }
        std::sort(want.begin(), want.end());
        std::vector<std::pair<std::string, int64_t>> wantText;
        for (auto& [k, r] : want) wantText.emplace_back(keyText(d.keyType, k), r);
        EXPECT_EQ(ix->walk(n), wantText);
    }
}

// A key that is a field, or UPPER() of one, is built from the field's bytes
// without the evaluator: the same keys as the evaluator gives (a copy of
// each key the evaluator must compute is built beside it), for accented
// letters, NULL values, spellings with blanks and other case.
TEST(TagBuild, FieldKeysAreTheEvaluatorsKeys) {
    xbasetest::TempDir dir;
    std::string path = dir.file("f.dbf");
    Table::create(path, {xbasetest::fd("NOM", Type::Character, 12, 0, true),
                         xbasetest::fd("N", Type::Numeric, 4)});
    auto t = Table::open(path, true);
    const char* names[] = {"\xe9t\xe9", "Etage", "\xe0 vendre", "zo\xe9", "aBc", "", "abc  d"};
    for (int i = 0; i < 400; ++i)
        t->appendRecord({i % 9 == 4 ? Value::null(Type::Character) : Value::text(names[i % 7]),
                         Value::number(i)});
    auto ix = Indexes::openStructural(*t, path);
    struct Pair {
        const char *plain, *evaluated;
    } pairs[] = {{"nom", "nom+''"}, {"UPPER(NOM)", "upper(nom)+''"}, {" Upper ( nom ) ", "upper(''+nom)"}};
    int n = 0;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.plain);
        ix->createTag({"P" + std::to_string(n), p.plain, "", false, false});
        ix->createTag({"E" + std::to_string(n), p.evaluated, "", false, false});
        n += 2;
        EXPECT_EQ(ix->tagDef(n - 1).keyLength, ix->tagDef(n).keyLength);
        EXPECT_EQ(ix->walk(n - 1), ix->walk(n));
    }
}

namespace {

// Thread settings of the build back to their defaults at the end of a test.
struct WorkersGuard {
    ~WorkersGuard() { setBuildWorkers(0, 0); }
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Large builds sort their keys in runs side by side and lay their leaves
// out in segments on several threads: the walk is still key then record
// order (keys tying past their first sixteen bytes, many equal keys across
// the runs' bounds, a unique and a FOR tag), the file's bytes are the same
// for one thread or many, and the file reads back and is kept current in
// place like any other.
TEST(TagBuild, ThreadedBuildsGiveOneOrderAndOneFile) {
    WorkersGuard guard;
    xbasetest::TempDir dir;
    std::string path = dir.file("big.dbf");
    Table::create(path, {xbasetest::fd("C", Type::Character, 24), xbasetest::fd("N", Type::Numeric, 6)});
    auto t = Table::open(path, true);
    const int rows = 40000;  // several leaf segments, runs of a few thousand
    for (int i = 0; i < rows; ++i) {
        std::string c = i % 5 == 0   ? "aaaaaaaaaaaaaaaaaa" + std::to_string(i % 3)  // ties past 16 bytes
                        : i % 5 == 1 ? std::string("dup")                             // one key, many records
                                     : "k" + std::to_string((i * 7919) % 10007);
        t->appendRecord({Value::text(c), Value::number((i * 31) % 101 - 50)});
    }
    struct Case {
        TagSpec spec;
        std::function<Value(Table&)> key;
        std::function<bool(Table&)> member;
    } cases[] = {
        {{"LONG", "c", "", false, false}, [](Table& x) { return x.get("C"); }, nullptr},
        {{"HEAD", "left(c, 8)", "", false, false},
         [](Table& x) { return Value::text(x.get("C").str().substr(0, 8)); }, nullptr},
        {{"NUM", "n", "", false, false}, [](Table& x) { return x.get("N"); }, nullptr},
        {{"UNIQ", "c", "", false, true}, [](Table& x) { return x.get("C"); }, nullptr},
        {{"FORT", "c", "n > 10", false, false}, [](Table& x) { return x.get("C"); },
         [](Table& x) { return x.get("N").num() > 10; }},
    };
    auto ix = Indexes::openStructural(*t, path);
    std::vector<std::vector<std::pair<std::string, int64_t>>> want;
    std::string first;
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        setBuildWorkers(threads, 1000);
        for (const Case& c : cases) ix->createTag(c.spec);
        if (want.empty()) {
            for (int n = 1; n <= ix->tagCount(); ++n) {
                const Case& c = cases[n - 1];
                const CdxTagDef& d = ix->tagDef(n);
                std::vector<std::pair<std::string, int64_t>> keys;
                for (int64_t r = 1; r <= rows; ++r) {
                    t->go(r);
                    if (!c.member || c.member(*t)) keys.emplace_back(encodeKey(d.keyType, d.keyLength, c.key(*t)), r);
                }
                std::sort(keys.begin(), keys.end());
                std::vector<std::pair<std::string, int64_t>> shown;
                for (auto& [k, r] : keys)
                    if (!d.unique || shown.empty() || shown.back().first != keyText(d.keyType, k))
                        shown.emplace_back(keyText(d.keyType, k), r);
                want.push_back(std::move(shown));
            }
            first = fileBytes(ix->cdxPath());
        }
        EXPECT_TRUE(fileBytes(ix->cdxPath()) == first) << "the file differs with " << threads << " threads";
        for (int n = 1; n <= ix->tagCount(); ++n) {
            SCOPED_TRACE(ix->tagName(n));
            EXPECT_EQ(ix->walk(n), want[size_t(n - 1)]);
        }
    }
    // Keys changed and added in the pages of a threaded build: the same
    // walk as a tag built afresh.
    for (int r = 3; r <= rows; r += 997) {
        t->go(r);
        t->put("C", Value::text("moved" + std::to_string(r)));
    }
    for (int i = 0; i < 50; ++i) t->appendRecord({Value::text("dup"), Value::number(i)});
    t.reset();
    ix.reset();
    t = Table::open(path, true);
    ix = Indexes::openStructural(*t, path);
    auto kept = ix->walk(ix->tagNumber("LONG"));
    setBuildWorkers(1, 0);
    ix->createTag({"AFRESH", "c", "", false, false});
    EXPECT_EQ(kept, ix->walk(ix->tagNumber("AFRESH")));
}

// The parts of a pass run once each, on one thread or several; the first
// failure comes back to the caller once every thread has stopped.
TEST(BuildWorkers, EveryPartOnceAndFailuresReachTheCaller) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(37);
        runParts(runs.size(), threads, [&](size_t i) { ++runs[i]; });
        for (auto& r : runs) EXPECT_EQ(r.load(), 1);
        int number = 0;
        try {
            runParts(37, threads, [&](size_t i) {
                if (i == 5) throw Error(kIndexMismatch, "part failed");
            });
        } catch (const Error& e) {
            number = e.number();
        }
        EXPECT_EQ(number, kIndexMismatch);
    }
}
