// The fixed files some targets pair with their input, written the same way
// by the targets and by the seed maker, so that the seeds fit them.
#pragma once

#include <string>

namespace zdfuzz {

// A table of 40 records (CODE C(8), NUM N(6), QUAND D, NOTE M) whose .cdx
// the cdx target takes from its input.
void writeKeyTable(const std::string& dbfPath);
// The tags of the seed .cdx of that table.
void indexKeyTable(const std::string& dbfPath);

// A Paradox table with a memo field whose .mb the paradox_mb target takes
// from its input; it also writes the .mb that seeds it.
void writeParadoxMemoTable(const std::string& dbPath);

// A start folder mapped as K:\AGENCE\ with the application's DATA tables
// ptr, prp and bralvelc, for the mirrors and the Velcomira export. Made once
// per process; returns its host path.
const std::string& startFolder();

}  // namespace zdfuzz
