// Zip archives through libzip. An archive being written goes to a temporary
// file beside it and replaces the target only when close() succeeds, so an
// existing archive is never left half rewritten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace plat::image {

// Numbered 1105 when an archive or an extracted file cannot be written,
// 1098 otherwise; file() is the archive or file concerned when known.
class ZipError : public plat::Error {
  public:
    enum class Code {
        OpenFailed,    // missing, unreadable or damaged archive
        AddFailed,     // a file to add is missing or was refused
        WriteFailed,   // the archive could not be written out
        ReadFailed,    // an entry could not be read (damaged data, bad CRC)
        UnsafeEntry,   // an entry name that would land outside the target folder
        EntryMissing,  // no entry of that name
    };
    ZipError(Code code, const std::string& message, int zipErrorCode = 0, std::string file = {},
             int osError = 0)
        : plat::Error(code == Code::WriteFailed ? kCannotWrite : kUnnumbered, message,
                      std::move(file), osError),
          code_(code),
          zipError_(zipErrorCode) {}
    Code code() const { return code_; }
    // libzip's ZIP_ER_* number, 0 when none applies.
    int zipError() const { return zipError_; }

  private:
    Code code_;
    int zipError_;
};

struct ZipEntry {
    std::string name;  // as stored, '/' separated
    uint64_t size = 0;
    uint64_t compressedSize = 0;
};

// One archive, move-only; the destructor discards unsaved changes.
class ZipArchive {
  public:
    // Opens an existing archive to read or add to; throws OpenFailed.
    static ZipArchive open(const std::string& path);
    // Starts a new archive (an existing file is replaced at close()).
    static ZipArchive create(const std::string& path);
    // Opens when the file exists, else starts a new archive.
    static ZipArchive openOrCreate(const std::string& path);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // Adds (or replaces) the file under nameInArchive, default its file
    // name. The file is read at close().
    void addFile(const std::string& path, const std::string& nameInArchive = {});
    std::vector<ZipEntry> entries() const;
    // The bytes of one entry; throws EntryMissing or ReadFailed.
    std::string read(const std::string& name) const;
    // Writes every entry under folder (created when missing); folders of the
    // archive are recreated. Entries whose name is absolute or climbs with
    // "..", and entries that are symbolic links, are refused before anything
    // is written. Every failure, the file system's too, is a ZipError.
    void extractAll(const std::string& folder) const;

    // Writes the archive out; throws WriteFailed (the previous file, if
    // any, is then untouched). As libzip does, an archive left without any
    // entry is not written, and a file of that name is removed.
    void close();
    // Drops the changes made since opening.
    void discard() noexcept;

  private:
    void extractInto(const std::string& folder) const;
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> h);
    std::unique_ptr<Handle> h_;
};

}  // namespace plat::image
