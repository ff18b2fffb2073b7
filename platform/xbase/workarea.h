// Work areas of the xBase session: numbered areas 1..32767, each holding at
// most one open cursor under an alias, and one current area.
//
// As in the run-time, use() with an area other than the current one opens
// there without selecting it; select() changes the current area.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xbase/cursor.h"

namespace xbase {

class Indexes;  // the index layer's orders of one table
class Table;

struct WorkArea {
    int number = 0;
    std::string alias;     // upper case
    std::string dbf;       // path as given to use, ".dbf" added; empty for cursors
    std::string hostPath;  // after the path mapper
    std::shared_ptr<Cursor> cursor;
    Table* table = nullptr;  // the cursor when it is a DBF table
    std::shared_ptr<Indexes> indexes;
    uint64_t device = 0, inode = 0;
};

// Opens the structural index of a table that use() just opened (set by the
// index layer); its result goes to the area's indexes slot.
using StructuralIndexOpener =
    std::function<std::shared_ptr<Indexes>(Cursor& table, const std::string& dbfHostPath)>;
void setStructuralIndexOpener(StructuralIndexOpener opener);

inline constexpr int kCurrentArea = -1;  // the selected area
inline constexpr int kFreeArea = 0;      // the lowest free area (IN 0)
inline constexpr int kAliasArea = -2;    // the area of the alias when open, else the lowest free

struct UseOptions {
    std::string alias;              // default: the file stem
    std::optional<bool> exclusive;  // default: SET EXCLUSIVE
    bool again = false;             // USE AGAIN: same file open in another area too
    bool readOnly = false;
    int area = kCurrentArea;
    bool select = false;  // also make the area current
};

class WorkAreas {
  public:
    static constexpr int kMaxArea = 32767;

    // SELECT n (0: the lowest free area); returns the area now current.
    int select(int area);
    // SELECT alias; throws kAliasNotFound.
    int select(std::string_view alias);
    int selected() const { return current_; }
    // Area of an alias, 0 when none is open under it.
    int areaOf(std::string_view alias) const;
    int lowestFree() const;

    // USE path: closes what the target area holds, opens the table there.
    // Errors: kAliasInUse (alias open in another area), kFileInUseHere (the
    // file open in another area without again), the table's open errors.
    WorkArea& use(std::string_view path, UseOptions options = {});
    // Puts a ready cursor (SQL result, query result) under alias, replacing
    // one open under that name, and selects it.
    WorkArea& useCursor(std::shared_ptr<Cursor> cursor, std::string_view alias);

    void close();                        // USE: closes the current area
    void close(std::string_view alias);  // no-op when not open
    void closeAll();                     // CLOSE ALL: area 1 becomes current

    // Queries on the current area (empty area: "", 0, false) or an alias
    // (kAliasNotFound when not open).
    bool used(std::string_view alias = {}) const;
    std::string alias() const;
    std::string dbf(std::string_view alias = {}) const;
    int64_t recno(std::string_view alias = {}) const;
    int64_t reccount(std::string_view alias = {}) const;
    bool eof(std::string_view alias = {}) const;
    bool bof(std::string_view alias = {}) const;

    // The cursor of the current area or of an alias; kNoTableInUse when empty.
    Cursor& cursor(std::string_view alias = {});
    Table* table(std::string_view alias = {});
    WorkArea* area(std::string_view alias = {});  // nullptr when empty
    WorkArea* areaNumber(int n);

    // Remembers the selection; restore() (or the destructor) selects the
    // remembered alias again when it is still open, else the area number.
    class Saved {
      public:
        explicit Saved(WorkAreas& w);
        ~Saved();
        void restore();
        Saved(const Saved&) = delete;
        Saved& operator=(const Saved&) = delete;

      private:
        WorkAreas& w_;
        int area_;
        std::string alias_;
        bool done_ = false;
    };

  private:
    const WorkArea* findConst(std::string_view alias) const;
    const WorkArea& byAlias(std::string_view alias) const;
    void closeArea(int n);
    int targetArea(int requested, const std::string& alias);

    // The lowest area holding each alias (in upper case), kept as areas
    // open and close: an alias is named on every field and seek.
    void reindex(const std::string& alias);

    std::map<int, WorkArea> areas_;  // only the used ones
    std::unordered_map<std::string, int> byAlias_;
    int current_ = 1;
};

// The session's work areas (one data session per program).
WorkAreas& workAreas();

// Alias from a file path: the stem in upper case, or empty when the stem is
// no valid name (a digit first, a blank, a dash ...).
std::string aliasFromPath(std::string_view path);
// The alias of an area for such files: A to J for areas 1 to 10, then W11...
std::string areaAlias(int area);

}  // namespace xbase
