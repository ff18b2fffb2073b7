#include "shell/kit/texte.h"

#include <gtest/gtest.h>

namespace {

TEST(Texte, OnlySpacesAreTrimmed) {
    struct Case {
        const char* in;
        const char* all;
        const char* right;
    };
    const Case cases[] = {
        {"  Agence du Port  ", "Agence du Port", "  Agence du Port"},
        {"     ", "", ""},
        {"", "", ""},
        {"\tC:\\DATA\\ \r", "\tC:\\DATA\\ \r", "\tC:\\DATA\\ \r"},  // field bytes kept
        {" \xE9t\xE9 ", "\xE9t\xE9", " \xE9t\xE9"},                 // cp1252 letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zd::alltrim(c.in), c.all) << c.in;
        EXPECT_EQ(zd::rtrim(c.in), c.right) << c.in;
    }
}

}  // namespace
