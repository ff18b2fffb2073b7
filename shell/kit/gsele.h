// Tables of the program's DATA folder and of source 002's data folder,
// selected in the session's work areas under their own names.
#pragma once

#include <string_view>

#include "platform/xbase/workarea.h"

namespace zd {

// Selects the table's work area; when no table is open under that alias,
// opens gcrepexec + "data\" + table (".dbf" added when it has no extension)
// shared in a new work area under its own name. A non-empty order becomes
// the table's order: the tag of that name, or the index number when written
// in digits ("0": no order); an empty order leaves the order as it was. The
// record pointer is not moved. A missing table throws (xbase::Error).
xbase::WorkArea& gsele(std::string_view table, std::string_view order = {});

// The same for a table of the data folder of source 002: the rep of the
// first prp row whose key begins with "002D", or the current folder when
// there is none.
xbase::WorkArea& gseleel(std::string_view table, std::string_view order = {});

// Closes the table open under alias, if any, and selects again the alias
// that was current before when it is still open.
void gclose(std::string_view alias);

// The order as gsele takes it: a tag name, or an index number written in
// digits; empty or blank: the order is left as it is.
void setOrderText(std::string_view order, std::string_view alias);

}  // namespace zd
