/*
 * Formats numbers, dates and other values as text, fills picture templates, parses numbers and
 * rounds them. Numbers that are not whole go through toDecimal, which takes 15 significant digits
 * and rounds them as text, so the binary error in a value such as 1.005 does not decide the
 * result; intPart and fracPart then split the digits at the point. fixedText builds on these and
 * serves strNumber and numberText, while displayText picks a formatter by type. transform
 * separates the codes of a picture from its template and passes both to the text or number
 * routine.
 */
#include "platform/xbase/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text/case.h"
#include "platform/xbase/error.h"
#include "platform/xbase/settings.h"

namespace xbase {

// The code page's case rules live in the text layer; the run-time's UPPER()
// and LOWER() are those rules.
unsigned char upperByte(unsigned char c) {
    return plat::text::upperByte(c);
}
unsigned char lowerByte(unsigned char c) {
    return plat::text::lowerByte(c);
}
std::string upperText(std::string_view s) {
    return plat::text::upper(s);
}
std::string lowerText(std::string_view s) {
    return plat::text::lower(s);
}

namespace {

// |v| as decimal digits rounded half away from zero at `decimals` places.
// digit(i) is the digit of weight 10^(intDigits - 1 - i).
struct Decimal {
    std::string digits;
    // Can be zero or negative for small values: 0.005 gives -1. digit() then answers '0' for the
    // places before the first stored digit.
    int intDigits = 0;
    bool negative = false;
    // True when no digit but 0 is left after rounding; callers use it to avoid a "-0.00".
    bool zero = true;

    char digit(int i) const {
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    }
};

// For 1.005 at 2 places the digits are "0100500000000000" with intDigits 2, so keep is 4. The
// digit at index 4 is '5', "0100" becomes "0101", and the value reads 1.01. Negative decimals
// round left of the point: 1250 at -2 keeps "012", which becomes "013" and reads 1300.
Decimal toDecimal(double v, int decimals) {
    Decimal d;
    d.negative = v < 0;
    double a = std::fabs(v);
    if (a == 0 || !std::isfinite(a)) {
        d.digits = "0";
        d.intDigits = 1;
        return d;
    }
    // d.dddddddddddddde+XX: 15 significant digits, the text printf's %.14e
    // gives, at a fraction of its cost.
    char buf[64];
    // to_chars writes no terminator, so one byte is held back for the one that strchr and atoi
    // need.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
    *r.ptr = '\0';
    const char* e = std::strchr(buf, 'e');
    int exp = std::atoi(e + 1);
    std::string digits = "0";  // room for a carry
    digits += buf[0];
    digits.append(buf + 2, static_cast<size_t>(e - (buf + 2)));
    // exp + 1 places before the point, plus the carry zero in front.
    int intDigits = exp + 2;
    int keep = intDigits + decimals;
    // The first significant digit lies at least two places beyond the last one kept, so the value
    // is below half a unit there and rounds to 0: 0.004 at 1 place gives keep 0.
    if (keep <= 0) {
        digits = "0";
    } else if (keep < static_cast<int>(digits.size())) {
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        // The carry runs left through nines and at the latest stops in the leading zero: 9.99 at 1
        // place goes from "099" to "100", which reads 10.0.
        for (int i = keep - 1; up && i >= 0; --i) {
            char& c = digits[static_cast<size_t>(i)];
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                up = false;
            }
        }
    }
    d.digits = digits;
    d.intDigits = intDigits;
    d.zero = digits.find_first_not_of('0') == std::string::npos;
    return d;
}

std::string intPart(const Decimal& d) {
    std::string s;
    for (int i = 0; i < d.intDigits; ++i) s += d.digit(i);
    size_t nz = s.find_first_not_of('0');
    // Also covers intDigits of 0 or less, where the loop adds nothing.
    return nz == std::string::npos ? "0" : s.substr(nz);
}

std::string fracPart(const Decimal& d, int decimals) {
    std::string s;
    for (int j = 0; j < decimals; ++j) s += d.digit(d.intDigits + j);
    return s;
}

}  // namespace

