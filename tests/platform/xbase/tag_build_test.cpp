// A tag built from the table walks in key order, equal keys in record
// order, whatever the key's type and length (shorter or longer than the
// eight bytes the build sorts on first), with or without a FOR clause.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/xbase/index.h"
#include "platform/xbase/keys.h"
#include "platform/xbase/table.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

TEST(TagBuild, OrderIsKeyThenRecordForEveryKeyShape) {
    struct Case {
        const char* name;
        const char* expr;
        const char* cond;
    } cases[] = {{"SHORT", "left(c, 3)", ""},   {"EXACT", "left(c, 8)", ""},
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
