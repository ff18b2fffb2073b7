// Expressions as stored data writes them, evaluated over small tables:
// expected outcomes worked out by hand from the run-time's rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/xbase/functions.h"

#include "tests/platform/xbase/expr_test_rows.h"

using namespace xbase;
using exprtest::ExactScope;
using exprtest::field;
using exprtest::outcome;
using exprtest::RowsCursor;

namespace {

struct Case {
    const char* expr;
    const char* expected;
};

class ExprEval : public ::testing::Test {
  protected:
    ExprEval()
        : ebien({field("MANDATAIRE", Type::Character, 6), field("NUMERO", Type::Character, 5),
                 field("PRIX", Type::Numeric, 10, 2), field("B12", Type::Character, 10),
                 field("GENRE", Type::Character, 1), field("DATEMAJ", Type::Date),
                 field("DISPO", Type::Logical), field("SURF", Type::Float, 8, 2),
                 field("PROPRIO", Type::Character, 10)},
                {{Value::text("A01234"), Value::text("567  "), Value::number(125000.5, 10, 2),
                  Value::text("  42.7abc "), Value::text("A"), Value::dateYmd(2024, 3, 5),
                  Value::logical(true), Value::number(73.5, 8, 2, Type::Float),
                  Value::null(Type::Character)}}),
          jolot2(
              {field("NO_LOT2", Type::Character, 8), field("INTERNET", Type::Memo),
               field("TYPE_LOCA", Type::Character, 1)},
              {{Value::text("L0001   "), Value::text("Bel appartement", true), Value::text("A")}}),
          vide({field("NOM", Type::Character, 10), field("MONTANT", Type::Numeric, 8, 2),
                field("QUAND", Type::Date), field("OK", Type::Logical)},
               {}) {
        ctx.setCursor("ebien", &ebien);
        ctx.setCursor("jolot2", &jolot2);
        ctx.setCursor("vide", &vide);
        ctx.setCurrent("ebien");
        ctx.setVariable("x", Value::text(""));
        ctx.setVariable("y", Value::text("abc"));
        ctx.setVariable("n", Value::null(Type::Numeric));
        ctx.setVariable("genre", Value::text("Z"));
    }

    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(outcome(c.expr, ctx), c.expected) << c.expr;
    }

    RowsCursor ebien, jolot2, vide;
    SimpleContext ctx;
};

TEST_F(ExprEval, StoredRubricForms) {
    check({
        {"right(ebien.mandataire,4)+ebien.numero", "C [1234567  ]"},
        {"int(val(ebien.b12))", "N 42"},
        {"val(ebien.b12)", "N 42.70"},
        {"\"\xB5\"", "C [\xB5]"},
        {"jolot2.internet", "M [Bel appartement]"},
        {"alltrim(str(ebien.prix))", "C [125001]"},
        {"iif(empty(x), \"a\", \"b\")", "C [a]"},
        {"iif(empty(y), \"a\", \"b\")", "C [b]"},
        {"ebien.b12", "C [  42.7abc ]"},
        {"ebien.surf", "F 73.50"},
        {"str(ebien.surf, 8, 2)", "C [   73.50]"},
        {"ebien.datemaj", "D 05/03/2024"},
        {"'002'", "C [002]"},
        {"[it's]", "C [it's]"},
    });
}

TEST_F(ExprEval, NamesResolveByAliasFieldThenVariable) {
    check({
        {"ebien->genre", "C [A]"},
        {"EBIEN.Genre", "C [A]"},
        {"ebien -> genre", "C [A]"},
        {"genre", "C [A]"},  // a field of the current area wins over the variable
        {"m.genre", "C [Z]"},
        {"y", "C [abc]"},
        {"M.Y", "C [abc]"},
        {"dispo.and.genre = \"A\"", "L .T."},  // the point opens .AND., not a field
        {".T..AND..F.", "L .F."},
    });
    ctx.setCurrent("");
    EXPECT_EQ(outcome("genre", ctx), "C [Z]");  // no current area: the variable
}

TEST_F(ExprEval, ExactOffComparesOverTheRightSide) {
    ExactScope exact(false);
    check({
        {"\"abc\" = \"ab\"", "L .T."},
        {"\"ab\" = \"abc\"", "L .F."},
        {"\"ab \" = \"ab\"", "L .T."},
        {"\"ab\" = \"ab \"", "L .F."},
        {"\"abc\" = \"\"", "L .T."},
        {"\"abc\" <> \"ab\"", "L .F."},
        {"\"abc\" == \"ab\"", "L .F."},
        {"\"ab\" == \"ab\"", "L .T."},
        {"\"ab \" == \"ab\"", "L .F."},
        {"ebien.numero = \"567\"", "L .T."},
    });
}

