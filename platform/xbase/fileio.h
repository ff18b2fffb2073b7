// Thin I/O layer of the table engine. Every open, read, write, fsync and
// rename goes through one table of function pointers, so a test can make an
// operation fail (or pause) half-way through a rewrite and check that the
// table on disk is still whole.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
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
        : fd_(o.fd_),
          path_(std::move(o.path_)),
          access_(o.access_),
          id_(o.id_),
          st_(o.st_),
          lingered_(o.lingered_),
          epoch_(o.epoch_),
          since_(o.since_) {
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
    // the descriptor an earlier release() or linger() kept for this path and
    // access. A lingering one still holds its lock, so no one of ours can
    // have replaced the file: it is taken as it is (lingered() is true, st
    // is the status its last open found), unless kLingerSpan has passed
    // since the file was last looked at. Another is taken when one stat
    // shows the path still names that file. st receives the file's status.
    // Same errors as open.
    static File reopen(const std::string& hostPath, int flags, struct stat& st);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Taken by reopen() from a descriptor that kept its lock since a close.
    bool lingered() const { return lingered_; }
    // The same number for every open of a path that followed the one before
    // with its lock held through: what was checked in one is still so.
    uint64_t lockEpoch() const { return epoch_; }

    // Reads up to n bytes at off; returns the count read (short at end of file).
    size_t readAt(void* buf, size_t n, uint64_t off) const;
    void writeAt(const void* buf, size_t n, uint64_t off);
    void sync();
    void truncate(uint64_t len);
    uint64_t size() const;
    void close();  // may throw; the destructor never does
    // Drops every lock this descriptor holds and keeps it for a later
    // reopen() of the same path; closes it when it was not opened by
    // reopen(). Never throws.
    void release() noexcept;
    // For a file opened shared whose only lock is its shared-open one: kept
    // with that lock for kLingerTime, so that a table closed and opened
    // again at once (a treatment does it for every listing) costs no system
    // call; the lock is dropped when that time has passed without a reopen.
    // Otherwise as release(). Never throws.
    void linger() noexcept;

  private:
    void lookedAt(int access, const struct stat& st);

    int fd_ = -1;
    std::string path_;
    int access_ = -1;  // O_RDONLY / O_RDWR when opened by reopen(), else -1
    FileIdentity id_;
    struct stat st_ {};  // as reopen() found the file
    bool lingered_ = false;
    uint64_t epoch_ = 0;
    std::chrono::steady_clock::time_point since_;  // when the file was last looked at
};

// Kept descriptors: at most kKeptFilesMax, the least recently released
// closed first. One that still names a file this process renamed over or
// erased holds its disk space until then, so the engine's own renames and
// erasures drop the path's entries, and CLOSE ALL drops them all. A forked
// child never uses its parent's (they share the locks).
inline constexpr size_t kKeptFilesMax = 32;
// How long a lingering descriptor keeps its lock. An exclusive open that
// meets a shared-open lock waits up to kLingerWait for it to go, so that
// programs of ours never see a table in use that is closed.
inline constexpr std::chrono::milliseconds kLingerTime{2};
inline constexpr std::chrono::milliseconds kLingerWait{150};
// Reopens taken on trust follow each other for at most this long: then the
// next open looks at the file and its index again (what a program that
// does not take our locks did shows by then at the latest).
inline constexpr std::chrono::milliseconds kLingerSpan{100};
// Code that replaces or erases a table file by other means than the engine
// calls forgetKeptFiles first (path or the file under it).
void forgetKeptFiles(const std::string& hostPath);
void closeKeptFiles();
// The linger in force: kLingerTime, unless a test set another.
std::chrono::microseconds lingerTime();
void setLingerTime(std::chrono::microseconds t);
size_t keptFiles();
// Drops the locks of every lingering descriptor now (they stay kept);
// returns how many there were.
size_t endLingering();
size_t lingeringFiles();

// rename(2) through the seam; throws kCannotWrite.
void renameFile(const std::string& from, const std::string& to);
// unlink(2) through the seam; a missing file is not an error.
void removeFile(const std::string& path);
// fsync of the folder holding path, so a rename survives a crash.
void syncFolder(const std::string& path);
bool fileExists(const std::string& hostPath);

}  // namespace xbase
