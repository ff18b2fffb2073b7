#include "common/accounting/centimes.h"

#include <cmath>
#include <cstdlib>

namespace zd {

Centimes Centimes::deValeur(const xbase::Value& v) {
    if (v.isNull() || !v.isNumber()) return Centimes();
    // Currency holds ten-thousandths exactly; the others are decimal
    // numbers read into doubles, to be taken at their written value.
    if (v.type() == xbase::Type::Currency) {
        int64_t r = v.currencyRaw();
        return Centimes((r >= 0 ? r + 50 : r - 50) / 100);
    }
    return Centimes(static_cast<int64_t>(std::llround(v.num() * 100.0)));
}

xbase::Value Centimes::nombre(int width) const {
    return xbase::Value::number(static_cast<double>(c_) / 100.0, width, 2);
}

std::string Centimes::texte() const {
    const uint64_t a = c_ < 0 ? uint64_t(0) - uint64_t(c_) : uint64_t(c_);
    std::string cents = std::to_string(a % 100);
    if (cents.size() < 2) cents.insert(cents.begin(), '0');
    return (c_ < 0 ? "-" : "") + std::to_string(a / 100) + "." + cents;
}

}  // namespace zd
