#include "common/data/arrondis.h"

#include <gtest/gtest.h>

namespace {

struct Cas {
    double montant;
    double pas;
    double attendu;
};

TEST(Donnerarrondi, NextMultipleTowardsTheSignOfTheStep) {
    const Cas cas[] = {
        {20, 10, 20},
        {21, 10, 30},
        {-20, 10, -20},
        {0, 10, 0},
        {123.45, 0, 123.45},
        {-25, -10, -30},
        {-15, 10, -10},
        {15, -10, 10},
        {2.5, 1, 3},
        {-2.5, 1, -2},
        {1.01, 0.05, 1.05},
        {-1.01, 0.05, -1.0},
        // Decimal multiples that binary division would push one step further.
        {1.10, 0.10, 1.10},
        {2.2, 0.1, 2.2},
        {1.11, 0.10, 1.2},
        {4.35, 0.05, 4.35},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(zd::donnerarrondi(c.montant, c.pas), c.attendu)
            << c.montant << " / " << c.pas;
    }
}

TEST(Donnerarrondianc, EachStepOfTheTable) {
    const Cas cas[] = {
        // 1.00: a fraction goes up to the next whole number.
        {12.01, 1, 13},
        {12, 1, 12},
        {0, 1, 0},
        // 0.10, 10, 100: whole amounts stay; a fraction goes up to the step.
        {12, 0.1, 12},
        {12.34, 0.1, 12.4},
        {25, 10, 25},
        {25.5, 10, 30},
        {250, 100, 250},
        {250.5, 100, 300},
        // Negative steps of tenths and powers of ten: nearest, halves away.
        {12.34, -0.1, 12.3},
        {12.35, -0.1, 12.4},
        {12.5, -1, 13},
        {12.49, -1, 12},
        {125, -10, 130},
        {124.99, -10, 120},
        {150, -100, 200},
        {149, -100, 100},
        // 0.50
        {12.75, 0.5, 13},
        {12.5, 0.5, 12.5},
        {12, 0.5, 12},
        {12.2, 0.5, 12.5},
        // -0.50
        {12.75, -0.5, 12.5},
        {12.5, -0.5, 12.5},
        {12.2, -0.5, 12},
        {12, -0.5, 12},
        // 5, 50, 500: the next multiple above.
        {12, 5, 15},
        {15, 5, 15},
        {101, 50, 150},
        {100, 50, 100},
        {501, 500, 1000},
        // -5, -50, -500: the multiple at or below.
        {12, -5, 10},
        {15, -5, 15},
        {149.99, -50, 100},
        {999, -500, 500},
        // Any other step.
        {12.34, 2, 12.34},
        {12.34, 0, 12.34},
        {12.34, 0.25, 12.34},
        // Negative amounts: as their absolute value.
        {-12.01, 1, -13},
        {-12, 5, -15},
        {-12.2, 0.5, -12.5},
        {-12.35, -0.1, -12.4},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(zd::donnerarrondianc(c.montant, c.pas), c.attendu)
            << c.montant << " / " << c.pas;
    }
}

}  // namespace
