#include "platform/xbase/numbertext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/xbase/value.h"

namespace xbase::detail {

namespace {

// Decimal text of r / 10^d for an integral r below 2^53: exact, no printf.
int integerText(double r, int d, char* buf) {
    bool neg = r < 0;
    uint64_t u = static_cast<uint64_t>(neg ? -r : r);
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n < d + 1) digits[n++] = '0';
    int k = 0;
    if (neg && std::strspn(digits, "0") < size_t(n)) buf[k++] = '-';
    for (int i = n - 1; i >= d; --i) buf[k++] = digits[i];
    if (d > 0) {
        buf[k++] = '.';
        for (int i = d - 1; i >= 0; --i) buf[k++] = digits[i];
    }
    return k;
}

}  // namespace

bool formatNumber(double v, int width, int decimals, char* out) {
    if (!std::isfinite(v)) return false;
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    char buf[400];
    for (int d = std::clamp(decimals, 0, 20); d >= 0; --d) {
        double scale = kPow10[d];
        double scaled = v * scale;
        // Half away from zero, with a nudge for binary fractions like 2.675.
        double r = std::round(scaled + std::copysign(std::fabs(scaled) * 1e-14, scaled));
        int n;
        if (std::fabs(r) < 9e15) {
            n = integerText(r, d, buf);
        } else {
            n = std::snprintf(buf, sizeof buf, "%.*f", d, r / scale);
        }
        if (n > 0 && n <= width) {
            std::memset(out, ' ', size_t(width - n));
            std::memcpy(out + width - n, buf, size_t(n));
            return true;
        }
    }
    return false;
}

double parseNumber(const uint8_t* p, size_t n) {
    char buf[64];
    size_t k = 0;
    for (size_t i = 0; i < n && k + 1 < sizeof buf; ++i) {
        char c = char(p[i]);
        if (c == ' ' || c == '\0') continue;
        if (c == ',') c = '.';
        buf[k++] = c;
    }
    buf[k] = 0;
    if (k == 0) return 0;
    // Plain decimal text of at most 15 digits: the digits and the power of
    // ten are both exact doubles, so their quotient is the correctly rounded
    // value strtod gives, without its cost.
    {
        size_t i = 0;
        bool neg = buf[0] == '-';
        if (buf[0] == '-' || buf[0] == '+') ++i;
        uint64_t m = 0;
        int digits = 0, frac = 0;
        bool point = false, plain = true;
        for (; i < k; ++i) {
            char c = buf[i];
            if (c >= '0' && c <= '9') {
                m = m * 10 + uint64_t(c - '0');
                ++digits;
                if (point) ++frac;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && digits > 0 && digits <= 15) {
            static const double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            double v = double(m) / kPow10[frac];
            return neg ? -v : v;
        }
    }
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    return end == buf ? 0 : v;
}

int32_t parseDate(const uint8_t* p) {
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 8; ++i)
        if (p[i] < '0' || p[i] > '9') return 0;
    for (int i = 0; i < 4; ++i) y = y * 10 + (p[i] - '0');
    m = (p[4] - '0') * 10 + (p[5] - '0');
    d = (p[6] - '0') * 10 + (p[7] - '0');
    if (!isValidYmd(y, m, d)) return 0;
    return julianFromYmd(y, m, d);
}

}  // namespace xbase::detail
