#include "shell/sources/velcomira.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/table.h"
#include "shell/kit/texte.h"
#include "shell/sources/miroirs_tables.h"

namespace zd {

namespace {

using xbase::Type;
using xbase::Value;

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

int toInt(std::string_view s) {
    int v = 0;
    for (char ch : s) v = v * 10 + (ch - '0');
    return v;
}

Value dateOf(std::string_view s) {
    size_t a = s.find('/');
    size_t b = a == std::string_view::npos ? a : s.find('/', a + 1);
    if (b == std::string_view::npos) return Value::date(0);
    std::string_view d = s.substr(0, a), m = s.substr(a + 1, b - a - 1), y = s.substr(b + 1);
    if (!allDigits(d) || !allDigits(m) || !allDigits(y) || d.size() > 2 || m.size() > 2 ||
        y.size() != 4)
        return Value::date(0);
    int dd = toInt(d), mm = toInt(m), yy = toInt(y);
    if (mm < 1 || mm > 12 || dd < 1 || dd > 31 || yy < 1) return Value::date(0);
    int32_t jd = xbase::julianFromYmd(yy, mm, dd);
    int ry, rm, rd;
    xbase::ymdFromJulian(jd, ry, rm, rd);
    if (ry != yy || rm != mm || rd != dd) return Value::date(0);  // 31/02 and the like
    return Value::date(jd);
}

// Characters of the integer part written in decimals, minus sign included.
size_t integerChars(double v) {
    double t = std::trunc(v);
    if (t == 0) return 1;
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%.0f", t);
    return n > 0 ? size_t(n) : sizeof buf;
}

Value numberOf(const xbase::FieldDef& f, std::string_view s) {
    double v = xbase::parseNumber(s).value;
    int intWidth = f.decimals > 0 ? f.width - f.decimals - 1 : f.width;
    if (!std::isfinite(v) || integerChars(v) > size_t(intWidth < 0 ? 0 : intWidth)) v = 0;
    Value n = Value::number(v, f.width, f.decimals, f.type);
    try {
        return xbase::conformValue(f, n);
    } catch (const xbase::Error& e) {
        // Rounding to the decimals may still carry into one digit too many.
        if (e.number() != xbase::kNumericOverflow) throw;
        return Value::number(0, f.width, f.decimals, f.type);
    }
}

}  // namespace

Value velcoValue(const xbase::FieldDef& f, std::string_view raw) {
    std::string s = alltrim(raw);
    switch (f.type) {
        case Type::Character:
            return Value::text(std::move(s));
        case Type::Date:
            return dateOf(s);
        case Type::Numeric:
        case Type::Float:
            return numberOf(f, s);
        default:
            return Value::blank(f.type, f.width, f.decimals);
    }
}

bool prdvelco(std::string_view path) {
    xbase::workAreas().close("bralvelc");
    xbase::Table& t = openDataExclusive("bralvelc");
    std::string bytes;
    bool readable = readTextFile(path, bytes);
    t.zap();
    if (readable) {
        const std::vector<xbase::FieldDef> fields = t.fields();
        std::vector<Value> blank;
        for (const xbase::FieldDef& f : fields)
            blank.push_back(Value::blank(f.type, f.width, f.decimals));
        for (const std::string& line : splitLines(bytes)) {
            std::vector<Value> rec = blank;
            std::string_view rest = std::string_view(line).substr(line.empty() ? 0 : 1);
            // A value counts only with its "|"; fields after the last one stay blank.
            for (size_t i = 0; i < fields.size(); ++i) {
                size_t bar = rest.find('|');
                if (bar == std::string_view::npos) break;
                rec[i] = velcoValue(fields[i], rest.substr(0, bar));
                rest.remove_prefix(bar + 1);
            }
            t.appendRecord(rec);
        }
    }
    xbase::workAreas().close("bralvelc");
    return readable;
}

}  // namespace zd
