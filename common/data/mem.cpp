/*
 * Decodes a saved-variables file into a map from upper-case name to typed value. readMem turns a
 * Windows path into a host path for readMemHost, which loads the whole file and walks it with one
 * offset, pos: header, optional long name, then a value whose size follows from its type. Each
 * size is checked against the buffer before the bytes are used, and the first part that fails ends
 * the walk with what was gathered so far.
 */
#include "common/data/mem.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/winpath/winpath.h"
#include "platform/xbase/names.h"

namespace zd {

namespace {

constexpr size_t kHeader = 32;
constexpr unsigned char kEnd = 0x1A;

double readDouble(const unsigned char* p) {
    uint64_t bits = 0;
    // Bytes are taken from the highest index down, so the little-endian value comes out right
    // whatever the host's byte order.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A saved date is its day number as a double: 0 for the empty date, else a
// day of the years 1 to 9999. Anything else (NaN, a huge number) is damage,
// checked before it is made an integer.
std::optional<int32_t> dayNumber(double d) {
    static const double first = xbase::julianFromYmd(1, 1, 1);
    static const double last = xbase::julianFromYmd(9999, 12, 31);
    if (d == 0) return 0;
    // Written as a negated range because comparisons with NaN are false: NaN fails here instead of
    // reaching the cast, whose result would be undefined.
    if (!(d >= first && d <= last)) return std::nullopt;
    return static_cast<int32_t>(d);
}

}  // namespace

std::optional<xbase::Value> MemVariables::value(std::string_view name) const {
    auto it = values_.find(xbase::upperAscii(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MemVariables::text(std::string_view name) const {
    auto v = value(name);
    if (!v || !v->isText() || v->isNull()) return std::nullopt;
    return v->str();
}

void MemVariables::set(std::string_view name, xbase::Value v) {
    values_[xbase::upperAscii(name)] = std::move(v);
}

MemVariables readMemHost(const std::string& hostPath) {
    MemVariables vars;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return vars;
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    size_t pos = 0;
    while (pos < b.size() && b[pos] != kEnd) {
        if (pos + kHeader > b.size()) break;
        const unsigned char* h = &b[pos];
        std::string name(reinterpret_cast<const char*>(h), 11);
        // c_str guarantees a NUL after the eleven bytes, so strlen stops even when the field holds
        // none.
        name.resize(std::strlen(name.c_str()));
        const char type = char(h[11] & 0x7F);
        const size_t length = size_t(h[16]) | (size_t(h[17]) << 8);
        pos += kHeader;
        if (name.empty()) {  // long name after the header
            if (pos + 2 > b.size()) break;
            size_t n = size_t(b[pos]) | (size_t(b[pos + 1]) << 8);
            pos += 2;
            if (n == 0 || pos + n > b.size()) break;
            name.assign(reinterpret_cast<const char*>(&b[pos]), n);
            pos += n;
        }
        switch (type) {
            case 'C':
            case 'c': {
                // A return, since break would only leave the switch and the loop would go on from
                // a wrong offset.
                if (pos + length > b.size()) return vars;
                std::string text(reinterpret_cast<const char*>(&b[pos]), length);
                if (!text.empty() && text.back() == '\0') text.pop_back();
                vars.set(name, xbase::Value::text(std::move(text)));
                pos += length;
                break;
            }
            case 'N':
            case 'n': {
                if (pos + 8 > b.size()) return vars;
                const double n = readDouble(&b[pos]);
                if (!std::isfinite(n)) return vars;  // no run-time saves these
                // For numbers the two length bytes are separate values and are passed on
                // separately: 10 and 2 stay 10 and 2, where a text would read them as the length
                // 10 + 2 * 256 = 522.
                vars.set(name, xbase::Value::number(n, length & 0xFF, h[17]));
                pos += 8;
                break;
            }
            case 'D':
            case 'd': {
                if (pos + 8 > b.size()) return vars;
                const std::optional<int32_t> day = dayNumber(readDouble(&b[pos]));
                if (!day) return vars;
                vars.set(name, xbase::Value::date(*day));
                pos += 8;
                break;
            }
            case 'L':
            case 'l':
                if (pos + 1 > b.size()) return vars;
                vars.set(name, xbase::Value::logical(b[pos] != 0));
                pos += 1;
                break;
            default:  // arrays, objects, date-times: nothing the linking reads
                // The size of such a value is not known here, so the next header cannot be found.
                return vars;
        }
    }
    return vars;
}

MemVariables readMem(std::string_view windowsPath) {
    auto host = plat::winpath::mapper().tryToHost(windowsPath);
    if (!host) return {};
    return readMemHost(*host);
}

}  // namespace zd
