// The text forms of numbers and dates in table fields. Internal to the
// engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xbase::detail {

// Right-aligned decimal text of v in width bytes. When the decimals do not
// fit they are dropped one by one (the run-time does the same); false when
// the integer part itself is too wide.
bool formatNumber(double v, int width, int decimals, char* out);
// The number a numeric field's bytes hold: blanks and NULs skipped, a comma
// read as the point; 0 when there is none.
double parseNumber(const uint8_t* p, size_t n);
// The Julian day of a date field's YYYYMMDD; 0 when blank or no valid date.
int32_t parseDate(const uint8_t* p);

}  // namespace xbase::detail
