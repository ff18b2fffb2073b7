// Amounts of the accounting classes in whole hundredths of the currency
// unit: sums and comparisons stay exact, whatever the number of movements.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "platform/xbase/value.h"

namespace zd {

class Centimes {
  public:
    constexpr Centimes() = default;
    constexpr explicit Centimes(int64_t centimes) : c_(centimes) {}

    // A stored amount (N, F, B, I or Y field) to the nearest hundredth; null
    // and non-numbers are 0.
    static Centimes deValeur(const xbase::Value& v);

    constexpr int64_t centimes() const { return c_; }
    // N(width, 2) value for a table field.
    xbase::Value nombre(int width = 15) const;
    // Two decimals, no leading blanks, "-" for negatives: 1234.50, -80.00.
    std::string texte() const;

    constexpr Centimes operator-() const { return Centimes(-c_); }
    constexpr Centimes operator+(Centimes o) const { return Centimes(c_ + o.c_); }
    constexpr Centimes operator-(Centimes o) const { return Centimes(c_ - o.c_); }
    constexpr Centimes& operator+=(Centimes o) { c_ += o.c_; return *this; }
    constexpr Centimes& operator-=(Centimes o) { c_ -= o.c_; return *this; }
    constexpr auto operator<=>(const Centimes&) const = default;

  private:
    int64_t c_ = 0;
};

}  // namespace zd