TEST_F(ExprEval, ExactOnIgnoresOnlyTrailingBlanks) {
    ExactScope exact(true);
    check({
        {"\"abc\" = \"ab\"", "L .F."},
        {"\"ab \" = \"ab\"", "L .T."},
        {"\"ab\" = \"ab  \"", "L .T."},
        {"\"abc\" # \"ab\"", "L .T."},
        {"\"ab \" == \"ab\"", "L .F."},
        {"ebien.numero = \"567\"", "L .T."},
    });
}

TEST_F(ExprEval, Operators) {
    check({
        {"2 + 3 * 4", "N 14"},
        {"(2 + 3) * 4", "N 20"},
        {"10 - 4 - 3", "N 3"},
        {"1.5 * 1.25", "N 1.875"},
        {"10 / 4", "N 2.50"},
        {"2 ** 3", "N 8.00"},
        {"7 % 3", "N 1"},
        {"-36 % 10", "N 4"},  // the sign of the divisor
        {"36 % -10", "N -4"},
        {"25.250 % 5.0", "N 0.250"},  // the dividend's decimals
        {"7 % 3 * 2", "N 2"},         // % is on the level of * and /
        {"-ebien.prix", "N -125000.50"},
        {"\"ab  \" + \"cd\"", "C [ab  cd]"},
        {"\"ab  \" - \"cd\"", "C [abcd  ]"},
        {"\"pp\" $ \"appartement\"", "L .T."},
        {"\"PP\" $ \"appartement\"", "L .F."},
        {"\"\" $ \"abc\"", "L .F."},
        {"{^2024-02-28} + 2", "D 01/03/2024"},
        {"2 + {^2024-02-28}", "D 01/03/2024"},
        {"{^2024-03-01} - {^2024-02-01}", "N 29"},
        {"{^2024-03-01} - 1", "D 29/02/2024"},
        {"{^2024-03-01 10:00:00} + 90", "T 01/03/2024 10:01:30"},
        {"{} = {//}", "L .T."},
        {"{} + 5", "D   /  /    "},
        {"ebien.datemaj > {^2024-03-04}", "L .T."},
        {"1 < 2 and not 2 > 3", "L .T."},
        {"1 = 2 or 3 >= 3", "L .T."},
        {"!.F.", "L .T."},
        {".NOT. .T.", "L .F."},
        {"1 # 2", "L .T."},
        {"1 != 1", "L .F."},
        {"1 <> 1", "L .F."},
        {"2 <= 1", "L .F."},
        {".F. < .T.", "L .T."},
    });
}

TEST_F(ExprEval, NullPropagates) {
    check({
        {"n + 1", "N .NULL."},
        {"n = 1", "L .NULL."},
        {"\"a\" + .NULL.", "C .NULL."},
        {"upper(ebien.proprio)", "C .NULL."},
        {"str(n)", "C .NULL."},
        {"nvl(n, 5)", "N 5"},
        {"nvl(ebien.proprio, \"?\")", "C [?]"},
        {"isnull(n)", "L .T."},
        {"empty(n)", "L .F."},
        {".F. and .NULL.", "L .F."},
        {".NULL. and .F.", "L .F."},
        {".T. and .NULL.", "L .NULL."},
        {".T. or .NULL.", "L .T."},
        {".F. or .NULL.", "L .NULL."},
        {"not .NULL.", "L .NULL."},
        {"iif(.NULL., 1, 2)", "N 2"},
    });
}

TEST_F(ExprEval, EndOfFileGivesBlanksOfTheFieldTypes) {
    check({
        {"vide.nom", "C [          ]"},
        {"vide.montant", "N 0.00"},
        {"dtos(vide.quand)", "C [        ]"},
        {"empty(vide.quand)", "L .T."},
        {"vide.ok", "L .F."},
        {"eof('vide')", "L .T."},
        {"recno('vide')", "N 1"},
        {"alltrim(vide.nom) + \"x\"", "C [x]"},
    });
}

