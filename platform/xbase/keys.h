// Index keys as the compound index stores them: byte strings whose unsigned
// byte order is the key order, so one memcmp orders any tag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xbase {

// Kind of a tag's key, fixed by the type of its key expression.
enum class KeyType : char {
    Character = 'C',  // blank-padded bytes of the key length
    Numeric = 'N',    // 8-byte double, transformed for byte order
    Date = 'D',       // julian day as a double, same transform
    DateTime = 'T',   // julian day and fraction of day, same transform
    Logical = 'L',    // one byte, "F" or "T"
};

// Key type and length for a key expression's value; kTypeMismatch for memo,
// null and untyped values. Character keys are at most kMaxKeyLength bytes.
inline constexpr int kMaxKeyLength = 240;
KeyType keyTypeOf(const Value& v);
int keyLengthOf(KeyType t, const Value& v);

// The stored key of v for a tag of this type and length: text cut or padded
// with blanks, numbers as ordered doubles. kTypeMismatch when v does not fit.
std::string encodeKey(KeyType t, int length, const Value& v);

// Ordered form of a double: big-endian IEEE bytes, sign bit flipped for
// positives and every bit flipped for negatives.
void encodeDouble(double d, uint8_t out[8]);
double decodeDouble(const uint8_t in[8]);

// Byte that trailing-count compression removes from keys of this type.
inline char keyPadByte(KeyType t) {
    return t == KeyType::Character ? ' ' : '\0';
}

// Readable form of a stored key (tests, diagnostics): text as is, numbers
// with %.15g, dates as yyyymmdd, logicals T/F.
std::string keyText(KeyType t, std::string_view key);

}  // namespace xbase
