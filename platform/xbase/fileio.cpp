/*
 * Wraps the system's file calls in a swappable table and keeps a bounded list of closed files'
 * descriptors, so that opening the same path again can skip open(2). A File that came from
 * reopen() or takeKept() carries its access mode and identity; release() unlocks its descriptor
 * and hands it to the list, and a later reopen() or takeKept() takes it out once a stat matches
 * that identity. Held guards each use of the list. Renames and erasures drop the entries they
 * touch before they change the disk.
 */
#include "platform/xbase/fileio.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/xbase/error.h"

namespace xbase {

namespace io {

namespace {

int sysOpen(const char* p, int f, mode_t m) {
    // O_CLOEXEC keeps the descriptor from leaking into a program started by exec, whatever flags
    // the caller gave.
    return ::open(p, f | O_CLOEXEC, m);
}

// The entries go by position and must follow the field order of Ops. close and fsync have the same
// type, so swapping them would still compile.
const Ops kSystem = {sysOpen, ::close, ::pread, ::pwrite, ::fsync, ::ftruncate, ::rename, ::unlink};

std::function<void(std::string_view)>& hook() {
    static std::function<void(std::string_view)> h;
    return h;
}

}  // namespace

Ops& ops() {
    // A copy, so swapping an entry here leaves systemOps() with the originals.
    static Ops o = kSystem;
    return o;
}

const Ops& systemOps() {
    return kSystem;
}

void setRewriteHook(std::function<void(std::string_view)> h) {
    hook() = std::move(h);
}

void rewritePoint(std::string_view stage) {
    // Calling an empty std::function throws, hence the test.
    if (hook()) hook()(stage);
}

}  // namespace io

namespace {

std::function<std::string(std::string_view)>& mapper() {
    static std::function<std::string(std::string_view)> m;
    return m;
}

std::string osText(int e) {
    return std::strerror(e);
}

// Descriptors of closed files, most recently released last, with no lock
// left on them. The engine uses them from one thread; the mutex covers a
// fork. A forked child finds the flag set and closes its copies.
struct Kept {
    std::string path;
    // The O_ACCMODE part of the open flags. It is half of the key: a read-only descriptor must not
    // serve a read-write open.
    int access;
    int fd;
    FileIdentity id;
};

struct KeptSet {
    std::mutex* m = new std::mutex;
    std::vector<Kept> files;
    bool forked = false;
};

// OFD locks belong to the open file description, so they would outlive release() on a kept
// descriptor. Zeroing the struct also sets l_pid to 0, which these locks require.
bool unlockAll(int fd) noexcept {
    struct flock all {};
    all.l_type = F_UNLCK;
    all.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole lock space
    int r;
    while ((r = ::fcntl(fd, F_OFD_SETLK, &all)) != 0 && errno == EINTR) {
    }
    // False makes release() close the descriptor instead of keeping it.
    return r == 0;
}

void drop(const Kept& e) noexcept {
    io::ops().close(e.fd);
}

// Never destroyed: tables may close at exit.
KeptSet& keptSet() {
    static KeptSet* k = [] {
        auto* v = new KeptSet;
        // One more than the limit, because keep() adds the new entry before it evicts the oldest.
        // With that room push_back never reallocates.
        v->files.reserve(kKeptFilesMax + 1);
        ::pthread_atfork([] { keptSet().m->lock(); }, [] { keptSet().m->unlock(); },
                         [] {
                             KeptSet& c = keptSet();
                             // The prepare handler locked the mutex in the forking thread, so the
                             // child gets a list that no other thread was changing, and can unlock
                             // it here.
                             c.m->unlock();
                             c.forked = true;
                         });
        return v;
    }();
    return *k;
}

// The set, locked; a forked child first closes its inherited copies.
struct Held {
    // Must stay declared before l: members are initialised in this order, and l locks s.m.
    KeptSet& s;
    std::unique_lock<std::mutex> l;
    Held() : s(keptSet()), l(*s.m) {
        if (s.forked) {
            s.forked = false;
            // Parent and child share the open file descriptions after a fork, and with them any
            // OFD lock, so the child must not reuse these. Closing its copies leaves the parent's
            // open.
            for (const Kept& e : s.files) io::ops().close(e.fd);
            s.files.clear();
        }
    }
    std::vector<Kept>& files() { return s.files; }
};

// Takes over e.fd. The list holds at most one entry for a path and access, so an older one is
// closed and replaced.
void keep(Held& h, Kept e) {
    auto& k = h.files();
    for (size_t i = 0; i < k.size(); ++i)
        if (k[i].access == e.access && k[i].path == e.path) {
            drop(k[i]);
            k.erase(k.begin() + std::ptrdiff_t(i));
            break;
        }
    k.push_back(std::move(e));
    if (k.size() > kKeptFilesMax) {
        drop(k.front());
        k.erase(k.begin());
    }
}

}  // namespace

void setPathMapper(std::function<std::string(std::string_view)> m) {
    mapper() = std::move(m);
}

std::string mapPath(std::string_view path) {
    if (mapper()) return mapper()(path);
    return std::string(path);
}

File& File::operator=(File&& o) noexcept {
    // Without this test a self-move would close the descriptor and go on holding its number.
    if (this != &o) {
        if (fd_ >= 0) io::ops().close(fd_);
        fd_ = o.fd_;
        path_ = std::move(o.path_);
        access_ = o.access_;
        id_ = o.id_;
        o.fd_ = -1;
    }
    return *this;
}

File::~File() {
    if (fd_ >= 0) io::ops().close(fd_);
}

File File::open(const std::string& hostPath, int flags, mode_t mode) {
    int fd = io::ops().open(hostPath.c_str(), flags, mode);
    // One retry only, and only when there was something to give up; the second call sets errno
    // afresh for the tests below.
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && keptFiles() > 0) {
        closeKeptFiles();  // the kept descriptors give way first
        fd = io::ops().open(hostPath.c_str(), flags, mode);
    }
    if (fd < 0) {
        int e = errno;
        if (e == ENOENT)
            throw Error(kFileNotFound, "File '" + hostPath + "' does not exist.", hostPath, e);
        if (e == EACCES || e == EPERM || e == EROFS)
            throw Error(kFileInUse, "Access denied to '" + hostPath + "'.", hostPath, e);
        if (e == EEXIST)
            throw Error(kFileExists, "File '" + hostPath + "' already exists.", hostPath, e);
        throw Error(kCannotWrite, "Cannot open '" + hostPath + "': " + osText(e), hostPath, e);
    }
    // access_ stays -1 here, so release() will close this file rather than keep it.
    return File(fd, hostPath);
}