TEST_F(ExprEval, Errors) {
    check({
        {"nosuch(1)", "E 1"},
        {"zz.champ", "E 13"},
        {"ebien.nochamp", "E 12"},
        {"inconnu", "E 12"},
        {"\"a\" + 1", "E 9"},
        {"1 + .T.", "E 9"},
        {"ebien.datemaj + \"x\"", "E 9"},
        {"\"a\" $ 1", "E 9"},
        {"\"a\" < 1", "E 9"},
        {"1 and .T.", "E 9"},
        {"-\"a\"", "E 9"},
        {"left(\"abc\")", "E 11"},
        {"left(\"abc\", 1, 2)", "E 11"},
        {"left(1, 1)", "E 11"},
        {"iif(.T., 1)", "E 11"},
        {"iif(1, 1, 2)", "E 11"},
        {"1 / 0", "E 1307"},
        {"10 ^ 400", "E 39"},
        {"recno('zz')", "E 13"},
        {"{^9999-12-31} + 1", "E 2034"},
        {"{^2024-01-01} - 1e300", "E 2034"},
        {"{^2024-01-01 00:00} + 1e300", "E 2034"},
    });
    // IIF evaluates only the branch it takes.
    EXPECT_EQ(outcome("iif(eof('vide'), \"\", zz.champ)", ctx), "C []");
}

