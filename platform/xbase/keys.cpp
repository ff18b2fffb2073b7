#include "platform/xbase/keys.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/xbase/error.h"

namespace xbase {

KeyType keyTypeOf(const Value& v) {
    switch (v.type()) {
        case Type::Character:
            return KeyType::Character;
        case Type::Numeric:
        case Type::Float:
        case Type::Integer:
        case Type::Currency:
        case Type::Double:
            return KeyType::Numeric;
        case Type::Date:
            return KeyType::Date;
        case Type::DateTime:
            return KeyType::DateTime;
        case Type::Logical:
            return KeyType::Logical;
        default:
            throw Error(kTypeMismatch, "Data type mismatch: an index key cannot be of this type.");
    }
}

int keyLengthOf(KeyType t, const Value& v) {
    switch (t) {
        case KeyType::Character: {
            size_t n = v.str().size();
            if (n == 0 || n > size_t(kMaxKeyLength))
                throw Error(kInvalidArgument, "Invalid key length: " + std::to_string(n) + ".");
            return int(n);
        }
        case KeyType::Logical:
            return 1;
        default:
            return 8;
    }
}

void encodeDouble(double d, uint8_t out[8]) {
    if (d == 0) d = 0;  // -0.0 and 0.0 are one key
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= uint64_t(1) << 63;
    for (int i = 7; i >= 0; --i) {
        out[i] = uint8_t(bits);
        bits >>= 8;
    }
}

double decodeDouble(const uint8_t in[8]) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | in[i];
    if (bits >> 63)
        bits &= ~(uint64_t(1) << 63);
    else
        bits = ~bits;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

namespace {

std::string doubleKey(double d) {
    std::string k(8, '\0');
    encodeDouble(d, reinterpret_cast<uint8_t*>(k.data()));
    return k;
}

[[noreturn]] void mismatch() {
    throw Error(kTypeMismatch, "Data type mismatch.");
}

}  // namespace

std::string encodeKey(KeyType t, int length, const Value& v) {
    switch (t) {
        case KeyType::Character:
            if (v.isNull()) return std::string(size_t(length), ' ');
            if (!v.isText()) mismatch();
            return padRight(v.str(), size_t(length));
        case KeyType::Numeric:
            if (v.isNull()) return doubleKey(0);
            if (!v.isNumber()) mismatch();
            return doubleKey(v.num());
        case KeyType::Date:
            if (v.isNull()) return doubleKey(0);
            if (v.type() != Type::Date && v.type() != Type::DateTime) mismatch();
            return doubleKey(double(v.julian()));
        case KeyType::DateTime:
            if (v.isNull()) return doubleKey(0);
            if (v.type() != Type::Date && v.type() != Type::DateTime) mismatch();
            return doubleKey(double(v.julian()) +
                             (v.type() == Type::DateTime ? v.msOfDay() / 86400000.0 : 0));
        case KeyType::Logical:
            if (v.isNull()) return "F";
            if (v.type() != Type::Logical) mismatch();
            return v.boolean() ? "T" : "F";
    }
    mismatch();
}

std::string keyText(KeyType t, std::string_view key) {
    char buf[64];
    switch (t) {
        case KeyType::Character:
        case KeyType::Logical:
            return std::string(key);
        case KeyType::Numeric:
        case KeyType::DateTime:
            if (key.size() != 8) return {};
            std::snprintf(buf, sizeof buf, "%.15g",
                          decodeDouble(reinterpret_cast<const uint8_t*>(key.data())));
            return buf;
        case KeyType::Date: {
            if (key.size() != 8) return {};
            auto jd =
                int32_t(std::lround(decodeDouble(reinterpret_cast<const uint8_t*>(key.data()))));
            return Value::date(jd).dtos();
        }
    }
    return {};
}

}  // namespace xbase
