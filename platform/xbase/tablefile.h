// One open table file as every cursor over it shares it, what is kept by
// file identity for the next open, and the writing of a whole new table
// file. Internal to the engine.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/fileio.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/memo.h"
#include "platform/xbase/table.h"
#include "platform/xbase/tablelayout.h"

namespace xbase {

struct TableFile {
    std::string path;
    File dbf;
    MemoFile memo;
    // The memo file is opened on first use: most opens never read a memo.
    // Its presence is checked at open, and while the table is open no one
    // may rewrite it (that takes the exclusive lock), so a late open finds
    // the same file.
    std::string memoPath;
    // Its descriptor, taken by a reopen in place of the look that the file
    // is there (a kept one costs a stat), until the first use adopts it.
    File memoFile;
    struct stat memoStat {};
    FileStamp opened;  // as the open found the file
    std::shared_ptr<const TableLayout> layout;
    int64_t count = 0;
    bool exclusive = false;
    bool readOnly = false;
    bool closed = false;
    uint64_t generation = 0;  // bumped by every write, drops read-ahead blocks
    std::set<int64_t> lockedRecords;
    bool tableLocked = false;
    lock::Places places;         // where this table's record and file locks lie
    bool modified = false;       // records edited: the header date is set at close
    bool wrote = false;          // anything written: a close must report its errors
    uint64_t* writes = nullptr;  // this file's counter of local writes

    TableFile() = default;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;
    // A table dropped without close() gives its descriptors back too.
    ~TableFile() {
        if (!closed && !wrote) {
            memoFile.release(true);
            memo.release();
            dbf.release();
        }
    }
};

namespace detail {

using FileKey = std::pair<uint64_t, uint64_t>;  // device, inode

// A reopen reuses the layout when the file's size and time are those of
// the entry and the header bytes read again are the same.
struct LayoutEntry {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    std::shared_ptr<const TableLayout> layout;
    std::string memoPath;  // found beside the table
};
std::map<FileKey, LayoutEntry>& layoutCache();
// Writes made by this process to each file (see FileStamp::localWrites).
std::map<FileKey, uint64_t>& writeCounters();

FileStamp stampOf(const struct stat& st, uint32_t count);
FileStamp statStamp(int fd, uint32_t count);
// The record count in the header of f (0 when it cannot be read).
uint32_t headerCount(const File& f);

std::string tempNameFor(const std::string& path, const char* tag);

// Temporary files of a rewrite, removed when it fails before done().
class TempFiles {
  public:
    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles();
    std::string add(std::string path);  // returns path
    void done() { paths_.clear(); }

  private:
    std::vector<std::string> paths_;
};

// Writes a complete table file under a temporary name: header, records
// handed in by emit, end-of-file byte, then the header again with the
// count. The file is synced and holds the exclusive open lock.
class NewTableWriter {
  public:
    NewTableWriter(const std::string& tmp, const TableLayout& L);
    void emit(const uint8_t* rec);
    File finish();
    int64_t count() const { return count_; }

  private:
    void flush();
    const TableLayout& L_;
    File file_;
    std::vector<uint8_t> buf_;
    uint64_t pos_ = 0;
    int64_t count_ = 0;
};

}  // namespace detail

}  // namespace xbase
