// Listing intake pentree: refreshes the register plsbi from the source
// packages linked in prp, for every transaction type of ptr that names a
// source. New listings get their default modes, unavailable ones lose their
// slot-1 mode, listings gone from their source lose their row, and the
// agency filter of sources 001-003 applies. The user's choices of the rows
// that stay are kept.
//
// Recovery units: one source folder (reading it), one listing (writing its
// register row), one source of the prune pass. A source whose table cannot
// be read keeps all its register rows: an unreachable share never deletes
// the user's choices.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// The progress window as the intake drives it (frmThermo): caption, show,
// maximum, count, draw. Texts are cp1252.
class IntakeProgress {
  public:
    virtual ~IntakeProgress() = default;
    virtual void setlib(const std::string& text) = 0;
    virtual void show() = 0;
    virtual void setcntmax(long long count) = 0;
    virtual void setcnt(long long count) = 0;
    virtual void affiche() = 0;
};

// What the intake takes from its neighbours. Empty members use the
// program's own: frmThermo when a QApplication runs (no display otherwise),
// gdosscod and gasources of the linking.
struct IntakeHooks {
    std::function<std::unique_ptr<IntakeProgress>()> progress;
    std::function<std::string(std::string_view source)> gdosscod;
    std::function<std::vector<std::string>()> sources;
};

// The progress window a factory gives, else frmThermo when a QApplication
// runs, else one that shows nothing.
std::unique_ptr<IntakeProgress> makeIntakeProgress(
    const std::function<std::unique_ptr<IntakeProgress>()>& factory);

// The intake; tables of DATA are reached through gcrepexec.
void pentree(const IntakeHooks& hooks = {});

// Parts of a listing key as the register keeps them.
// 007: a number in decimal digits padded on the left with zeros to width.
std::string zeroPadded(long long number, size_t width);
// 010: building, local and lot numbers trimmed and padded with zeros to
// 6, 5 and 4 characters, joined.
std::string numk010(std::string_view imm, std::string_view local, std::string_view lot);
// 001-003 filter on the trimmed, lower-case type_trans for a transaction
// code ("V", "L", "S"; any other code takes every row).
bool typeTransMatches(std::string_view tr, std::string_view typeTrans);
// 001-003: avancemnt "COM", "ACT", "RET" or "EST" (trimmed) makes a listing
// unavailable.
bool avancementUnavailable(std::string_view avancemnt);

}  // namespace zd