FileIdentity FileIdentity::of(const struct stat& st) {
    // An open descriptor holds its inode, so the number cannot pass to another file while the
    // entry is kept. Mode and owner are included so that a chmod or chown makes it stale as well.
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint32_t(st.st_mode), uint32_t(st.st_uid),
            uint32_t(st.st_gid)};
}

namespace {

// The kept entry for this path and access, taken out of the list.
std::optional<Kept> takeEntry(const std::string& hostPath, int access) {
    // The entry leaves the list, so the caller now owns its descriptor and must adopt or drop it.
    Held h;
    auto& k = h.files();
    for (size_t i = k.size(); i-- > 0;)
        if (k[i].path == hostPath && k[i].access == access) {
            Kept e = std::move(k[i]);
            k.erase(k.begin() + std::ptrdiff_t(i));
            return e;
        }
    return std::nullopt;
}

}  // namespace

File File::adoptKept(int fd, std::string path, int access, const FileIdentity& id) {
    File f(fd, std::move(path));
    f.access_ = access;
    f.id_ = id;
    return f;
}

File File::takeKept(const std::string& hostPath, int flags, struct stat& st, bool& exists) {
    const int access = flags & O_ACCMODE;
    std::optional<Kept> taken = takeEntry(hostPath, access);
    // Done even when nothing was kept, because the caller relies on exists and st in both cases.
    exists = ::stat(hostPath.c_str(), &st) == 0;
    if (!taken) return File();
    // Another program may have put a new file under the name (written
    // beside and renamed over), erased it or changed who may open it: the
    // kept one is then stale.
    if (!exists || FileIdentity::of(st) != taken->id) {
        drop(*taken);
        return File();
    }
    return adoptKept(taken->fd, std::move(taken->path), access, taken->id);
}

File File::reopen(const std::string& hostPath, int flags, struct stat& st) {
    const int access = flags & O_ACCMODE;
    if (std::optional<Kept> taken = takeEntry(hostPath, access)) {
        if (::stat(hostPath.c_str(), &st) == 0 && FileIdentity::of(st) == taken->id)
            return adoptKept(taken->fd, std::move(taken->path), access, taken->id);
        drop(*taken);  // stale, as above
    }
    File f = open(hostPath, flags);
    // Asks the descriptor, not the path, so the identity is that of the file really opened even if
    // the name has moved on since.
    if (::fstat(f.fd(), &st) != 0) {
        st = {};
        return f;  // not kept: its identity is unknown
    }
    f.access_ = access;
    f.id_ = FileIdentity::of(st);
    return f;
}

