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
