/*
 * Checks that parseNumber gives the same double, down to the sign of zero, as a plain strtod
 * reading of the same field text. Both tests pass a string to field() and to reference() and
 * compare through sameBits(), one with picked edge cases and the other with random decimals.
 */
#include "platform/xbase/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

double field(const std::string& s) {
    return xbase::detail::parseNumber(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// What the field reader gave before its shortcut: blanks dropped, a comma
// as the point, then strtod.
double reference(const std::string& s) {
    std::string t;
    // Blanks go wherever they stand, so "  12 34" reads as 1234.
    for (char c : s)
        if (c != ' ' && c != '\0') t += c == ',' ? '.' : c;
    if (t.empty()) return 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    return end == t.c_str() ? 0 : v;
}

bool sameBits(double a, double b) {
    // Plain equality takes 0 and -0 as the same, so the sign is compared too.
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

TEST(FieldNumber, ReadsWhatStrtodReads) {
    using namespace std::string_literals;
    const std::string cases[] = {
        "         0",     "    100000",       "  40.50",     "   -12.25",  "+7",
        "-0",             "  -0.00",          ".5",          "5.",         "   1,25",
        "0.1",            "0.3",              "2.675",       "-1.005",     "999999999999999",
        "99999999999999.9", "1234567890123456", "0.000000000000001", "1e3", "12a",
        "-",              ".",                "1.2.3",       "  12 34",    "\0\0 42"s,
        "",               "   ",              "0x1A",        "inf",        "--1",
        "9007199254740993",
    };
    for (const std::string& s : cases) {
        EXPECT_TRUE(sameBits(field(s), reference(s))) << '"' << s << "\" " << field(s);
    }
}

TEST(FieldNumber, RandomDecimalsMatchStrtodBitForBit) {
    std::mt19937_64 rng(20);
    for (int i = 0; i < 200000; ++i) {
        // The point falls between -1 and digits. Both ends leave the number without one, and 0
        // puts it before the first digit.
        int digits = 1 + int(rng() % 17), point = int(rng() % (digits + 2)) - 1;
        std::string s = rng() % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point) s += '.';
            s += char('0' + rng() % 10);
        }
        s.insert(0, size_t(rng() % 4), ' ');
        ASSERT_TRUE(sameBits(field(s), reference(s))) << '"' << s << '"';
    }
}
