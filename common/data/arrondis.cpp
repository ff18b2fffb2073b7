#include "common/data/arrondis.h"

#include <cmath>
#include <cstdint>

namespace zd {
namespace {

constexpr int64_t kUnite = 1000000;  // amounts in millionths

int64_t millioniemes(double v) {
    return std::llround(v * double(kUnite));
}
double depuisMillioniemes(int64_t v) {
    return double(v) / double(kUnite);
}

// Quotient rounded towards plus infinity.
int64_t divPlafond(int64_t a, int64_t b) {
    int64_t q = a / b;
    const int64_t r = a % b;
    if (r != 0 && ((r > 0) == (b > 0))) ++q;
    return q;
}

// The old table, for an amount of zero or more (millionths).
int64_t ancienne(int64_t a, int64_t pas) {
    const int64_t entier = a / kUnite * kUnite;
    const int64_t fraction = a - entier;
    constexpr int64_t demi = kUnite / 2;
    switch (pas) {
        case kUnite:  // 1.00
            return fraction > 0 ? entier + kUnite : a;
        case kUnite / 10:  // 0.10, 10.00, 100.00: whole amounts stay
        case kUnite * 10:
        case kUnite * 100:
            return fraction == 0 ? a : divPlafond(a, pas) * pas;
        case -kUnite / 10:  // nearest multiple, halves away from zero
        case -kUnite:
        case -kUnite * 10:
        case -kUnite * 100: {
            const int64_t m = -pas;
            return (a + m / 2) / m * m;
        }
        case demi:  // 0.50
            if (fraction > demi) return entier + kUnite;
            if (fraction == demi || fraction == 0) return a;
            return entier + demi;
        case -demi:  // -0.50
            if (fraction > demi) return entier + demi;
            if (fraction == demi) return a;
            return entier;
        case kUnite * 5:  // the next multiple above
        case kUnite * 50:
        case kUnite * 500:
            return divPlafond(a, pas) * pas;
        case -kUnite * 5:  // the multiple at or below
        case -kUnite * 50:
        case -kUnite * 500:
            return a / -pas * -pas;
        default:
            return a;
    }
}

}  // namespace

double donnerarrondi(double tndonnee, double tnarrondi) {
    const int64_t pas = millioniemes(tnarrondi);
    if (pas == 0) return tndonnee;
    const int64_t a = millioniemes(tndonnee);
    return depuisMillioniemes(divPlafond(a, pas) * pas);
}

double donnerarrondianc(double tndonnee, double tnarrondi) {
    const int64_t a = millioniemes(tndonnee);
    const int64_t pas = millioniemes(tnarrondi);
    const int64_t r = a < 0 ? -ancienne(-a, pas) : ancienne(a, pas);
    return r == a ? tndonnee : depuisMillioniemes(r);
}

}  // namespace zd
