// DBF tables: .dbf files with their .fpt/.dbt memos, opened shared or
// exclusive, read and written in place through the Cursor interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/lock.h"

namespace xbase {

// Identity and change stamp of a table file; the index layer keys its cache
// on it. A reopen keeps the parsed header while size and time are the same
// and the header bytes read again (one read with the first record) match.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    uint32_t recordCount = 0;  // from the header
    // Writes made by this process: file times tick too coarsely to tell
    // two edits a few milliseconds apart.
    uint64_t localWrites = 0;
    bool operator==(const FileStamp&) const = default;
};

// Stamp of the file at path (mapped), header count included. Throws
// kFileNotFound.
FileStamp fileStamp(std::string_view path);

struct CreateOptions {
    // 0: 0x03 for plain C/N/F/D/L fields, else 0x30 (Visual FoxPro). A
    // memo field in a 0x03 table makes it 0xF5 (FoxPro with .fpt); null
    // flags or I/Y/B/T fields make any dBase layout 0x30.
    uint8_t version = 0;
    uint8_t codePage = 0x03;  // Windows 1252
    uint16_t memoBlockSize = 64;
};

struct TableLayout;
struct TableFile;
class MemoFile;

class Table : public Cursor {
  public:
    struct OpenOptions {
        bool exclusive = false;
        bool readOnly = false;
        bool hostPath = false;  // the path is already mapped
    };

    // Opens path (the path mapper applies). Errors: kFileNotFound, kNotATable
    // (damaged header), kMemoFileMissing, kFileInUse (1705: held
    // exclusively elsewhere, or an exclusive open refused because another
    // holds it).
    static std::unique_ptr<Table> open(std::string_view path, OpenOptions options);
    static std::unique_ptr<Table> open(std::string_view path, bool exclusive = false) {
        return open(path, OpenOptions{exclusive, false, false});
    }
    // Creates (or replaces) a table with these fields; written under a
    // temporary name and renamed, with its empty .fpt when it has memos.
    static void create(std::string_view path, const std::vector<FieldDef>& fields,
                       CreateOptions options = {});

    ~Table() override;

    // A second cursor over the same open file (USE ... AGAIN): own record
    // pointer, same handle and locks.
    std::unique_ptr<Table> openAgain() const;

    const std::vector<FieldDef>& fields() const override;
    int64_t recordCount() const override;
    // RECCOUNT(): re-reads the header first, so appends by other programs show.
    int64_t reccount();

    const std::string& path() const;  // host path
    bool exclusive() const;
    bool readOnly() const;
    uint8_t version() const;
    uint8_t codePage() const;
    uint16_t memoBlockSize() const;  // 0 without memo file
    bool hasMemoFile() const;
    FileStamp stamp() const;
    // The stamp as the latest open (or open again) found the file, no I/O:
    // for layers that open their own files right after the table's.
    const FileStamp& openStamp() const;

    // Record and table locks (RLOCK, FLOCK, UNLOCK). In shared mode a write
    // takes the record's lock for its duration when not already held.
    bool lockRecord(int64_t recno);
    bool lockTable();
    void unlockRecord(int64_t recno);
    void unlockAll();
    // Record and file locks lie where other programs look for them, which
    // depends on whether the table has a structural index: the index layer
    // calls this when it set or cleared the header's flag.
    void refreshLockPlaces();

    // Structure changes: exclusive open required (kExclusiveRequired). Each
    // writes a new file under a temporary name and renames it over the old
    // one; the record pointer goes to the top.
    void zap();
    void pack();  // memo blocks stay where they are, so pointers stay valid
    void addField(const FieldDef& field);

    // Writes buffered changes out and closes; further use throws. Record
    // and table locks are released at once. The descriptor of a file this
    // open only read is kept, without a lock, for the next open of the
    // same path.
    void close();

  protected:
    void rawGo(int64_t recno) override;
    Value rawGet(int field) const override;
    void rawPut(int field, const Value& v) override;
    bool rawDeleted() const override;
    void rawSetDeleted(bool d) override;
    int64_t rawAppend() override;
    void rawCommit() override;
    void rawRefresh() override;
    void rawPrepare() override;
    void rawRelease() override;
    int64_t rawAppendValues(const std::vector<Value>& values) override;

  private:
    explicit Table(std::shared_ptr<TableFile> file);
    void ensureOpen() const;
    void ensureWritable() const;  // kReadOnly
    MemoFile& memo() const;  // opened on first use
    void syncLayout();
    void refreshCount();
    void writeRecord();
    void releaseAutoLock();
    lock::Range lockHeader();
    void keepFirstRecord(const std::vector<uint8_t>& head, size_t got);
    void prepareChange();
    int64_t appendBuffer();
    void encode(int field, const Value& v, uint8_t* rec);
    template <class Fill>
    void rewrite(const std::shared_ptr<const TableLayout>& layout, bool freshMemo, Fill fill);

    std::shared_ptr<TableFile> file_;
    std::shared_ptr<const TableLayout> layout_;  // the one the buffers follow
    std::vector<uint8_t> rec_;
    int64_t bufRecno_ = 0;  // record held in rec_, 0 none
    bool dirty_ = false;
    lock::Range autoLock_;     // record lock taken for the pending write
    bool prepared_ = false;    // locked and read afresh for the change under way
    bool inChange_ = false;    // between rawPrepare and rawRelease
    bool countFresh_ = false;  // set by open: its own top skips re-reading the count
    // Read-ahead block for scans.
    std::vector<uint8_t> block_;
    int64_t blockFirst_ = 0;
    int64_t blockCount_ = 0;
    uint64_t blockGeneration_ = 0;
};

// COPY STRUCTURE: an empty table at path with the fields of src. A table
// source keeps its version, code page and memo block size.
void copyStructure(const Cursor& src, std::string_view path);
// APPEND FROM: appends every visible record of src (SET DELETED and the
// filter apply), taking the fields whose names both have; returns the count.
int64_t appendFrom(Cursor& dst, Cursor& src);

// Converts a value for a field of def: text cut or padded, numbers checked
// for width (kNumericOverflow), dates and date-times into each other.
// Throws kTypeMismatch for other kinds.
Value conformValue(const FieldDef& def, const Value& v);

// Number of table headers parsed so far (reopens of unchanged files parse
// none): for tests and diagnostics.
uint64_t tableHeaderParses();

}  // namespace xbase
