// The text forms that the export writes: numbers as STR gives them for a
// rubric width and decimals, values displayed by type, code-page case.
#include <gtest/gtest.h>

#include "platform/xbase/format.h"
#include "platform/xbase/settings.h"

using namespace xbase;

namespace {

// The formatting functions are called directly here, without going through an expression, and
// their text or value is compared with rows worked out by hand. Numbers are rounded as decimals
// first and then fitted to a width; values of other types go through displayText. Dates are
// checked by two routes, one told whether to show the century and one that reads it from the
// shared settings, which the last test changes and then restores.
TEST(Format, NumbersInAWidth) {
    struct Row {
        double v;
        int width, decimals;
        const char* expected;
    };
    // The width is tested after rounding, since a carry can add a digit: 999999.996 becomes
    // 1000000.00, ten characters, so at width 9 one decimal is dropped. Fifteen significant digits
    // are kept and zeros follow, which turns 12345678901234567 into 12345678901234600.
    const Row rows[] = {
        // "N" rubrics: no decimals
        {1234.567, 10, 0, "      1235"},
        {1234.5, 10, 0, "      1235"},
        {-1234.5, 10, 0, "     -1235"},
        {0, 10, 0, "         0"},
        {-0.4, 10, 0, "         0"},
        // "F" rubrics: the rubric's decimals
        {1234.567, 10, 2, "   1234.57"},
        {1234.5, 10, 2, "   1234.50"},
        {1.005, 8, 2, "    1.01"},  // 1.005 as written, not as the nearest double
        {-0.001, 6, 2, "  0.00"},
        {0.125, 10, 2, "      0.13"},
        // too wide: decimals give way, then asterisks
        {1234.567, 6, 2, "1234.6"},
        {1234.567, 4, 2, "1235"},
        {12345, 4, 0, "****"},
        {999999.996, 9, 2, "1000000.0"},
        {1e20, 10, 0, "**********"},
        // the complementary block: ten characters
        {125000.5, 10, 0, "    125001"},
        {73.456, 10, 2, "     73.46"},
        // whole numbers, up to the last that keeps every digit and past it
        {-42, 6, 2, "-42.00"},
        {-0.0, 4, 1, " 0.0"},
        {999999999999999, 18, 2, "999999999999999.00"},
        {1e15, 17, 0, " 1000000000000000"},
        {12345678901234567.0, 17, 0, "12345678901234600"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(strNumber(r.v, r.width, r.decimals), r.expected)
            << r.v << " " << r.width << "," << r.decimals;
}

// The double nearest to 1.45 lies slightly below it, so rounding its exact binary value would give
// 1.4. The expected 1.5 follows the decimal as written. Negative places round to the left of the
// point, 15 to 20.
TEST(Format, Rounding) {
    EXPECT_EQ(roundHalfAway(2.5, 0), 3);
    EXPECT_EQ(roundHalfAway(-2.5, 0), -3);
    EXPECT_EQ(roundHalfAway(0.285, 2), 0.29);
    EXPECT_EQ(roundHalfAway(1.45, 1), 1.5);
    EXPECT_EQ(roundHalfAway(-1.45, 1), -1.5);
    EXPECT_EQ(roundHalfAway(15, -1), 20);
    EXPECT_EQ(roundHalfAway(99.96, 1), 100);
    // The carry adds a digit before the point, and the requested decimal is still written.
    EXPECT_EQ(fixedText(99.96, 1), "100.0");
    EXPECT_EQ(fixedText(-0.004, 2), "0.00");
    EXPECT_EQ(fixedText(0.000123, 5), "0.00012");
}

TEST(Format, DisplayByType) {
    EXPECT_EQ(displayText(Value::text("ab ")), "ab ");
    EXPECT_EQ(displayText(Value::number(12.5, 10, 2)), "12.50");
    // With -1 decimals the value shows only the digits it needs, unlike the 12.50 above.
    EXPECT_EQ(displayText(Value::number(12.5, 0, -1)), "12.5");
    EXPECT_EQ(displayText(Value::integer(-7)), "-7");
    // Currency is given as a whole number of ten-thousandths, so 123456 stands for 12.3456.
    EXPECT_EQ(displayText(Value::currency(123456)), "12.3456");
    EXPECT_EQ(displayText(Value::dateYmd(2024, 1, 9)), "09/01/2024");
    EXPECT_EQ(displayText(Value::date(0)), "  /  /    ");
    // 3723000 milliseconds are 3600 + 120 + 3 seconds, or 01:02:03.
    EXPECT_EQ(displayText(Value::dateTime(julianFromYmd(2024, 1, 9), 3723000)),
              "09/01/2024 01:02:03");
    EXPECT_EQ(displayText(Value::logical(true)), ".T.");
    EXPECT_EQ(displayText(Value::logical(false)), ".F.");
    EXPECT_EQ(displayText(Value::null(Type::Character)), ".NULL.");
}

// Decimals never fall below two in these rows, and rise to three for 0.125. Text without a leading
// number, such as 'e5', gives zero.
TEST(Format, ParseNumberKeepsTheWrittenDecimals) {
    struct Row {
        const char* text;
        double value;
        int decimals;
    };
    const Row rows[] = {
        {"12abc", 12, 2}, {" -3.5e2", -350, 2}, {"0.125", 0.125, 3}, {"   ", 0, 2},
        {"12 34", 12, 2}, {"-.5", -0.5, 2},     {"1E+2x", 100, 2},   {"e5", 0, 2},
    };
    for (const Row& r : rows) {
        ParsedNumber p = parseNumber(r.text);
        EXPECT_EQ(p.value, r.value) << r.text;
        EXPECT_EQ(p.decimals, r.decimals) << r.text;
    }
}

TEST(Format, CaseMapsEveryLetterPairOfTheCodePage) {
    // The round trip below cannot notice a letter that upperByte leaves alone, so the pairs are
    // counted as well.
    int pairs = 0;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int c = 0; c < 256; ++c) {
        unsigned char b = static_cast<unsigned char>(c);
        unsigned char up = upperByte(b);
        if (up != b) {
            ++pairs;
            EXPECT_EQ(lowerByte(up), b) << c;
        }
    }
    // a-z, 30 accented letters, s and z caron, oe, y diaeresis
    EXPECT_EQ(pairs, 26 + 30 + 4);
    EXPECT_EQ(upperText("d\xE9j\xE0 \xE7\xE0 \xFF"), "D\xC9J\xC0 \xC7\xC0 \x9F");
    EXPECT_EQ(lowerText("\xC9T\xC9 \x8C"), "\xE9t\xE9 \x9C");
    EXPECT_EQ(upperByte(0xDF), 0xDF);
    EXPECT_EQ(upperByte(0xB5), 0xB5);
    EXPECT_EQ(upperByte(0xF7), 0xF7);
    EXPECT_EQ(lowerByte(0xD7), 0xD7);
}

}  // namespace

TEST(Format, DatesWithAndWithoutCentury) {
    struct Case {
        int y, m, d;
        const char* full;
        const char* shortForm;
    };
    // The short form is the year modulo 100 in two digits, so 987 gives 87 and 10000 gives 00. The
    // full form pads to four digits but may grow to five.
    const Case cases[] = {
        {2025, 1, 9, "09/01/2025", "09/01/25"},  {1999, 12, 31, "31/12/1999", "31/12/99"},
        {2000, 2, 29, "29/02/2000", "29/02/00"}, {1, 1, 1, "01/01/0001", "01/01/01"},
        {987, 6, 15, "15/06/0987", "15/06/87"},  {9999, 12, 31, "31/12/9999", "31/12/99"},
        {10000, 1, 1, "01/01/10000", "01/01/00"},
    };
    bool saved = settings().century;
    for (const auto& c : cases) {
        int32_t j = julianFromYmd(c.y, c.m, c.d);
        EXPECT_EQ(dayMonthYear(j, true), c.full) << c.y;
        EXPECT_EQ(dayMonthYear(j, false), c.shortForm) << c.y;
        // dateText takes no flag and follows this setting, so both values are set in turn and must
        // agree with the explicit calls above.
        settings().century = true;
        EXPECT_EQ(dateText(Value::date(j)), c.full);
        settings().century = false;
        EXPECT_EQ(dateText(Value::date(j)), c.shortForm);
    }
    settings().century = saved;
}
