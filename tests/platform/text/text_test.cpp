#include <gtest/gtest.h>

#include "platform/text/case.h"
#include "platform/text/cp1252.h"

using namespace plat::text;

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = toUtf8(all);
    EXPECT_EQ(fromUtf8(utf8), all);
    // Each byte maps to a distinct code point.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(codePoint(static_cast<unsigned char>(a)),
                      codePoint(static_cast<unsigned char>(b)));
}

TEST(Cp1252, KnownBytesAndCodePoints) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x80, "€"}, {0x8C, "Œ"}, {0x9C, "œ"}, {0x8A, "Š"}, {0x9F, "Ÿ"},        {0x92, "’"},
        {0xE9, "é"}, {0xC9, "É"}, {0xE7, "ç"}, {0xB0, "°"}, {0x81, "\xC2\x81"}, {0x9D, "\xC2\x9D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
        EXPECT_EQ(fromUtf8(c.utf8), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
    }
}

TEST(Cp1252, OutsideTheCodePageAndMalformedInputBecomeQuestionMarks) {
    EXPECT_EQ(fromUtf8("a\xE2\x82\xACz"), "a\x80z");  // euro sign
    EXPECT_EQ(fromUtf8("\xE4\xB8\xAD"), "?");         // CJK
    EXPECT_EQ(fromUtf8("\xC2\x85"), "?");             // C1 control not in the table
    EXPECT_EQ(fromUtf8("x\xC3"), "x?");               // cut sequence
    EXPECT_EQ(fromUtf8("\xFF"
                       "a"),
              "?a");
}

TEST(Cp1252, LiteralHelperConvertsOnceAndKeepsTheText) {
    const std::string& a = cp("Données");
    EXPECT_EQ(a,
              "Donn\xE9"
              "es");
    EXPECT_EQ(&cp("Données"), &a);
    EXPECT_EQ(cp("Adhérent à Noël"), "Adh\xE9rent \xE0 No\xEBl");
}

TEST(Cp1252Case, AccentedLettersFollowTheCodePage) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case pairs[] = {{"é", "É"}, {"à", "À"}, {"ç", "Ç"}, {"œ", "Œ"}, {"š", "Š"},
                          {"ž", "Ž"}, {"ÿ", "Ÿ"}, {"ñ", "Ñ"}, {"þ", "Þ"}, {"données", "DONNÉES"}};
    for (const auto& p : pairs) {
        EXPECT_EQ(upper(cp(p.lower)), cp(p.upper)) << p.lower;
        EXPECT_EQ(lower(cp(p.upper)), cp(p.lower)) << p.upper;
    }
    // No case partner inside the code page.
    for (const char* same : {"ß", "µ", "÷", "×", "€", "1-_"}) {
        EXPECT_EQ(upper(cp(same)), cp(same)) << same;
        EXPECT_EQ(lower(cp(same)), cp(same)) << same;
    }
}

TEST(Cp1252Case, CompareIgnoresCaseOfAccentedNames) {
    EXPECT_TRUE(equalsNoCase(cp("Adhérent"), cp("ADHÉRENT")));
    EXPECT_TRUE(equalsNoCase(cp("données"), cp("DonnÉes")));
    EXPECT_FALSE(equalsNoCase(cp("donnees"), cp("données")));
    EXPECT_FALSE(equalsNoCase("abc", "abcd"));
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(compareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(compareNoCase("", ""), 0);
}
