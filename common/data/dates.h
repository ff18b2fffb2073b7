// Dates of the product line: two-digit years, month steps and dates in
// French words. Dates are xBase date values (julian day, 0 empty).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace zd {

// "dd/mm/yy": a year above "70" is 19yy, any other 20yy (01/01/70 is 2070).
// A text that is no valid date gives the empty date.
xbase::Value donnerdate(std::string_view tc_date);

// tddate moved by tnfrequence months (negative goes back), the day capped
// at the end of the month reached. An empty date shows message "ID010"
// naming tcdateconcernee and gives no date; so does a result outside the
// years 1 to 9999.
std::optional<xbase::Value> donnerdatefrequence(const xbase::Value& tddate, int tnfrequence,
                                                std::string_view tcdateconcernee = {});

// "Mercredi 1er mai 2024"; "" for the empty date. The month's name comes
// from the hosting product when there is one, else from our own list.
std::string fctDateLettres(const xbase::Value& lpdate);

}  // namespace zd
