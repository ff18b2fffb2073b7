// Layouts of the application's own tables in DATA: the fields the code of
// the shell reads and writes, with the index tags it selects. The shipped
// tables fix the widths no treatment states; the widths here are the ones
// this program creates and checks against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

struct TagSpec {
    std::string name;
    std::string expression;
};

struct TableLayout {
    std::string name;
    std::vector<xbase::FieldDef> fields;
    std::vector<TagSpec> tags;
};

// plsbi, ptr, prp, psr, pst, prbbral, prbbralg, prbbralcomp, prbbralcompg,
// bralvelc; nullptr for another name (case-insensitive).
const TableLayout* applicationLayout(std::string_view table);
const std::vector<TableLayout>& applicationLayouts();

// The layout's fields that the cursor lacks or holds with another type, in
// layout order. Extra fields of the cursor are no fault.
std::vector<std::string> layoutMismatches(const xbase::Cursor& c, const TableLayout& layout);

// Creates an empty table with the layout's fields (no index file).
void createFromLayout(const std::string& path, const TableLayout& layout);

// Seek keys. prp: source + type + dossier padded with blanks to 8. plsbi:
// source + dossier code padded to 6 + listing number (numero, or numk for
// source 010), each part cut or padded to its field.
std::string prpKey(std::string_view source, std::string_view type, std::string_view dossier);
std::string plsbiKey(std::string_view source, std::string_view mandataire, std::string_view number,
                     size_t numberWidth);

}  // namespace zd
