#include "common/data/couleurs.h"

#include <gtest/gtest.h>

namespace {

TEST(Definircouleur, SplitsIntoRedGreenBlue) {
    struct Cas {
        long long n;
        const char* attendu;
    };
    const Cas cas[] = {
        {0, "0,0,0"},
        {16777215, "255,255,255"},
        {128, "128,0,0"},
        {8388608, "0,0,128"},
        {256, "0,1,0"},
        {65535, "255,255,0"},
        {65536, "0,0,1"},
        {16750899, "51,153,255"},  // default background of the fields
        {7171437, "109,109,109"},  // default text of inactive fields
        {12566463, "191,191,191"},
        {8421631, "255,128,128"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(zd::definircouleur(c.n), c.attendu) << c.n;
    }
}

}  // namespace
