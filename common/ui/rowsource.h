// Rows of the list controls from their row source. Value lists are read
// here; tables, cursors and arrays are read by a reader that the host
// installs, so that the library needs no table of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zd {

enum RowSourceType {
    kRowSourceNone = 0,   // items added one by one
    kRowSourceValue = 1,  // "a,b,c"
    kRowSourceAlias = 2,  // a table or cursor alias
    kRowSourceSql = 3,
    kRowSourceQuery = 4,
    kRowSourceArray = 5,   // a global array
    kRowSourceFields = 6,  // "alias.field1,field2"
};

using Rows = std::vector<std::vector<std::string>>;  // cp1252 texts
using RowSourceReader =
    std::function<Rows(int rowSourceType, const std::string& rowSource, int columnCount)>;

void setRowSourceReader(RowSourceReader reader);

// Rows of a source: none for an empty source or type 0; a value list split
// on commas into rows of columnCount columns (at least one).
Rows readRowSource(int rowSourceType, const std::string& rowSource, int columnCount);

}  // namespace zd