std::string fixedText(double v, int decimals) {
    // strNumber tests for this mark, so the two must stay in step.
    if (!std::isfinite(v)) return "*";
    int dec = std::clamp(decimals, 0, 18);
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        // A whole number below 10^15 keeps all its digits in the 15
        // significant ones: written as it is, without the round trip
        // through printf.
        uint64_t u = static_cast<uint64_t>(std::fabs(v));
        char buf[40];
        char* p = buf + sizeof buf;
        // Digits come lowest first and are written backwards from the end of buf; do-while so that
        // 0 still gets one digit.
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0) *--p = '-';
        std::string out(p, buf + sizeof buf);
        if (dec > 0) out.append(1, '.').append(size_t(dec), '0');
        return out;
    }
    Decimal d = toDecimal(v, dec);
    std::string out;
    // A negative value that rounds to nothing loses its sign: -0.004 at 2 places is "0.00".
    if (d.negative && !d.zero) out += '-';
    out += intPart(d);
    if (dec > 0) {
        out += '.';
        out += fracPart(d, dec);
    }
    return out;
}

double roundHalfAway(double v, int decimals) {
    if (!std::isfinite(v) || v == 0) return v;
    decimals = std::clamp(decimals, -18, 18);
    Decimal d = toDecimal(v, decimals);
    // Plain 0, never a negative zero.
    if (d.zero) return 0;
    std::string text = d.negative ? "-" : "";
    text += intPart(d);
    if (decimals > 0) text += "." + fracPart(d, decimals);
    // Reading the text back gives the double nearest to the rounded decimal, without the error of
    // scaling by a power of ten.
    return std::strtod(text.c_str(), nullptr);
}

std::string strNumber(double v, int width, int decimals) {
    if (width <= 0) return {};
    size_t w = static_cast<size_t>(width);
    // Gives up decimals one at a time until the text fits, rounding v itself anew each time.
    // 123.456 in width 5 with 2 decimals fails as "123.46" and returns "123.5".
    for (int dd = std::clamp(decimals, 0, 18); dd >= 0; --dd) {
        std::string t = fixedText(v, dd);
        // The zero before the point goes before a decimal does: 0.25 in width 3 is ".25".
        if (t.size() > w && dd > 0) {
            if (t.compare(0, 2, "0.") == 0)
                t.erase(0, 1);
            else if (t.compare(0, 3, "-0.") == 0)
                t.erase(1, 1);
        }
        // The "*" of a value that is not finite would fit, but the whole width must be starred, so
        // it is passed over.
        if (t.size() <= w && t != "*") return std::string(w - t.size(), ' ') + t;
    }
    return std::string(w, '*');
}

std::string numberText(const Value& v) {
    double n = v.num();
    if (v.type() == Type::Integer) return fixedText(n, 0);
    if (v.type() == Type::Currency) return fixedText(n, 4);
    if (v.decimals() >= 0) return fixedText(n, v.decimals());
    if (!std::isfinite(n)) return "*";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    // Zero prints without an exponent and returns here, so log10 below never sees it.
    if (std::strchr(buf, 'e') == nullptr) return buf;
    // Very large or very small: the fixed form with what is significant.
    int exp = static_cast<int>(std::floor(std::log10(std::fabs(n))));
    // Leaves 15 significant digits, though fixedText stops at 18 places: for 1.5e-7 exp is -7, and
    // the 21 places asked for become 18.
    return fixedText(n, std::max(0, 14 - exp));
}

std::string dayMonthYear(int32_t julian, bool century) {
    int y, m, d;
    ymdFromJulian(julian, y, m, d);
    // The bounds make sure that the digits fit b: 6 characters and a four-digit year fill all 10,
    // with no terminator, so the length is passed on. Other years go to snprintf.
    if (y >= 0 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
        // Every date a table holds: its digits put in place, a date column
        // of a long listing not paying a printf each.
        char b[10] = {char('0' + d / 10), char('0' + d % 10), '/',
                      char('0' + m / 10), char('0' + m % 10), '/'};
        int n = 6;
        if (century) {
            b[n++] = char('0' + y / 1000);
            b[n++] = char('0' + y / 100 % 10);
        }
        b[n++] = char('0' + y / 10 % 10);
        b[n++] = char('0' + y % 10);
        return std::string(b, size_t(n));
    }
    char buf[48];
    if (century)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d, m, y % 100);
    return buf;
}

