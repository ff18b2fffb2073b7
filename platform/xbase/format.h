// Text forms of values as the run-time writes them: STR(), dates under
// SET DATE FRENCH, display by type, VAL() reading and TRANSFORM() pictures.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xbase {

// Letter case by the Windows code page 1252 rules: a-z, the accented
// letters 0xE0-0xFE (but 0xF7) with 0xC0-0xDE (but 0xD7), and the pairs
// s/z caron, oe and y diaeresis. ß and µ have no capital in the code page.
unsigned char upperByte(unsigned char c);
unsigned char lowerByte(unsigned char c);
std::string upperText(std::string_view s);
std::string lowerText(std::string_view s);

// Rounds half away from zero on the decimal form of v (15 significant
// digits), so 2.675 rounds to 2.68 as it reads. Negative decimals round to
// tens, hundreds ...
double roundHalfAway(double v, int decimals);

// v with exactly `decimals` decimals (at least 0), rounded half away from
// zero, no padding; "-" only when a non-zero digit is shown.
std::string fixedText(double v, int decimals);

// STR(v, width, decimals): right-aligned in width. When the text is too wide
// a leading "0" before the point goes first, then decimals are given up;
// when even the whole part does not fit, width asterisks. Width 0 or less
// gives the empty text.
std::string strNumber(double v, int width = 10, int decimals = 0);

// A number written without padding: with its value's decimals when known,
// else the shortest form up to 15 significant digits.
std::string numberText(const Value& v);

// dd/mm/yyyy (dd/mm/yy with SET CENTURY OFF); the empty date is the blank
// picture "  /  /    " as DTOC gives it.
std::string dateText(const Value& v);
// dd/mm/yyyy, or dd/mm/yy without the century, of a Julian day.
std::string dayMonthYear(int32_t julian, bool century);
// dd/mm/yyyy hh:mm:ss, 24-hour clock.
std::string dateTimeText(const Value& v);

// A value for display by its type: text as is, numbers as numberText,
// dates as dateText, logicals ".T."/".F.", null ".NULL.".
std::string displayText(const Value& v);

// VAL(): skips leading blanks, reads an optional sign, digits, a point and
// digits, an exponent; stops at the first byte that cannot continue the
// number. Nothing readable is 0. The decimals are those written, at least 2
// (SET DECIMALS TO 2), for display.
struct ParsedNumber {
    double value = 0;
    int decimals = 2;
};
ParsedNumber parseNumber(std::string_view text);

// TRANSFORM(v, picture): function codes after "@" (R, !, Z, B, L, T) and a
// template after a blank. Numbers: 9 and # digit positions, "." point, ","
// group separator shown only after a digit, other characters kept; a number
// too wide fills the digit positions with "*". Text: X 9 A N # ! take one
// character each ("!" in upper case); with @R the other template characters
// are inserted (and the mask stops where the text ends), without it they
// replace the character at their place.
// No picture: displayText (numbers trimmed).
std::string transform(const Value& v, std::string_view picture = {});

// Decimals a number carries for arithmetic: none for integers, four for
// currency, its own otherwise.
int decimalsOf(const Value& v);
// The result of a computation: error 39 when it is not a finite number.
Value finiteNumber(double v, int decimals);

}  // namespace xbase
