// Source linking gliaison: for every source package that feeds a
// transaction type, finds its data, photo and program folders, records them
// in prp, checks that its listing table can be reached, prepares source 007
// and loads the export of source 009. gdosscod gives the agency code of
// sources 001-003.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// The steps of neighbouring treatments that the linking calls. Empty
// hooks are skipped; defaultLiaisonHooks() binds the program's own.
struct LiaisonHooks {
    // Text mirrors: read first, written last.
    std::function<void()> ptrrd, prprd, ptrwr, prpwr;
    // Registration of the source-007 data source (its result is not used).
    std::function<long()> dulvaren;
    // The source-007 connection steps; false stops the linking.
    std::function<bool()> connexion007;
    // Loads the source-009 export; false when the file cannot be read.
    std::function<bool(const std::string& path)> prdvelco;
};
LiaisonHooks defaultLiaisonHooks();

// The distinct non-empty sources of ptr in table order, rebuilt at each
// linking; gnnbsources() is their count.
std::vector<std::string>& gasources();
int gnnbsources();

// True unless a stop message ended the linking; what was written before a
// stop stays, and the mirrors are then not rewritten.
bool gliaison(const LiaisonHooks& hooks = defaultLiaisonHooks());

// Agency code of source 001, 002 or 003: doss_code of gwdoss.mem in the
// source's first data folder, "000001" without one. Leaves the selection,
// the caller's record and order, and the record of prp as they were.
std::string gdosscod(std::string_view source);

// The fixed folders the packages install into (Windows form).
namespace liaison {
// gcrepfesric cut just after "LOCATION\" or else after "FESRDEV\" (both
// found without regard to case); its first seven characters without them.
std::string fesricCut(std::string_view fesric, bool* viaLocation = nullptr);
// The profile folder cut after the first "PRG" and one more character;
// its first three characters without "PRG".
std::string gonvarkProgramFolder(std::string_view profile);
}  // namespace liaison

}  // namespace zd