std::string dateText(const Value& v) {
    bool century = settings().century;
    // Day number 0 is the empty date. The blanks are as wide as a filled date, 10 or 8 characters,
    // so columns stay aligned.
    if (v.isNull() || v.julian() == 0) return century ? "  /  /    " : "  /  /  ";
    return dayMonthYear(v.julian(), century);
}

std::string dateTimeText(const Value& v) {
    // Empty only when both parts are 0; a time without a date shows after a blank date.
    if (v.isNull() || (v.julian() == 0 && v.msOfDay() == 0)) return dateText(v) + "   :  :  ";
    int s = v.msOfDay() / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return dateText(v) + buf;
}

std::string displayText(const Value& v) {
    // Comes before the switch because a null may still carry another type.
    if (v.isNull()) return ".NULL.";
    switch (v.type()) {
        case Type::Character:
        case Type::Memo:
            return v.str();
        case Type::Date:
            return dateText(v);
        case Type::DateTime:
            return dateTimeText(v);
        case Type::Logical:
            return v.boolean() ? ".T." : ".F.";
        case Type::Null:
            return ".NULL.";
        default:
            return numberText(v);
    }
}

// Reads the longest number at the start after spaces and ignores the rest, so "12abc" gives 12.
// Both ".5" and "5." are accepted.
ParsedNumber parseNumber(std::string_view s) {
    ParsedNumber r;
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    std::string text;
    if (i < n && (s[i] == '+' || s[i] == '-')) text += s[i++];
    auto isDigit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    size_t digits = 0;
    while (isDigit(i)) text += s[i++], ++digits;
    int frac = 0;
    if (i < n && s[i] == '.') {
        text += s[i++];
        while (isDigit(i)) text += s[i++], ++frac, ++digits;
    }
    // A lone sign or point is no number; the result keeps its defaults.
    if (digits == 0) return r;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t k = i + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        // The exponent counts only if a digit follows, so "5e" and "5e+" are read as 5.
        if (isDigit(k)) {
            text += 'e';
            text.append(s.substr(i + 1, k - i - 1));
            while (isDigit(k)) text += s[k++];
        }
    }
    r.value = std::strtod(text.c_str(), nullptr);
    // At least 2, and more when the text shows more: "7" gives 2 and "1.2345" gives 4. The
    // exponent has no effect on it.
    r.decimals = std::max(2, frac);
    return r;
}