TEST_F(ExprEval, SyntaxErrorsGiveThePosition) {
    struct Bad {
        const char* expr;
        int position;
    };
    const Bad cases[] = {
        {"1 +", 4},    {"ebien.prix & x", 12},
        {"&x", 1},     {"\"abc", 1},
        {"[abc", 1},   {"(1", 3},
        {"1 2", 3},    {"upper(\"a\",)", 11},
        {"", 1},       {"{^2024-02-30}", 1},
        {"a.b(1)", 4}, {"1 ? 2", 3},
        {"12abc", 3},
    };
    for (const Bad& b : cases) {
        try {
            Expression::compile(b.expr);
            ADD_FAILURE() << b.expr << " compiled";
        } catch (const SyntaxError& e) {
            EXPECT_EQ(e.number(), kFunctionSyntax) << b.expr;
            EXPECT_EQ(e.position(), b.position) << b.expr;
            EXPECT_NE(std::string(e.what()).find("position " + std::to_string(b.position)),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(ExprEval, DamagedTextIsRefusedNotACrash) {
    auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    EXPECT_EQ(outcome(nested(150), ctx), "N 1");
    EXPECT_EQ(outcome(nested(100000), ctx), "E 10");
    EXPECT_EQ(outcome(std::string(100000, '-') + "1", ctx), "E 10");
    std::string chain = "1";
    for (int i = 0; i < 4000; ++i) chain += "+1";
    EXPECT_EQ(outcome(chain, ctx), "N 4001");
    EXPECT_EQ(outcome(chain + std::string(5000, ' ') + "+1", ctx), "E 10");
}

TEST_F(ExprEval, FollowsTheRecordPointer) {
    RowsCursor t({field("CODE", Type::Character, 3)},
                 {{Value::text("AAA")}, {Value::text("BBB")}, {Value::text("CCC")}},
                 {false, true, false});
    ctx.setCursor("t", &t);
    Expression e = Expression::compile("t.code + str(recno('t'), 2) + iif(eof('t'), 'E', '')");
    std::vector<std::string> seen;
    for (t.goTop(); !t.eof(); t.skip()) seen.push_back(e.evaluate(ctx).str());
    seen.push_back(e.evaluate(ctx).str());
    // Record 2 is deleted and hidden; at the end the blank row and RECCOUNT()+1.
    EXPECT_EQ(seen, (std::vector<std::string>{"AAA 1", "CCC 3", "    4E"}));
}

TEST_F(ExprEval, OneCompiledExpressionServesCursorsOfOtherLayouts) {
    // The same text over two tables whose fields are in different places:
    // the field is found again, never read from the old position.
    RowsCursor a({field("CODE", Type::Character, 2), field("NOM", Type::Character, 3)},
                 {{Value::text("c1"), Value::text("n1")}});
    RowsCursor b({field("NOM", Type::Character, 3), field("X", Type::Character, 1),
                  field("CODE", Type::Character, 2)},
                 {{Value::text("n2"), Value::text("x"), Value::text("c2")}});
    Expression e = Expression::compile("nom + code");
    SimpleContext ca, cb;
    ca.setCursor("t", &a);
    ca.setCurrent("t");
    cb.setCursor("t", &b);
    cb.setCurrent("t");
    EXPECT_EQ(e.evaluate(ca).str(), "n1c1");
    EXPECT_EQ(e.evaluate(cb).str(), "n2c2");
    EXPECT_EQ(e.evaluate(ca).str(), "n1c1");
}

TEST_F(ExprEval, FiltersTreatNullAsFalse) {
    EXPECT_TRUE(Expression::compile("ebien.genre = 'A'").isTrue(ctx));
    EXPECT_FALSE(Expression::compile("n = 1").isTrue(ctx));
    try {
        Expression::compile("ebien.genre").isTrue(ctx);
        ADD_FAILURE() << "a text filter passed";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kTypeMismatch);
    }
}

TEST(ExprCache, SameTextIsCompiledOnce) {
    ExpressionCache cache;
    const Expression& a = cache.get("upper('a') + 'b'");
    const Expression& b = cache.get("upper('a') + 'b'");
    EXPECT_EQ(&a, &b);
    cache.get("'c'");
    EXPECT_EQ(cache.size(), 2u);
    SimpleContext ctx;
    EXPECT_EQ(evaluate("upper('a') + 'b'", ctx).str(), "Ab");
    // A text that does not compile is reported each time and not kept.
    EXPECT_THROW(cache.get("1 +"), SyntaxError);
    EXPECT_THROW(cache.get("1 +"), SyntaxError);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(ExprRegistry, AddedFunctionsAreCalledByName) {
    FunctionInfo f;
    f.name = "zdouble";
    f.minArgs = f.maxArgs = 1;
    f.fn = [](const Context&, std::span<const Value> a) {
        return Value::number(a[0].num() * 2, 0, 0);
    };
    FunctionRegistry::instance().add(f);
    SimpleContext ctx;
    EXPECT_EQ(outcome("ZDouble(21)", ctx), "N 42");
    EXPECT_EQ(outcome("zdouble(.NULL.)", ctx), "0 .NULL.");
    EXPECT_EQ(outcome("zdouble()", ctx), "E 11");
}

TEST(ExprRegistry, FunctionsMayEvaluateOtherExpressions) {
    // A converter-like function that evaluates stored text while its own
    // arguments are still in use.
    FunctionInfo f;
    f.name = "ZNEST";
    f.minArgs = 1;
    f.maxArgs = -1;
    f.fn = [](const Context& ctx, std::span<const Value> a) {
        std::string inner = "max(1";
        for (int i = 2; i <= 200; ++i) inner += "," + std::to_string(i);
        Value m = Expression::compile(inner + ")").evaluate(ctx);
        return Value::text(a[0].str() + a[a.size() - 1].str() + std::to_string(int(m.num())));
    };
    FunctionRegistry::instance().add(f);
    SimpleContext ctx;
    EXPECT_EQ(outcome("znest('a', 'b')", ctx), "C [ab200]");
    EXPECT_EQ(outcome("znest('a', '1', '2', '3', '4', 'z')", ctx), "C [az200]");
}

TEST(ExprClock, DateAndTimeComeFromTheContext) {
    SimpleContext ctx;
    ctx.setNow(Value::dateTime(julianFromYmd(2024, 3, 5), ((10 * 60 + 20) * 60 + 30) * 1000 + 450));
    EXPECT_EQ(outcome("date()", ctx), "D 05/03/2024");
    EXPECT_EQ(outcome("time()", ctx), "C [10:20:30]");
    EXPECT_EQ(outcome("time(1)", ctx), "C [10:20:30.45]");
    EXPECT_EQ(outcome("datetime()", ctx), "T 05/03/2024 10:20:30");
    EXPECT_EQ(outcome("dtos(date() + 30)", ctx), "C [20240404]");
}

// Run by hand: --gtest_also_run_disabled_tests --gtest_filter=*Million*
TEST_F(ExprEval, DISABLED_MillionEvaluations) {
    Expression e = Expression::compile("right(ebien.mandataire,4)+ebien.numero");
    auto start = std::chrono::steady_clock::now();
    size_t total = 0;
    for (int i = 0; i < 1000000; ++i) total += e.evaluate(ctx).str().size();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    std::printf("1,000,000 evaluations: %lld ms\n", static_cast<long long>(ms));
    EXPECT_EQ(total, 9000000u);
}

}  // namespace
