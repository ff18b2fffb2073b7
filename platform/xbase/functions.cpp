#include "platform/xbase/functions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"
#include "platform/xbase/settings.h"

namespace xbase {

void invalidArgument(std::string_view function) {
    throw Error(kInvalidArgument, "Function argument value, type, or count is invalid (" +
                                      std::string(function) + ").");
}

namespace {

constexpr int64_t kMaxText = 16777184;

using Args = std::span<const Value>;

const std::string& textArg(const char* fn, Args a, size_t i) {
    if (!a[i].isText()) invalidArgument(fn);
    return a[i].str();
}

double numArg(const char* fn, Args a, size_t i) {
    if (!a[i].isNumber()) invalidArgument(fn);
    return a[i].num();
}

// A length or position argument: the whole part, kept in a sane range.
int64_t countArg(const char* fn, Args a, size_t i) {
    double v = std::trunc(numArg(fn, a, i));
    if (!std::isfinite(v)) invalidArgument(fn);  // a damaged B field
    return static_cast<int64_t>(std::clamp(v, -1e15, 1e15));
}

// A length argument: a negative one is taken as 0, and a text longer
// than the run-time allows is refused before anything is built.
int64_t lengthArg(const char* fn, Args a, size_t i) {
    int64_t n = std::max<int64_t>(countArg(fn, a, i), 0);
    if (n > kMaxText) throw Error(kStringTooLong, "String is too long to fit.");
    return n;
}

// A length that takes a part of a text: from none to all of it.
size_t partLength(const char* fn, Args a, size_t i, size_t whole) {
    return static_cast<size_t>(std::clamp<int64_t>(countArg(fn, a, i), 0, int64_t(whole)));
}

Value textResult(std::string s) {
    return Value::text(std::move(s));
}

// Before building a text of n bytes.
void checkLength(int64_t n) {
    if (n > kMaxText) throw Error(kStringTooLong, "String is too long to fit.");
}

Value logical(bool b) {
    return Value::logical(b);
}

bool isBlank(char c) {
    return c == ' ';
}

std::string_view trimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

// The text an expression of any type becomes for PADL and its kin.
std::string asText(const Value& v) {
    if (v.isText()) return v.str();
    return displayText(v);
}

std::string pad(const char* fn, Args a, int where) {  // -1 left, 0 centre, 1 right
    if (a[0].type() == Type::Logical) invalidArgument(fn);
    std::string s = asText(a[0]);
    int64_t n = lengthArg(fn, a, 1);
    if (n == 0) return {};
    char fill = ' ';
    if (a.size() > 2) {
        const std::string& f = textArg(fn, a, 2);
        if (!f.empty()) fill = f[0];
    }
    size_t w = static_cast<size_t>(n);
    if (s.size() >= w) return s.substr(0, w);
    size_t extra = w - s.size();
    size_t left = where < 0 ? extra : where == 0 ? extra / 2 : 0;
    return std::string(left, fill) + s + std::string(extra - left, fill);
}

// 1-based position of the occ-th occurrence of needle, 0 when absent.
int64_t findNth(std::string_view hay, std::string_view needle, int64_t occ) {
    if (needle.empty() || occ < 1) return 0;
    size_t from = 0;
    for (int64_t k = 1;; ++k) {
        size_t p = hay.find(needle, from);
        if (p == std::string_view::npos) return 0;
        if (k == occ) return static_cast<int64_t>(p) + 1;
        from = p + 1;
    }
}

int64_t rfindNth(std::string_view hay, std::string_view needle, int64_t occ) {
    if (needle.empty() || occ < 1 || needle.size() > hay.size()) return 0;
    size_t from = hay.size() - needle.size();
    for (int64_t k = 1;; ++k) {
        size_t p = hay.rfind(needle, from);
        if (p == std::string_view::npos) return 0;
        if (k == occ) return static_cast<int64_t>(p) + 1;
        if (p == 0) return 0;
        from = p - 1;
    }
}

const Value& dateArg(const char* fn, Args a, size_t i) {
    if (a[i].type() != Type::Date && a[i].type() != Type::DateTime) invalidArgument(fn);
    return a[i];
}

// CTOD under SET DATE FRENCH: day, month, year separated by any non-digit;
// a year of one or two digits is of the 1900s (SET CENTURY TO 19 ROLLOVER 0).
Value dateFromText(std::string_view s) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return Value::date(0);
    while (i < s.size() && k < 3) {
        if (s[i] >= '0' && s[i] <= '9') {
            if (digits[k] >= 4) return Value::date(0);
            parts[k] = parts[k] * 10 + (s[i] - '0');
            ++digits[k];
            ++i;
        } else {
            if (digits[k] == 0) return Value::date(0);
            ++k;
            ++i;
        }
    }
    if (k < 2 || digits[2] == 0) return Value::date(0);
    int d = parts[0], m = parts[1], y = parts[2];
    if (digits[2] <= 2) y += 1900;
    if (!isValidYmd(y, m, d)) return Value::date(0);
    return Value::dateYmd(y, m, d);
}

const Cursor* areaArg(const char* fn, const Context& ctx, Args a, bool& none) {
    none = false;
    if (a.empty()) {
        const Cursor* c = ctx.currentCursor();
        none = c == nullptr;
        return c;
    }
    const std::string& alias = textArg(fn, a, 0);
    std::string_view name = trimRight(trimLeft(alias));
    const Cursor* c = ctx.cursor(name);
    if (!c) throw Error(kAliasNotFound, "Alias '" + upperAscii(name) + "' is not found.");
    return c;
}

int timeCompare(const Value& a, const Value& b) {
    return compare(a, b, settings().exact);
}

void addAll(FunctionRegistry& r);

}  // namespace

