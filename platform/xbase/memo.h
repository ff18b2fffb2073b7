// Memo files beside a table: .fpt (read and write, block size from its
// header) and dBase III .dbt (read only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xbase/fileio.h"

namespace xbase {

class MemoFile {
  public:
    enum class Kind { Fpt, Dbt };

    MemoFile() = default;
    // Throws kMemoFileMissing when the file is absent or its header is bad.
    static MemoFile open(const std::string& hostPath, Kind kind, bool writable);
    // The same over a descriptor already taken (File::reopen gave st). The
    // block size is read from the header once while the file keeps its
    // identity, size and time.
    static MemoFile adopt(File file, const struct stat& st, Kind kind, bool writable);
    // Only this descriptor writes the file from now on (its table is held
    // exclusively): its end is kept instead of asked for at each new memo.
    void hold() { held_ = true; }
    // A new empty .fpt (replaces nothing: the caller gives a fresh name).
    static MemoFile create(const std::string& hostPath, uint16_t blockSize);

    bool isOpen() const { return file_.isOpen(); }
    Kind kind() const { return kind_; }
    uint16_t blockSize() const { return blockSize_; }
    const std::string& path() const { return file_.path(); }

    // Text of the memo starting at block; 0 is the empty memo. A block or a
    // length past the end of the file throws kMemoFileMissing.
    std::string read(uint32_t block) const;
    // Stores text and returns its block: in place when it fits in the blocks
    // of oldBlock, else at the end of the file. Empty text gives 0. The
    // caller holds the table's allocation lock in shared mode.
    uint32_t write(uint32_t oldBlock, std::string_view text);

    void sync() { file_.sync(); }
    void close() { file_.close(); }
    // Keeps the descriptor for the next open of the same file (File::release;
    // a memo file is never locked).
    void release() noexcept { file_.release(true); }

  private:
    uint32_t nextFree() const;
    uint32_t blocksFor(size_t bytes) const;
    uint64_t size() const;

    File file_;
    Kind kind_ = Kind::Fpt;
    uint16_t blockSize_ = 64;
    bool writable_ = false;
    bool held_ = false;
    mutable uint64_t end_ = 0;  // held: the file's size once known, else 0
    bool checked_ = false;      // held: the header's free pointer was read once
};

}  // namespace xbase
