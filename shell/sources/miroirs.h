// Text mirrors of the transaction types (ptr.ini for ptr) and of the source
// folders (prp.ini for prp), in the start folder: the lasting, hand-editable
// copy of the two tables, read back before a linking and written after it.
//
// ptr.ini: code,libelle,source        e.g. "S,Location saisonnière,001"
// prp.ini: source,type,dossier,O|N,rep (rep is the rest: it may hold commas)
// Lines end with CR LF; each field is written trimmed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zd {

struct PtrRow {
    std::string code, libelle, source;
};
struct PrpRow {
    std::string source, type, dossier;
    bool actif = false;
    std::string rep;
};

// One mirror line (already trimmed, not empty) as the readers cut it. A
// line with fewer commas than the format leaves the missing fields empty.
PtrRow parsePtrLine(std::string_view line);
PrpRow parsePrpLine(std::string_view line);

// When the mirror exists and reads to its end, replaces the table's rows by
// the file's lines (blank lines skipped) and returns true. The file is read
// and cut whole before the table is touched, so a file that cannot be read
// leaves the table as it was. The table ends open shared, selected.
bool ptrrd();
bool prprd();

// Marks deleted every row equal in all fields to an earlier one, then
// writes the mirror anew: ptr in its current order, prp by tag code. A
// mirror that cannot be written is left as it was, silently; so is a mirror
// whose table a failed read left half filled.
void ptrwr();
void prpwr();

}  // namespace zd