// ---------------------------------------------------------------- registry

FunctionRegistry& FunctionRegistry::instance() {
    static FunctionRegistry r;
    return r;
}

FunctionRegistry::FunctionRegistry() {
    addAll(*this);
}

void FunctionRegistry::add(FunctionInfo info) {
    info.name = upperAscii(info.name);
    std::string key = info.name;
    map_[key] = std::make_shared<const FunctionInfo>(std::move(info));
}

std::shared_ptr<const FunctionInfo> FunctionRegistry::find(std::string_view name) const {
    auto it = map_.find(upperAscii(name));
    return it == map_.end() ? nullptr : it->second;
}

namespace {

void def(FunctionRegistry& r, const char* name, int min, int max, NativeFunction fn,
         bool propagates = true, Type nullType = Type::Null) {
    FunctionInfo f;
    f.name = name;
    f.minArgs = min;
    f.maxArgs = max;
    f.nullPropagates = propagates;
    f.nullType = nullType;
    f.fn = std::move(fn);
    r.add(std::move(f));
}

void addText(FunctionRegistry& r) {
    def(r, "ALLTRIM", 1, 1, [](const Context&, Args a) {
        return textResult(std::string(trimRight(trimLeft(textArg("ALLTRIM", a, 0)))));
    });
    def(r, "LTRIM", 1, 1, [](const Context&, Args a) {
        return textResult(std::string(trimLeft(textArg("LTRIM", a, 0))));
    });
    def(r, "RTRIM", 1, 1, [](const Context&, Args a) {
        return textResult(std::string(trimRight(textArg("RTRIM", a, 0))));
    });
    def(r, "TRIM", 1, 1, [](const Context&, Args a) {
        return textResult(std::string(trimRight(textArg("TRIM", a, 0))));
    });
    def(r, "UPPER", 1, 1,
        [](const Context&, Args a) { return textResult(upperText(textArg("UPPER", a, 0))); });
    def(r, "LOWER", 1, 1,
        [](const Context&, Args a) { return textResult(lowerText(textArg("LOWER", a, 0))); });
    def(r, "PROPER", 1, 1, [](const Context&, Args a) {
        std::string s = lowerText(textArg("PROPER", a, 0));
        for (size_t i = 0; i < s.size(); ++i)
            if (i == 0 || s[i - 1] == ' ')
                s[i] = static_cast<char>(upperByte(static_cast<unsigned char>(s[i])));
        return textResult(std::move(s));
    });
    def(r, "LEFT", 2, 2, [](const Context&, Args a) {
        const std::string& s = textArg("LEFT", a, 0);
        return textResult(s.substr(0, partLength("LEFT", a, 1, s.size())));
    });
    def(r, "RIGHT", 2, 2, [](const Context&, Args a) {
        const std::string& s = textArg("RIGHT", a, 0);
        return textResult(s.substr(s.size() - partLength("RIGHT", a, 1, s.size())));
    });
    def(r, "SUBSTR", 2, 3, [](const Context&, Args a) {
        const std::string& s = textArg("SUBSTR", a, 0);
        int64_t start = countArg("SUBSTR", a, 1);
        size_t len = a.size() > 2 ? partLength("SUBSTR", a, 2, s.size()) : s.size();
        if (start < 1 || start > int64_t(s.size()) || len == 0) return textResult({});
        return textResult(s.substr(static_cast<size_t>(start - 1), len));
    });
    def(r, "PADL", 2, 3, [](const Context&, Args a) { return textResult(pad("PADL", a, -1)); });
    def(r, "PADR", 2, 3, [](const Context&, Args a) { return textResult(pad("PADR", a, 1)); });
    def(r, "PADC", 2, 3, [](const Context&, Args a) { return textResult(pad("PADC", a, 0)); });
    def(r, "SPACE", 1, 1, [](const Context&, Args a) {
        int64_t n = lengthArg("SPACE", a, 0);
        return textResult(std::string(static_cast<size_t>(n), ' '));
    });
    def(r, "REPLICATE", 2, 2, [](const Context&, Args a) {
        const std::string& s = textArg("REPLICATE", a, 0);
        int64_t n = lengthArg("REPLICATE", a, 1);
        if (n == 0 || s.empty()) return textResult({});
        if (n > kMaxText / int64_t(s.size())) checkLength(kMaxText + 1);
        std::string out;
        out.reserve(static_cast<size_t>(n) * s.size());
        for (int64_t i = 0; i < n; ++i) out += s;
        return textResult(std::move(out));
    });
    def(r, "STRTRAN", 2, 5, [](const Context&, Args a) {
        const std::string& s = textArg("STRTRAN", a, 0);
        const std::string& find = textArg("STRTRAN", a, 1);
        std::string repl = a.size() > 2 ? textArg("STRTRAN", a, 2) : std::string();
        int64_t first = a.size() > 3 ? countArg("STRTRAN", a, 3) : 1;
        int64_t count = a.size() > 4 ? countArg("STRTRAN", a, 4) : -1;
        if (find.empty()) return textResult(s);
        if (first < 1) first = 1;
        std::string out;
        size_t from = 0;
        int64_t seen = 0, done = 0;
        for (;;) {
            size_t p = s.find(find, from);
            if (p == std::string::npos) break;
            ++seen;
            out.append(s, from, p - from);
            if (seen >= first && (count < 0 || done < count)) {
                out += repl;
                ++done;
            } else {
                out += find;
            }
            from = p + find.size();
            checkLength(int64_t(out.size()));
        }
        out.append(s, from, std::string::npos);
        return textResult(std::move(out));
    });
    def(r, "CHRTRAN", 3, 3, [](const Context&, Args a) {
        const std::string& s = textArg("CHRTRAN", a, 0);
        const std::string& from = textArg("CHRTRAN", a, 1);
        const std::string& to = textArg("CHRTRAN", a, 2);
        std::string out;
        out.reserve(s.size());
        for (char c : s) {
            size_t k = from.find(c);
            if (k == std::string::npos)
                out += c;
            else if (k < to.size())
                out += to[k];  // characters beyond the replacement list go
        }
        return textResult(std::move(out));
    });
    def(r, "STUFF", 4, 4, [](const Context&, Args a) {
        const std::string& s = textArg("STUFF", a, 0);
        int64_t start = std::max<int64_t>(countArg("STUFF", a, 1), 1);
        size_t n = partLength("STUFF", a, 2, s.size());
        const std::string& repl = textArg("STUFF", a, 3);
        size_t at = static_cast<size_t>(std::min<int64_t>(start - 1, int64_t(s.size())));
        size_t cut = std::min(n, s.size() - at);
        std::string out = s.substr(0, at) + repl + s.substr(at + cut);
        checkLength(int64_t(out.size()));
        return textResult(std::move(out));
    });
    def(r, "AT", 2, 3, [](const Context&, Args a) {
        int64_t occ = a.size() > 2 ? countArg("AT", a, 2) : 1;
        return finiteNumber(double(findNth(textArg("AT", a, 1), textArg("AT", a, 0), occ)), 0);
    });
    def(r, "ATC", 2, 3, [](const Context&, Args a) {
        int64_t occ = a.size() > 2 ? countArg("ATC", a, 2) : 1;
        return finiteNumber(
            double(findNth(upperText(textArg("ATC", a, 1)), upperText(textArg("ATC", a, 0)), occ)),
            0);
    });
    def(r, "RAT", 2, 3, [](const Context&, Args a) {
        int64_t occ = a.size() > 2 ? countArg("RAT", a, 2) : 1;
        return finiteNumber(double(rfindNth(textArg("RAT", a, 1), textArg("RAT", a, 0), occ)), 0);
    });
    def(r, "OCCURS", 2, 2, [](const Context&, Args a) {
        const std::string& needle = textArg("OCCURS", a, 0);
        const std::string& hay = textArg("OCCURS", a, 1);
        int64_t n = 0;
        if (!needle.empty())
            for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
                ++n;
        return finiteNumber(double(n), 0);
    });
    def(r, "LEN", 1, 1, [](const Context&, Args a) {
        return finiteNumber(double(textArg("LEN", a, 0).size()), 0);
    });
    def(r, "CHR", 1, 1, [](const Context&, Args a) {
        int64_t n = countArg("CHR", a, 0);
        if (n < 0 || n > 255) invalidArgument("CHR");
        return textResult(std::string(1, static_cast<char>(n)));
    });
    def(r, "ASC", 1, 1, [](const Context&, Args a) {
        const std::string& s = textArg("ASC", a, 0);
        return finiteNumber(s.empty() ? 0 : double(static_cast<unsigned char>(s[0])), 0);
    });
    def(r, "STR", 1, 3, [](const Context&, Args a) {
        double v = numArg("STR", a, 0);
        int64_t w = a.size() > 1 ? lengthArg("STR", a, 1) : 10;
        int64_t d = a.size() > 2 ? countArg("STR", a, 2) : 0;
        return textResult(
            strNumber(v, static_cast<int>(w), static_cast<int>(std::clamp<int64_t>(d, 0, 18))));
    });
    def(r, "VAL", 1, 1, [](const Context&, Args a) {
        ParsedNumber p = parseNumber(textArg("VAL", a, 0));
        return finiteNumber(p.value, p.decimals);
    });
    def(
        r, "TRANSFORM", 1, 2,
        [](const Context&, Args a) {
            std::string pic;
            if (a.size() > 1) {
                if (a[1].isNull()) return Value::null(Type::Character);
                pic = textArg("TRANSFORM", a, 1);
            }
            return textResult(transform(a[0], pic));
        },
        false);
}

void addNumbers(FunctionRegistry& r) {
    def(r, "INT", 1, 1,
        [](const Context&, Args a) { return finiteNumber(std::trunc(numArg("INT", a, 0)), 0); });
    def(r, "ROUND", 2, 2, [](const Context&, Args a) {
        double v = numArg("ROUND", a, 0);
        int d = static_cast<int>(std::clamp<int64_t>(countArg("ROUND", a, 1), -18, 18));
        return finiteNumber(roundHalfAway(v, d), std::max(d, 0));
    });
    def(r, "ABS", 1, 1, [](const Context&, Args a) {
        return finiteNumber(std::fabs(numArg("ABS", a, 0)), decimalsOf(a[0]));
    });
    def(r, "CEILING", 1, 1,
        [](const Context&, Args a) { return finiteNumber(std::ceil(numArg("CEILING", a, 0)), 0); });
    def(r, "FLOOR", 1, 1,
        [](const Context&, Args a) { return finiteNumber(std::floor(numArg("FLOOR", a, 0)), 0); });
    def(r, "SIGN", 1, 1, [](const Context&, Args a) {
        double v = numArg("SIGN", a, 0);
        return finiteNumber(v > 0 ? 1 : v < 0 ? -1 : 0, 0);
    });
    def(r, "SQRT", 1, 1, [](const Context&, Args a) {
        double v = numArg("SQRT", a, 0);
        if (v < 0) invalidArgument("SQRT");
        return finiteNumber(std::sqrt(v), std::max(2, decimalsOf(a[0])));
    });
    def(r, "LOG", 1, 1, [](const Context&, Args a) {
        double v = numArg("LOG", a, 0);
        if (v <= 0) invalidArgument("LOG");
        return finiteNumber(std::log(v), std::max(2, decimalsOf(a[0])));
    });
    def(r, "EXP", 1, 1, [](const Context&, Args a) {
        return finiteNumber(std::exp(numArg("EXP", a, 0)), std::max(2, decimalsOf(a[0])));
    });
    def(r, "MOD", 2, 2, [](const Context&, Args a) {
        double x = numArg("MOD", a, 0), y = numArg("MOD", a, 1);
        if (y == 0) throw Error(kDivisionByZero, "Division by zero.");
        double m = std::fmod(x, y);
        if (m != 0 && ((m < 0) != (y < 0))) m += y;  // the sign of the divisor
        return finiteNumber(m, decimalsOf(a[0]));    // the dividend's decimals
    });
    auto extreme = [](bool max) {
        return [max](const Context&, Args a) {
            size_t best = 0;
            for (size_t i = 1; i < a.size(); ++i) {
                int c = compare(a[i], a[best], true);
                if (max ? c > 0 : c < 0) best = i;
            }
            return a[best];
        };
    };
    def(r, "MAX", 2, -1, extreme(true));
    def(r, "MIN", 2, -1, extreme(false));
    def(
        r, "BETWEEN", 3, 3,
        [](const Context&, Args a) {
            return logical(timeCompare(a[0], a[1]) >= 0 && timeCompare(a[0], a[2]) <= 0);
        },
        true, Type::Logical);
    def(
        r, "INLIST", 2, -1,
        [](const Context&, Args a) {
            if (a[0].isNull()) return Value::null(Type::Logical);
            bool sawNull = false;
            for (size_t i = 1; i < a.size(); ++i) {
                if (a[i].isNull()) {
                    sawNull = true;
                    continue;
                }
                if (compare(a[0], a[i], settings().exact) == 0) return logical(true);
            }
            return sawNull ? Value::null(Type::Logical) : logical(false);
        },
        false);
}

void addValues(FunctionRegistry& r) {
    def(
        r, "EMPTY", 1, 1, [](const Context&, Args a) { return logical(a[0].empty()); }, false);
    def(
        r, "ISNULL", 1, 1, [](const Context&, Args a) { return logical(a[0].isNull()); }, false);
    def(
        r, "NVL", 2, 2, [](const Context&, Args a) { return a[0].isNull() ? a[1] : a[0]; }, false);
}

void addDates(FunctionRegistry& r) {
    def(r, "DTOS", 1, 1,
        [](const Context&, Args a) { return textResult(dateArg("DTOS", a, 0).dtos()); });
    def(r, "DTOC", 1, 2, [](const Context&, Args a) {
        const Value& d = dateArg("DTOC", a, 0);
        if (a.size() > 1 && countArg("DTOC", a, 1) == 1) return textResult(d.dtos());
        return textResult(dateText(d));
    });
    def(r, "CTOD", 1, 1,
        [](const Context&, Args a) { return dateFromText(textArg("CTOD", a, 0)); });
    def(r, "DATE", 0, 3, [](const Context& ctx, Args a) {
        if (a.empty()) return Value::date(ctx.now().julian());
        if (a.size() != 3) invalidArgument("DATE");
        // Clamped first: a huge year must not wrap round to a valid one.
        auto part = [&](size_t i) {
            return int(std::clamp<int64_t>(countArg("DATE", a, i), -1, 99999));
        };
        int y = part(0), m = part(1), d = part(2);
        if (!isValidYmd(y, m, d)) invalidArgument("DATE");
        return Value::dateYmd(y, m, d);
    });
    def(r, "TIME", 0, 1, [](const Context& ctx, Args a) {
        Value now = ctx.now();
        int ms = now.msOfDay(), s = ms / 1000;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
        std::string t = buf;
        if (!a.empty()) {
            std::snprintf(buf, sizeof buf, ".%02d", (ms % 1000) / 10);
            t += buf;
        }
        return textResult(std::move(t));
    });
    def(r, "DATETIME", 0, 6, [](const Context& ctx, Args a) {
        if (a.empty()) return ctx.now();
        if (a.size() < 3) invalidArgument("DATETIME");
        int p[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < a.size(); ++i)
            p[i] = int(std::clamp<int64_t>(countArg("DATETIME", a, i), -1, 9999));
        if (!isValidYmd(p[0], p[1], p[2]) || p[3] < 0 || p[3] > 23 || p[4] < 0 || p[4] > 59 ||
            p[5] < 0 || p[5] > 59)
            invalidArgument("DATETIME");
        return Value::dateTime(julianFromYmd(p[0], p[1], p[2]),
                               ((p[3] * 60 + p[4]) * 60 + p[5]) * 1000);
    });
    auto part = [](const char* fn, int which) {
        return [fn, which](const Context&, Args a) {
            const Value& d = dateArg(fn, a, 0);
            if (d.julian() == 0) return finiteNumber(0, 0);
            int y, m, dd;
            ymdFromJulian(d.julian(), y, m, dd);
            return finiteNumber(which == 0 ? y : which == 1 ? m : dd, 0);
        };
    };
    def(r, "YEAR", 1, 1, part("YEAR", 0));
    def(r, "MONTH", 1, 1, part("MONTH", 1));
    def(r, "DAY", 1, 1, part("DAY", 2));
}

void addAreas(FunctionRegistry& r) {
    // With no table in the current area: RECNO() and RECCOUNT() 0, the
    // logical ones .F.
    def(r, "RECNO", 0, 1, [](const Context& ctx, Args a) {
        bool none;
        const Cursor* c = areaArg("RECNO", ctx, a, none);
        return finiteNumber(none ? 0 : double(c->recno()), 0);
    });
    def(r, "RECCOUNT", 0, 1, [](const Context& ctx, Args a) {
        bool none;
        const Cursor* c = areaArg("RECCOUNT", ctx, a, none);
        return finiteNumber(none ? 0 : double(c->recordCount()), 0);
    });
    def(r, "DELETED", 0, 1, [](const Context& ctx, Args a) {
        bool none;
        const Cursor* c = areaArg("DELETED", ctx, a, none);
        return logical(!none && c->deleted());
    });
    def(r, "EOF", 0, 1, [](const Context& ctx, Args a) {
        bool none;
        const Cursor* c = areaArg("EOF", ctx, a, none);
        return logical(!none && c->eof());
    });
    def(r, "BOF", 0, 1, [](const Context& ctx, Args a) {
        bool none;
        const Cursor* c = areaArg("BOF", ctx, a, none);
        return logical(!none && c->bof());
    });
}

// A null argument gives a null of the result's type.
void setNullTypes(FunctionRegistry& r) {
    static const struct {
        Type type;
        const char* names[22];
    } groups[] = {
        {Type::Character,
         {"ALLTRIM", "LTRIM",  "RTRIM", "TRIM", "UPPER", "LOWER", "PROPER",    "LEFT",
          "RIGHT",   "SUBSTR", "PADL",  "PADR", "PADC",  "SPACE", "REPLICATE", "STRTRAN",
          "CHRTRAN", "STUFF",  "CHR",   "STR",  "DTOS",  "DTOC"}},
        {Type::Numeric,
         {"AT",      "ATC",   "RAT",  "OCCURS", "LEN", "ASC", "VAL", "INT",  "ROUND", "ABS",
          "CEILING", "FLOOR", "SIGN", "SQRT",   "LOG", "EXP", "MOD", "YEAR", "MONTH", "DAY"}},
        {Type::Date, {"CTOD"}},
    };
    for (const auto& g : groups)
        for (const char* name : g.names) {
            if (!name) break;
            auto f = r.find(name);
            FunctionInfo copy = *f;
            copy.nullType = g.type;
            r.add(std::move(copy));
        }
}

void addAll(FunctionRegistry& r) {
    addText(r);
    addNumbers(r);
    addValues(r);
    addDates(r);
    addAreas(r);
    setNullTypes(r);
}

}  // namespace

}  // namespace xbase
