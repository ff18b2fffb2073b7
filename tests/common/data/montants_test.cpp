#include "common/data/montants.h"

#include <gtest/gtest.h>

#include "common/data/globals.h"

namespace {

class Montants : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = zd::globals();
        auto& g = zd::globals();
        g.gmonnaie = "E";
        g.gsiglef = "F";
        g.gaff_equi = "O";
        g.go_euro = std::make_shared<zd::ConvertisseurEuroFixe>();
        g.gecart_conversion = 0.10;
    }
    void TearDown() override { zd::globals() = saved_; }

  private:
    zd::Globals saved_;
};

TEST_F(Montants, MasksWithGroupsRoundingAndOverflow) {
    struct Cas {
        double montant;
        int entiers, decimales;
        const char* attendu;
    };
    const Cas cas[] = {
        {1234.5, 12, 2, "1 234.50"},
        {0.5, 12, 2, "0.50"},
        {123456.789, 12, 2, "123 456.79"},
        {1.005, 12, 2, "1.01"},  // the decimal amount rounds half away
        {-1234.567, 12, 2, "-1 234.57"},
        {-0.001, 12, 2, "0.00"},
        {999.995, 12, 2, "1 000.00"},
        {999999999999.99, 12, 2, "999 999 999 999.99"},
        {-99999999999.99, 12, 2, "-99 999 999 999.99"},
        {1e12, 12, 2, "*** *** *** ***.**"},
        {-999999999999, 12, 2, "*** *** *** ***.**"},  // no room for the sign
        {1234.5, 6, 4, "1 234.5000"},
        {0.12345, 6, 4, "0.1235"},
        {999999.99995, 6, 4, "*** ***.****"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(zd::masquerMontant(c.montant, c.entiers, c.decimales), c.attendu) << c.montant;
    }
}

TEST_F(Montants, BaseAndBase4WithTheCurrencySign) {
    EXPECT_EQ(zd::base(0), "");
    EXPECT_EQ(zd::base(1234.5), "1 234.50 \x80");
    EXPECT_EQ(zd::base4(0), "");
    EXPECT_EQ(zd::base4(1234.5), "1 234.5000 \x80");
    zd::globals().gmonnaie = "F";
    EXPECT_EQ(zd::base(1234.5), "1 234.50 F");
    EXPECT_EQ(zd::base4(-2.5), "-2.5000 F");
}

TEST_F(Montants, EquivalentInTheOtherCurrency) {
    auto& g = zd::globals();
    EXPECT_EQ(zd::equi(100), "(655.96 F)");
    g.gmonnaie = "F";
    EXPECT_EQ(zd::equi(655.957), "(100.00 \x80)");
    EXPECT_EQ(zd::equi(0), "");
    g.gaff_equi = "N";
    EXPECT_EQ(zd::equi(655.957), "");
    g.gaff_equi = "O";
    g.go_euro.reset();
    EXPECT_EQ(zd::equi(655.957), "");
}

TEST_F(Montants, ConversionGapAcceptedUpToTheSetting) {
    EXPECT_DOUBLE_EQ(zd::calcul_ecart(100, 100.10), 0.10);
    EXPECT_DOUBLE_EQ(zd::calcul_ecart(100.10, 100), -0.10);
    EXPECT_DOUBLE_EQ(zd::calcul_ecart(100, 100.11), 0);
    EXPECT_DOUBLE_EQ(zd::calcul_ecart(100, 99.5), 0);
    EXPECT_DOUBLE_EQ(zd::calcul_ecart(100, 100), 0);
}

}  // namespace
