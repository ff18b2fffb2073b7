// Tagged values of the xBase run-time: the unit every table, cursor and
// expression exchanges. Character data stays raw cp1252 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

// Field and value types, by their xBase letters.
enum class Type : char {
    Character = 'C',
    Memo = 'M',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    DateTime = 'T',
    Logical = 'L',
    Integer = 'I',
    Currency = 'Y',
    Double = 'B',
    Null = '0',  // untyped null (.NULL. literal)
};

bool isTextType(Type t);     // C, M
bool isNumericType(Type t);  // N, F, I, Y, B

// Julian day numbers, as stored in 'T' fields and in .cdx date keys.
// 0 is the empty date.
int32_t julianFromYmd(int y, int m, int d);
void ymdFromJulian(int32_t jd, int& y, int& m, int& d);
bool isValidYmd(int y, int m, int d);

class Value {
public:
    Value() = default;  // untyped null

    static Value null(Type t = Type::Null);
    static Value text(std::string bytes, bool memo = false);
    // N/F: width and decimals are kept for formatting (STR, field writes).
    static Value number(double v, int width = 0, int decimals = -1, Type t = Type::Numeric);
    static Value integer(int32_t v);
    static Value currency(int64_t tenThousandths);
    static Value doubleValue(double v, int decimals = -1);
    static Value date(int32_t julian);  // 0 = empty date
    static Value dateYmd(int y, int m, int d);
    static Value dateTime(int32_t julian, int32_t msOfDay);
    static Value logical(bool v);

    Type type() const { return type_; }
    bool isNull() const { return null_; }
    bool isText() const { return isTextType(type_); }
    bool isNumber() const { return isNumericType(type_); }

    // Accessors; each is meaningful only for its own types.
    const std::string& str() const { return text_; }  // C, M
    double num() const;                              // N, F, I, Y, B (currency as units)
    int64_t currencyRaw() const { return cur_; }     // Y
    int32_t julian() const { return jd_; }           // D, T
    int32_t msOfDay() const { return ms_; }          // T
    bool boolean() const { return b_; }              // L
    int width() const { return width_; }
    int decimals() const { return dec_; }

    void setWidth(int w, int d) { width_ = w; dec_ = d; }

    // Blank value of a field of this type: blanks for C, 0, empty date, .F.
    static Value blank(Type t, int width = 0, int decimals = 0);
    // True for the run-time's EMPTY(): blanks, 0, empty date, .F.; null is not empty.
    bool empty() const;

    // DTOS form "yyyymmdd"; eight blanks for the empty date.
    std::string dtos() const;

private:
    Type type_ = Type::Null;
    bool null_ = true;
    bool b_ = false;
    int width_ = 0;
    int dec_ = -1;
    int32_t jd_ = 0;
    int32_t ms_ = 0;
    int64_t cur_ = 0;
    double num_ = 0;
    std::string text_;
};

// Three-way comparison with the run-time's rules. Text: with exact false
// (SET EXACT OFF, the '=' operator) a right side no longer than the left is
// compared over its own length only, so "abcd" = "ab" and "ab " = "ab", but
// "ab" <> "ab "; with exact true (SET EXACT ON) the shorter side is padded
// with blanks, so trailing blanks never matter. Bytes compare
// unsigned (machine collation). Numbers by value, dates and date-times by
// time, logicals .F. < .T. Throws xbase::Error (type mismatch) on mixed kinds.
// Null on either side is the caller's business (it propagates).
int compare(const Value& a, const Value& b, bool exact);

// The '==' operator: text must match byte for byte, length included; other
// types as compare() == 0.
bool exactlyEqual(const Value& a, const Value& b);

// Text helpers on raw bytes.
std::string_view trimRight(std::string_view s);  // trailing blanks
std::string_view trimBlanks(std::string_view s);  // leading and trailing blanks (ALLTRIM)
std::string padRight(std::string_view s, size_t width);  // cut or blank-fill

}  // namespace xbase
