/*
 * Builds, blanks, tests and compares tagged values, with the calendar arithmetic and byte helpers
 * they need. The factories begin with a default Value, an untyped null, then set the type, clear
 * the null flag and fill the members that type uses. compare() sorts both sides into a kind,
 * refuses mixed kinds and applies that kind's ordering; exactlyEqual() goes its own way only for
 * text. Neither looks at the null flag, so callers deal with nulls first.
 */
#include "platform/xbase/value.h"

#include <algorithm>
#include <cmath>

#include "platform/xbase/error.h"

namespace xbase {

bool isTextType(Type t) { return t == Type::Character || t == Type::Memo; }

bool isNumericType(Type t) {
    return t == Type::Numeric || t == Type::Float || t == Type::Integer || t == Type::Currency ||
           t == Type::Double;
}

// Gregorian calendar, Fliegel & Van Flandern.
int32_t julianFromYmd(int y, int m, int d) {
    // a is 1 for January and February and 0 otherwise, so years are counted from March and a leap
    // day falls at the end. 2000-01-01 gives a = 1, yy = 6799, mm = 10 and day 2451545. The
    // arguments are not checked here; isValidYmd does that.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void ymdFromJulian(int32_t jd, int& y, int& m, int& d) {
    int a = jd + 32044;
    // Undoes the sum in steps: b counts centuries, dd years within the century, mm months from
    // March. Day 2451545 gives b = 67, dd = 99, e = 306 and mm = 10, which turns back into
    // 2000-01-01.
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int dd = (4 * c + 3) / 1461;
    int e = c - 1461 * dd / 4;
    int mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

bool isValidYmd(int y, int m, int d) {
    // The month must be known to lie in 1 to 12 before it indexes days.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int max = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
    return d <= max;
}

Value Value::null(Type t) {
    Value v;
    v.type_ = t;
    v.null_ = true;
    return v;
}

Value Value::text(std::string bytes, bool memo) {
    Value v;
    v.type_ = memo ? Type::Memo : Type::Character;
    v.null_ = false;
    v.text_ = std::move(bytes);
    return v;
}

Value Value::number(double n, int width, int decimals, Type t) {
    Value v;
    v.type_ = t;
    v.null_ = false;
    v.num_ = n;
    v.width_ = width;
    v.dec_ = decimals;
    return v;
}

Value Value::integer(int32_t n) {
    Value v = number(n, 11, 0, Type::Integer);
    return v;
}

Value Value::currency(int64_t raw) {
    Value v;
    v.type_ = Type::Currency;
    v.null_ = false;
    v.cur_ = raw;
    // A raw 12345 is 1.2345 units. num() divides the raw amount again, so cur_ is the member that
    // counts.
    v.num_ = static_cast<double>(raw) / 10000.0;
    v.dec_ = 4;
    return v;
}

Value Value::doubleValue(double n, int decimals) { return number(n, 0, decimals, Type::Double); }

Value Value::date(int32_t jd) {
    Value v;
    v.type_ = Type::Date;
    v.null_ = false;
    v.jd_ = jd;
    return v;
}

Value Value::dateYmd(int y, int m, int d) { return date(julianFromYmd(y, m, d)); }

Value Value::dateTime(int32_t jd, int32_t ms) {
    Value v;
    v.type_ = Type::DateTime;
    v.null_ = false;
    v.jd_ = jd;
    v.ms_ = ms;
    return v;
}

Value Value::logical(bool b) {
    Value v;
    v.type_ = Type::Logical;
    v.null_ = false;
    v.b_ = b;
    return v;
}

double Value::num() const { return type_ == Type::Currency ? cur_ / 10000.0 : num_; }

Value Value::blank(Type t, int width, int decimals) {
    switch (t) {
        case Type::Character: return text(std::string(static_cast<size_t>(std::max(width, 0)), ' '));
        case Type::Memo: return text({}, true);
        case Type::Numeric:
        case Type::Float: return number(0, width, decimals, t);
        case Type::Integer: return integer(0);
        case Type::Currency: return currency(0);
        case Type::Double: return doubleValue(0, decimals);
        case Type::Date: return date(0);
        case Type::DateTime: return dateTime(0, 0);
        case Type::Logical: return logical(false);
        case Type::Null: return Value();
    }
    return Value();
}

bool Value::empty() const {
    // Tested first because a typed null still holds default contents, which would pass for empty
    // below.
    if (null_) return false;
    switch (type_) {
        case Type::Character:
        case Type::Memo:
            // all_of holds for no bytes at all, so zero-length text is empty too.
            return std::all_of(text_.begin(), text_.end(), [](char c) {
                return c == ' ' || c == '\t' || c == '\r' || c == '\n';
            });
        case Type::Date:
        case Type::DateTime: return jd_ == 0 && ms_ == 0;
        case Type::Logical: return !b_;
        case Type::Currency: return cur_ == 0;
        case Type::Null: return false;
        default: return num_ == 0;
    }
}

std::string Value::dtos() const {
    // Day 0 is caught here, or the calendar arithmetic would print it as a date.
    if (null_ || jd_ == 0) return std::string(8, ' ');
    int y, m, d;
    ymdFromJulian(jd_, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

std::string_view trimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::string_view trimBlanks(std::string_view s) {
    s = trimRight(s);
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

std::string padRight(std::string_view s, size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

namespace {

int compareBytes(std::string_view a, std::string_view b, bool pad) {
    // Unsigned byte order; with pad the shorter side is filled with blanks,
    // without it the shorter side sorts first.
    size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Without pad "ab" against "ab " gives -1 here; with pad the missing byte counts as a
        // blank and the two are equal. Padding also puts "a" plus a tab below "a", as a tab is
        // less than a blank.
        if (!pad && (i >= a.size() || i >= b.size())) return i >= a.size() ? -1 : 1;
        unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
        unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

enum class Kind { Text, Number, Time, Logical, None };

Kind kindOf(Type t) {
    if (isTextType(t)) return Kind::Text;
    if (isNumericType(t)) return Kind::Number;
    if (t == Type::Date || t == Type::DateTime) return Kind::Time;
    if (t == Type::Logical) return Kind::Logical;
    return Kind::None;
}

}  // namespace

int compare(const Value& a, const Value& b, bool exact) {
    Kind ka = kindOf(a.type()), kb = kindOf(b.type());
    // An untyped null has kind None and throws even against another one. A typed null gets through
    // and is compared by its default contents.
    if (ka != kb || ka == Kind::None) throw Error(kTypeMismatch, "Operator/operand type mismatch.");
    switch (ka) {
        case Kind::Text: {
            std::string_view l = a.str(), r = b.str();
            if (exact) return compareBytes(l, r, true);
            // EXACT OFF: the right side is a prefix to find; a longer right
            // side is compared as it stands, blanks and all.
            if (r.size() <= l.size()) return compareBytes(l.substr(0, r.size()), r, false);
            // "ab" against "ab " comes here and gives -1, as the left side runs out first. A right
            // side of no length takes the branch above and matches any text.
            return compareBytes(l, r, false);
        }
        case Kind::Number: {
            // Whole ten-thousandths are compared, so large amounts one step apart are not rounded
            // to the same double. Currency against another numeric type goes through num().
            if (a.type() == Type::Currency && b.type() == Type::Currency)
                return a.currencyRaw() < b.currencyRaw() ? -1 : a.currencyRaw() > b.currencyRaw();
            double x = a.num(), y = b.num();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Kind::Time: {
            // A date compares with a date-time as its midnight.
            int64_t x = int64_t(a.julian()) * 86400000 + (a.type() == Type::DateTime ? a.msOfDay() : 0);
            // Needs 64 bits: day 2451545 is already about 2.1e14 milliseconds.
            int64_t y = int64_t(b.julian()) * 86400000 + (b.type() == Type::DateTime ? b.msOfDay() : 0);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Kind::Logical: return int(a.boolean()) - int(b.boolean());
        case Kind::None: break;
    }
    return 0;
}

bool exactlyEqual(const Value& a, const Value& b) {
    // Character and memo text with the same bytes are equal. Text against another kind falls
    // through to compare(), which throws.
    if (a.isText() && b.isText()) return a.str() == b.str();
    return compare(a, b, true) == 0;
}

}  // namespace xbase
