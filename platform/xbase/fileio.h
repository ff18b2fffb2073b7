// Thin I/O layer of the table engine. Every open, read, write, fsync and
// rename goes through one table of function pointers, so a test can make an
// operation fail (or pause) half-way through a rewrite and check that the
// table on disk is still whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xbase {

namespace io {

struct Ops {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*pread)(int fd, void* buf, size_t n, off_t off);
    ssize_t (*pwrite)(int fd, const void* buf, size_t n, off_t off);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t len);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

// The operations in force; tests swap single entries and put them back.
Ops& ops();
const Ops& systemOps();

// Called at named points of a table rewrite ("written": new files complete
// and synced, before any rename; "renamed": table file renamed, memo not
// yet). Tests use it to stop a child process there.
void setRewriteHook(std::function<void(std::string_view stage)> hook);
void rewritePoint(std::string_view stage);

}  // namespace io

// Path mapping applied to every path the engine opens (identity by default),
// so the shell can install its Windows-path mapping.
void setPathMapper(std::function<std::string(std::string_view)> mapper);
std::string mapPath(std::string_view path);

// What a kept descriptor must still match when its path is opened again:
// the file the path names, under the permissions it was opened with.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    uint32_t mode = 0, uid = 0, gid = 0;
    static FileIdentity of(const struct stat& st);
    bool operator==(const FileIdentity&) const = default;
};

// Move-only owner of a file descriptor. Reads and writes are whole: a short
// transfer is retried, and failures throw xbase::Error with the OS error.
class File {
  public:
    File() = default;
    File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    File(File&& o) noexcept
        : fd_(o.fd_), path_(std::move(o.path_)), access_(o.access_), id_(o.id_) {
        o.fd_ = -1;
    }
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // flags as for open(2). Throws kFileNotFound when absent, kFileInUse when
    // access is denied, kCannotWrite otherwise.
    static File open(const std::string& hostPath, int flags, mode_t mode = 0644);
    // The same for an existing file (flags O_RDONLY or O_RDWR only), taking
    // the descriptor an earlier release() kept for this path and access
    // when one stat shows the path still names that file. st receives the
    // file's status. Same errors as open.
    static File reopen(const std::string& hostPath, int flags, struct stat& st);
    // The kept descriptor alone, after the same one stat: not open when
    // none is kept or the path now names another file. exists: the path
    // names a file; st its status then.
    static File takeKept(const std::string& hostPath, int flags, struct stat& st, bool& exists);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Reads up to n bytes at off; returns the count read (short at end of file).
    size_t readAt(void* buf, size_t n, uint64_t off) const;
    void writeAt(const void* buf, size_t n, uint64_t off);
    void sync();
    void truncate(uint64_t len);
    uint64_t size() const;
    void close();  // may throw; the destructor never does
    // Drops every lock this descriptor holds and keeps it for a later
    // reopen() of the same path; closes it when it was not opened by
    // reopen(). lockFree: the caller never locks this file, so there is
    // nothing to drop. Never throws.
    void release(bool lockFree = false) noexcept;

  private:
    static File adoptKept(int fd, std::string path, int access, const FileIdentity& id);

    int fd_ = -1;
    std::string path_;
    int access_ = -1;  // O_RDONLY / O_RDWR when opened by reopen(), else -1
    FileIdentity id_;
};

// Kept descriptors: at most kKeptFilesMax, the least recently released
// closed first, none with a lock. One that still names a file renamed over
// or erased holds its disk space until then, so the engine's own renames
// and erasures drop the path's entries, and CLOSE ALL drops them all. A
// forked child never uses its parent's.
inline constexpr size_t kKeptFilesMax = 32;
// Drops the entries of hostPath (or of the file under it).
void forgetKeptFiles(const std::string& hostPath);
void closeKeptFiles();
size_t keptFiles();

// rename(2) through the seam; throws kCannotWrite.
void renameFile(const std::string& from, const std::string& to);
// unlink(2) through the seam; a missing file is not an error.
void removeFile(const std::string& path);
// fsync of the folder holding path, so a rename survives a crash.
void syncFolder(const std::string& path);
bool fileExists(const std::string& hostPath);

}  // namespace xbase
