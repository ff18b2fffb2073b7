#include "platform/xbase/value.h"

#include <gtest/gtest.h>

#include "platform/xbase/error.h"

using xbase::Value;

namespace {

struct TextCase {
    const char* left;
    const char* right;
    bool exactOff;  // '=' with SET EXACT OFF
    bool exactOn;   // '=' with SET EXACT ON
    bool doubleEq;  // '=='
};

// The run-time's comparison table ("ab " has a trailing blank).
const TextCase kTextCases[] = {
    {"abc", "abc", true, true, true},   {"ab", "abc", false, false, false},
    {"abc", "ab", true, false, false},  {"abc", "ab ", false, false, false},
    {"ab", "ab ", false, true, false},  {"ab ", "ab", true, true, false},
    {"", "ab", false, false, false},    {"ab", "", true, false, false},
    {"", "", true, true, true},
};

}  // namespace

TEST(ValueCompare, TextFollowsExactRules) {
    for (const auto& c : kTextCases) {
        Value l = Value::text(c.left), r = Value::text(c.right);
        EXPECT_EQ(xbase::compare(l, r, false) == 0, c.exactOff) << c.left << "|" << c.right;
        EXPECT_EQ(xbase::compare(l, r, true) == 0, c.exactOn) << c.left << "|" << c.right;
        EXPECT_EQ(xbase::exactlyEqual(l, r), c.doubleEq) << c.left << "|" << c.right;
    }
}

TEST(ValueCompare, BytesAreUnsignedAndKindsMustMatch) {
    EXPECT_LT(xbase::compare(Value::text("z"), Value::text("\xE9"), true), 0);  // z < é
    EXPECT_GT(xbase::compare(Value::number(10), Value::integer(9), true), 0);
    EXPECT_EQ(xbase::compare(Value::currency(12345), Value::number(1.2345), true), 0);
    EXPECT_LT(xbase::compare(Value::dateYmd(2026, 12, 25), Value::dateTime(
                                 xbase::julianFromYmd(2026, 12, 25), 1), true), 0);
    try {
        xbase::compare(Value::text("1"), Value::number(1), true);
        FAIL();
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kTypeMismatch);
    }
}

TEST(ValueDates, JulianRoundTripAndDtos) {
    EXPECT_EQ(xbase::julianFromYmd(2000, 1, 1), 2451545);
    for (int jd : {2299161, 2451545, 2461036, 2488069}) {
        int y, m, d;
        xbase::ymdFromJulian(jd, y, m, d);
        EXPECT_EQ(xbase::julianFromYmd(y, m, d), jd);
    }
    EXPECT_EQ(Value::dateYmd(2026, 2, 3).dtos(), "20260203");
    EXPECT_EQ(Value::date(0).dtos(), "        ");
    EXPECT_FALSE(xbase::isValidYmd(2025, 2, 29));
    EXPECT_TRUE(xbase::isValidYmd(2024, 2, 29));
}

TEST(ValueEmpty, BlankValuesAreEmptyNullIsNot) {
    EXPECT_TRUE(Value::blank(xbase::Type::Character, 5).empty());
    EXPECT_EQ(Value::blank(xbase::Type::Character, 5).str(), "     ");
    EXPECT_TRUE(Value::blank(xbase::Type::Date).empty());
    EXPECT_TRUE(Value::number(0, 10, 2).empty());
    EXPECT_FALSE(Value::logical(true).empty());
    EXPECT_FALSE(Value::null(xbase::Type::Character).empty());
}
