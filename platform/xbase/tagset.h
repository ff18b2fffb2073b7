// What the order layer keeps of one table's index between opens: its tags,
// the .cdx their pages come from and the state of a change under way.
// Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/pages.h"
#include "platform/xbase/tagorder.h"

namespace xbase {

class Table;

// A file as a look at it found it (table files: with their header's count
// and flags).
struct FileState {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeNs = 0;
    uint32_t records = 0;  // table header count
    uint8_t flags = 0;     // table header flags byte
    bool operator==(const FileState& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               mtimeNs == o.mtimeNs && records == o.records;
    }
};

struct TagSet {
    std::string dbfPath;  // empty for cursors
    std::string cdxPath;
    std::string alias;
    std::vector<std::shared_ptr<TagOrder>> tags;
    bool dirty = false;
    bool stale = false;  // a tag we cannot evaluate missed a change
    int open = 0;
    uint64_t generation = 0;          // bumped when tags are added or removed
    std::shared_ptr<PageFile> pages;  // the .cdx the paged tags are read from
    bool writable = false;            // the table may be written: so may the pages
    bool changing = false;            // our "being changed" mark is on the file
    bool locked = false;              // and the index lock held (shared tables)
    bool markedStale = false;         // a change waits in memory for the next whole write
    bool restamp = false;             // changed in place: the cache's stamps are old
    bool interrupted = false;         // found with a change killed half-way
    // Table held exclusively: the mark stays on from the first change to
    // the end of the hold, when the counters, the table's count and size
    // and the cleared mark are written once (a kill in between leaves a
    // marked file, rebuilt at the next exclusive open).
    bool held = false;
    bool heldFailed = false;        // a change of the hold went wrong: the mark stays
    std::vector<uint32_t> touched;  // headers of the tags changed under the mark
};

// The table's own stamp when it is one (no extra open), else the file's.
FileState fileStateOf(Table* t, const std::string& path, bool justOpened);
// table: the file is a table, whose header count and flags are read too.
FileState statFile(const std::string& path, bool table);
// Kept current on its pages, each change written as it is made.
bool inPlace(const TagOrder& t, const TagSet& s);

// The cached set for the table file dbf describes, or none.
std::shared_ptr<TagSet> cachedSet(const FileState& dbf);
// The set goes to the front of the cache with the stamps of both files as
// they are now; forgetSet drops it.
void rememberSet(const std::shared_ptr<TagSet>& set);
void forgetSet(const std::shared_ptr<TagSet>& set);
// The tags of the .cdx beside dbfPath for table: trusted when written for
// the table as it is, else rebuilt (and marked dirty when ours).
std::shared_ptr<TagSet> loadSet(Cursor& table, const std::string& dbfPath,
                                const std::string& alias);
// The whole .cdx written from the tags, and the table header's index flag.
void writeSet(TagSet& s);
void endHold(TagSet& s, Table& tb);

// Key and FOR functions of a tag from its expressions, seeing the tag's own
// cursor under alias.
void attachExpressions(TagOrder& t, const std::string& alias);
// Key type and length from the key's value.
void fixKeyShape(TagOrder& t, Cursor& c);

}  // namespace xbase
