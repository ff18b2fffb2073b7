// Byte-range locks of the table engine: open-file-description locks
// (F_OFD_SETLK), so they belong to one open file, conflict between work
// areas of the same process as between processes, and vanish when the
// process dies.
#pragma once

#include <cstdint>

namespace xbase::lock {

// Offsets in the table file's lock space. They lie far beyond any real data,
// as the lock ranges of other xBase engines do.
inline constexpr uint64_t kOpenByte = 0x7FFFFFFE;    // read lock: shared open; write: exclusive
inline constexpr uint64_t kAppendByte = 0x7FFFFFFD;  // header and memo allocation
inline constexpr uint64_t kRecordBase = 0x40000000;  // + record number
inline constexpr uint64_t kRecordSpan = 0x3FFFFFF0;  // whole-table lock covers every record byte

enum class Mode { Read, Write };

// One attempt; false when another open file holds a conflicting lock.
// Other failures throw xbase::Error.
bool tryLock(int fd, uint64_t offset, uint64_t length, Mode mode);
// Retries settings().reprocess times, a short pause apart.
bool lockWithRetry(int fd, uint64_t offset, uint64_t length, Mode mode);
void unlock(int fd, uint64_t offset, uint64_t length);
// The exclusive-open lock. A shared-open lock in the way may be one that
// lingers after a close (File::linger): it is waited for, up to
// kLingerWait; an exclusive one refuses at once.
bool lockForExclusiveOpen(int fd);

}  // namespace xbase::lock
