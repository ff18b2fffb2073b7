// Source 009: the Velcomira package's text export bralune.txt loaded into
// the table bralvelc of the data folder, replacing its whole content.
//
// One listing a line (cp1252, CR LF). The first byte of a line is skipped;
// then come the values of bralvelc's fields in the table's field order,
// each followed by "|". A line is one listing however long it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

// A value of the export converted for a field: text trimmed; a date written
// d/m/yyyy (else an empty date); a number read as VAL() reads it, 0 when
// its integer digits do not fit the field; other kinds blank.
xbase::Value velcoValue(const xbase::FieldDef& field, std::string_view raw);

// Empties bralvelc, then fills it from the file (Windows-form path). False
// when the file cannot be read: the table then stays empty. The table is
// closed afterwards.
bool prdvelco(std::string_view path);

}  // namespace zd
