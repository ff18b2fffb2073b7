// Data revision: brings the local tables and settings to the level of the
// build at every start.
//
// grevsrc runs before the settings are read: an installation with listings
// but neither transaction types nor ptr.ini gets a first ptr.ini from the
// rubric table. previs runs after the source linking: it merges the
// reference rubrics of stru\prbbral once per structure version, then runs
// the numbered revision steps above gcparrevis and the structure steps of
// the rubric and rejected-listings tables. Every change first tests whether
// it is still needed, so a second start changes nothing.
#pragma once

#include <string>
#include <string_view>

namespace zd {

void grevsrc();
void previs();

// The pieces of previs, each one unit of work (tests run them alone).
// Structure version of the rubric table after the merge.
inline constexpr const char* kNoVersionRubriques = "3.0.2";
// True when the merge ran (noversion empty or below kNoVersionRubriques as
// text).
bool previsFusionRubriques();
void revision250();
void revision260();
// Rubric "004" carries the photo marker "µ" (quoted); rubric "005", the
// complementary XML block, is optional.
void revisionRubriques();
// pobbral gets its descriptive columns and the tags smn and tgdn.
void revisionPobbral();
// pbralph: listing numbers as wide as the preparation writes them.
void revisionPbralph();
// ptrsfrt: a password column wide enough for the sealed form.
void revisionPtrsfrt();

}  // namespace zd
