// Table and file helpers shared by the mirrors, the Velcomira import and the
// data revision: tables of the start folder's DATA opened in the session's
// work areas under their own name, and text files replaced whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/gsele.h"
#include "shell/kit/texte.h"

namespace zd {

// gcrepexec + name: a file of the start folder (Windows form).
std::string startFile(std::string_view name);
// gcrepexec + "data\" + name.
std::string dataTable(std::string_view name);

// Closes whatever is open under the alias and opens data\name exclusively
// in a free area, selected. Errors of the open (1705 ...) go to the caller.
xbase::Table& openDataExclusive(std::string_view name);
// Packs data\name: opened exclusively, packed, then open shared again and
// selected (gsele).
void packDataTable(std::string_view name);
// True when a table is open under the alias.
bool isOpen(std::string_view alias);

// Lines of a text file's bytes: CR LF, LF or CR end a line; a last line
// without its end counts, the empty rest after a final line end does not.
std::vector<std::string> splitLines(std::string_view bytes);

// Reads a whole file (Windows-form path); false when it cannot be opened or
// read to its end.
bool readTextFile(std::string_view path, std::string& bytes);
// Writes bytes under a temporary name beside path and renames it over
// path, so a reader sees the old file or the new one, never a part. False
// (and no file left behind) when that fails.
bool replaceTextFile(std::string_view path, std::string_view bytes);

}  // namespace zd
