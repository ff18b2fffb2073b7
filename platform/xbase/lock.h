// Byte-range locks of the table engine: open-file-description locks
// (F_OFD_SETLK), so they belong to one open file, conflict between work
// areas of the same process as between processes, and vanish when the
// process dies.
#pragma once

#include <cstdint>

namespace xbase::lock {

// The share mode of an open, emulated as FoxPro-family engines do on POSIX
// systems: a read lock on this byte for a shared open, a write lock for an
// exclusive one. It lies beyond the bytes any record or table lock uses.
inline constexpr uint64_t kShareByte = 0x7FFFFFFF;
// The index file's own lock, held by a writer of its pages.
inline constexpr uint64_t kIndexByte = 0x7FFFFFFE;

// Where the record, header and whole-table locks of one table lie: the
// bytes of the FoxPro family, so that their locks and ours exclude each
// other. A table with a structural index counts down from 0x7FFFFFFE (the
// header being record 0); one without locks the offset of each record from
// 0x40000000 on.
struct Places {
    bool structural = false;
    uint64_t headerLength = 0;
    uint64_t recordLength = 1;

    static constexpr uint64_t kIndexedTop = 0x7FFFFFFE;
    static constexpr uint64_t kIndexedSpan = 0x07FFFFFF;
    static constexpr uint64_t kPlainBase = 0x40000000;
    static constexpr uint64_t kPlainSpan = 0x3FFFFFFD;

    uint64_t record(int64_t n) const {
        return structural ? kIndexedTop - uint64_t(n)
                          : kPlainBase + headerLength + uint64_t(n - 1) * recordLength;
    }
    // The header (record 0): taken to append and to allocate memo blocks.
    uint64_t header() const { return structural ? kIndexedTop : kPlainBase; }
    // A file lock: every record byte there can be.
    uint64_t fileStart() const { return structural ? kIndexedTop - kIndexedSpan : kPlainBase; }
    uint64_t fileLength() const { return structural ? kIndexedSpan : kPlainSpan; }
    // The header byte lies outside the file range with an index, inside without.
    bool headerInFileRange() const { return !structural; }
};

enum class Mode { Read, Write };

// One attempt; false when another open file holds a conflicting lock.
// Other failures throw xbase::Error.
bool tryLock(int fd, uint64_t offset, uint64_t length, Mode mode);
// Retries settings().reprocess times, a short pause apart.
bool lockWithRetry(int fd, uint64_t offset, uint64_t length, Mode mode);
void unlock(int fd, uint64_t offset, uint64_t length);
// The exclusive-open lock: refused at once when another open holds the table.
bool lockForExclusiveOpen(int fd);
// A whole-table lock (header included) and its release.
bool lockFile(int fd, const Places& at);
void unlockFile(int fd, const Places& at);

// Owner of one byte-range lock, given back when it goes out of scope (or
// at release()); a lock held for one write cannot outlive a failed one.
class Range {
  public:
    Range() = default;
    // Taken with lockWithRetry; held() is false when it was refused.
    static Range take(int fd, uint64_t offset, uint64_t length, Mode mode);
    Range(Range&& o) noexcept : fd_(o.fd_), offset_(o.offset_), length_(o.length_) { o.fd_ = -1; }
    Range& operator=(Range&& o) noexcept;
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;
    ~Range() { release(); }

    bool held() const { return fd_ >= 0; }
    void release() noexcept;

  private:
    int fd_ = -1;
    uint64_t offset_ = 0, length_ = 0;
};

}  // namespace xbase::lock