namespace {

bool isTextSlot(char c) {
    return c == 'X' || c == 'x' || c == '9' || c == 'A' || c == 'a' || c == 'N' || c == 'n' ||
           c == '#' || c == '!';
}

std::string transformText(std::string_view s, std::string_view codes, std::string_view tmpl) {
    bool upper = codes.find('!') != std::string_view::npos;
    bool insert = codes.find_first_of("Rr") != std::string_view::npos;
    std::string in(s);
    if (codes.find_first_of("Tt") != std::string_view::npos) {
        size_t b = in.find_first_not_of(' ');
        in = b == std::string::npos ? std::string() : std::string(trimRight(in.substr(b)));
    }
    std::string out;
    if (tmpl.empty()) {
        out = in;
    } else {
        size_t k = 0;
        // For "12345" in "999-99", @R inserts the dash and gives "123-45". Without it the dash
        // uses up the '4' and the last slot is padded, giving "123-5 ".
        for (char t : tmpl) {
            // With @R the result ends with the text: the mask goes no further.
            if (insert && k >= in.size()) break;
            if (isTextSlot(t)) {
                char c = k < in.size() ? in[k] : ' ';
                ++k;
                out += t == '!' ? static_cast<char>(upperByte(static_cast<unsigned char>(c))) : c;
            } else {
                out += t;
                if (!insert) ++k;  // the literal takes the place of the character
            }
        }
    }
    return upper ? upperText(out) : out;
}

std::string transformNumber(const Value& v, std::string_view codes, std::string_view tmpl) {
    double n = v.num();
    auto has = [&](char c) { return codes.find(c) != std::string_view::npos; };
    bool blankZero = has('Z') || has('z');
    bool left = has('B') || has('b');
    bool zeros = has('L') || has('l');
    if (tmpl.empty()) {
        if (blankZero && n == 0) return {};
        return numberText(v);
    }
    auto isSlot = [](char c) { return c == '9' || c == '#'; };
    size_t point = tmpl.find('.');
    size_t intEnd = point == std::string_view::npos ? tmpl.size() : point;
    int intSlots = 0, fracSlots = 0;
    for (size_t i = 0; i < tmpl.size(); ++i)
        if (isSlot(tmpl[i])) (i < intEnd ? intSlots : fracSlots)++;
    // Tests the value before rounding, so a small number that rounds to 0 is still printed.
    if (blankZero && n == 0) return std::string(tmpl.size(), ' ');

    Decimal d = toDecimal(n, fracSlots);
    std::string ip = intPart(d), fp = fracPart(d, fracSlots);
    // A template such as ".99" has no slot for the whole part; dropping the lone zero lets 0.5 fit
    // as ".50".
    if (ip == "0" && intSlots == 0) ip.clear();
    bool minus = d.negative && !d.zero;
    std::string out(tmpl);
    // The minus sign needs a slot of its own. On overflow only slots turn to stars: 12345 in
    // "9,999" gives "*,***".
    if (static_cast<int>(ip.size()) + (minus ? 1 : 0) > intSlots) {
        for (char& c : out)
            if (isSlot(c)) c = '*';
        return out;
    }
    // Whole part from the right; the sign goes just left of the first digit.
    int k = static_cast<int>(ip.size()) - 1;
    bool signDone = !minus;
    // -1234 in "99,999.99" fills 4, 3, 2, passes the comma, then places 1 and the sign:
    // "-1,234.00".
    for (int i = static_cast<int>(intEnd) - 1; i >= 0; --i) {
        char& c = out[static_cast<size_t>(i)];
        if (isSlot(c)) {
            if (k >= 0) {
                c = ip[static_cast<size_t>(k--)];
            } else if (zeros) {
                c = '0';
            } else if (!signDone) {
                c = '-';
                signDone = true;
            } else {
                c = ' ';
            }
        } else if (c == ',') {
            // A comma with no digit to its left takes the sign if it is still due, else goes
            // blank: -123 in "999,999" gives "   -123".
            if (k < 0 && !zeros) c = signDone ? ' ' : (signDone = true, '-');
        }
    }
    if (!signDone) {
        // @L: the sign takes the leftmost leading zero (there is one: the
        // width test above kept room for it).
        size_t first = out.find('0');
        // -5 in "999" with @L is "005" at this point and becomes "-05".
        if (first != std::string::npos && first < intEnd) out[first] = '-';
    }
    size_t j = 0;
    for (size_t i = intEnd + 1; i < out.size(); ++i)
        if (isSlot(out[i])) out[i] = j < fp.size() ? fp[j++] : '0';
    if (left) {
        size_t b = out.find_first_not_of(' ');
        std::string t = b == std::string::npos ? std::string() : out.substr(b);
        // Pads at the end again, so @B keeps the width of the template.
        t.resize(out.size(), ' ');
        out = t;
    }
    return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
    std::string_view codes, tmpl = picture;
    // "@Z 999" splits into codes "Z" and template "999"; "@!" has codes only and leaves the
    // template empty. Without '@' the whole picture is template.
    if (!picture.empty() && picture[0] == '@') {
        size_t sp = picture.find(' ');
        codes = picture.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
        tmpl = sp == std::string_view::npos ? std::string_view() : picture.substr(sp + 1);
    }
    if (v.isNull()) return ".NULL.";
    if (v.isText()) return transformText(v.str(), codes, tmpl);
    if (v.isNumber()) return transformNumber(v, codes, tmpl);
    return displayText(v);
}

int decimalsOf(const Value& v) {
    if (v.type() == Type::Integer) return 0;
    if (v.type() == Type::Currency) return 4;
    // Negative means that no number of decimals is set, which counts as 0.
    return v.decimals() < 0 ? 0 : v.decimals();
}

Value finiteNumber(double v, int decimals) {
    // Infinity and NaN are stopped here, before they can get into a Value.
    if (!std::isfinite(v)) throw Error(kNumericOverflow, "Numeric overflow. Data was lost.");
    return Value::number(v, 0, decimals);
}

}  // namespace xbase