void File::release(bool lockFree) noexcept {
    if (fd_ < 0) return;
    int fd = fd_;
    // Cleared first, so the destructor cannot close a descriptor that the list now owns.
    fd_ = -1;
    if (!(lockFree || unlockAll(fd)) || access_ < 0) {
        io::ops().close(fd);
        return;
    }
    try {
        // Locking can throw; the handler below then closes the descriptor, and noexcept holds.
        Held h;
        keep(h, Kept{std::move(path_), access_, fd, id_});
    } catch (...) {
        io::ops().close(fd);
    }
}

void forgetKeptFiles(const std::string& hostPath) {
    // The file under the name too, whatever spelling opened it.
    struct stat st {};
    const bool named = ::stat(hostPath.c_str(), &st) == 0;
    Held h;
    auto& k = h.files();
    if (k.empty()) return;
    k.erase(std::remove_if(k.begin(), k.end(),
                           [&](const Kept& e) {
                               // The path test also catches an entry whose file has since been
                               // replaced; the inode test catches other spellings, such as "./a"
                               // for "a".
                               if (e.path != hostPath &&
                                   !(named && e.id.device == uint64_t(st.st_dev) &&
                                     e.id.inode == uint64_t(st.st_ino)))
                                   return false;
                               // remove_if applies the predicate exactly once to each element, so
                               // no descriptor is closed twice.
                               drop(e);
                               return true;
                           }),
            k.end());
}

void closeKeptFiles() {
    Held h;
    for (const Kept& e : h.files()) drop(e);
    h.files().clear();
}

size_t keptFiles() {
    Held h;
    return h.files().size();
}

size_t File::readAt(void* buf, size_t n, uint64_t off) const {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = io::ops().pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            throw Error(kCannotWrite, "Error reading file '" + path_ + "': " + osText(e), path_, e);
        }
        // End of file. With 40 bytes left and n = 100, the first pass reads 40, the second 0, and
        // 40 is returned.
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

void File::writeAt(const void* buf, size_t n, uint64_t off) {
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t r = io::ops().pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            throw Error(kCannotWrite, "Error writing file '" + path_ + "': " + osText(e), path_, e);
        }
        // Without this a write that makes no progress would loop for ever.
        if (r == 0) throw Error(kCannotWrite, "Error writing file '" + path_ + "'.", path_, ENOSPC);
        done += static_cast<size_t>(r);
    }
}

void File::sync() {
    if (io::ops().fsync(fd_) != 0) {
        int e = errno;
        throw Error(kCannotWrite, "Error writing file '" + path_ + "': " + osText(e), path_, e);
    }
}

void File::truncate(uint64_t len) {
    if (io::ops().ftruncate(fd_, static_cast<off_t>(len)) != 0) {
        int e = errno;
        throw Error(kCannotWrite, "Error writing file '" + path_ + "': " + osText(e), path_, e);
    }
}

uint64_t File::size() const {
    struct stat st {};
    // A failed fstat gives 0 and does not throw, so 0 does not prove the file empty.
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

void File::close() {
    if (fd_ < 0) return;
    int fd = fd_;
    // Cleared before the call, so that after a failed close the destructor does not close the
    // number again, when it may already belong to another file.
    fd_ = -1;
    if (io::ops().close(fd) != 0) {
        int e = errno;
        throw Error(kCannotWrite, "Error closing file '" + path_ + "': " + osText(e), path_, e);
    }
}

void renameFile(const std::string& from, const std::string& to) {
    // Both come before the rename, while each name still leads to its old file and entries under
    // other spellings can be found by inode.
    forgetKeptFiles(from);
    forgetKeptFiles(to);
    if (io::ops().rename(from.c_str(), to.c_str()) != 0) {
        int e = errno;
        throw Error(kCannotWrite, "Cannot rename '" + from + "' to '" + to + "': " + osText(e), to,
                    e);
    }
}

void removeFile(const std::string& path) {
    forgetKeptFiles(path);
    if (io::ops().unlink(path.c_str()) != 0 && errno != ENOENT) {
        int e = errno;
        throw Error(kCannotWrite, "Cannot erase '" + path + "': " + osText(e), path, e);
    }
}

void syncFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    // "/data/a" gives "/data", "/a" gives "/", and "a" gives ".".
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened or synced is not reported.
    if (fd < 0) return;
    io::ops().fsync(fd);
    ::close(fd);
}

bool fileExists(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace xbase
