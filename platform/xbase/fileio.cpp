#include "platform/xbase/fileio.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/xbase/error.h"

namespace xbase {

namespace io {

namespace {

int sysOpen(const char* p, int f, mode_t m) {
    return ::open(p, f | O_CLOEXEC, m);
}

const Ops kSystem = {sysOpen, ::close, ::pread, ::pwrite, ::fsync, ::ftruncate, ::rename, ::unlink};

std::function<void(std::string_view)>& hook() {
    static std::function<void(std::string_view)> h;
    return h;
}

}  // namespace

Ops& ops() {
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

// Descriptors of closed files, most recently released last. The engine is
// used from one thread; a forked child finds the flag set and closes its
// copies (closing them there takes nothing from the parent).
struct Kept {
    std::string path;
    int access;
    int fd;
    FileIdentity id;
};

bool gForked = false;

std::vector<Kept>& kept() {
    static auto* k = [] {
        ::pthread_atfork(nullptr, nullptr, [] { gForked = true; });
        auto* v = new std::vector<Kept>;  // never destroyed: tables may close at exit
        v->reserve(kKeptFilesMax + 1);
        return v;
    }();
    if (gForked) {
        gForked = false;
        for (const Kept& e : *k) io::ops().close(e.fd);
        k->clear();
    }
    return *k;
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
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !kept().empty()) {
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
    return File(fd, hostPath);
}

FileIdentity FileIdentity::of(const struct stat& st) {
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint32_t(st.st_mode), uint32_t(st.st_uid),
            uint32_t(st.st_gid)};
}

File File::reopen(const std::string& hostPath, int flags, struct stat& st) {
    const int access = flags & O_ACCMODE;
    auto& k = kept();
    for (size_t i = k.size(); i-- > 0;) {
        if (k[i].access != access || k[i].path != hostPath) continue;
        Kept e = std::move(k[i]);
        k.erase(k.begin() + std::ptrdiff_t(i));
        // Another program may have put a new file under the name (written
        // beside and renamed over), erased it or changed who may open it:
        // the kept one is then stale.
        if (::stat(hostPath.c_str(), &st) == 0 && FileIdentity::of(st) == e.id) {
            File f(e.fd, hostPath);
            f.access_ = access;
            f.id_ = e.id;
            return f;
        }
        io::ops().close(e.fd);
        break;
    }
    File f = open(hostPath, flags);
    if (::fstat(f.fd(), &st) != 0) {
        st = {};
        return f;  // not kept: its identity is unknown
    }
    f.access_ = access;
    f.id_ = FileIdentity::of(st);
    return f;
}

void File::release() noexcept {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    struct flock all {};
    all.l_type = F_UNLCK;
    all.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole lock space
    int r;
    while ((r = ::fcntl(fd, F_OFD_SETLK, &all)) != 0 && errno == EINTR) {
    }
    if (access_ < 0 || r != 0) {
        io::ops().close(fd);
        return;
    }
    try {
        auto& k = kept();
        for (size_t i = 0; i < k.size(); ++i)
            if (k[i].access == access_ && k[i].path == path_) {
                io::ops().close(k[i].fd);
                k.erase(k.begin() + std::ptrdiff_t(i));
                break;
            }
        k.push_back(Kept{std::move(path_), access_, fd, id_});
        if (k.size() > kKeptFilesMax) {
            io::ops().close(k.front().fd);
            k.erase(k.begin());
        }
    } catch (...) {
        io::ops().close(fd);
    }
}

void forgetKeptFiles(const std::string& hostPath) {
    auto& k = kept();
    if (k.empty()) return;
    k.erase(std::remove_if(k.begin(), k.end(),
                           [&](const Kept& e) {
                               if (e.path != hostPath) return false;
                               io::ops().close(e.fd);
                               return true;
                           }),
            k.end());
}

void closeKeptFiles() {
    auto& k = kept();
    for (const Kept& e : k) io::ops().close(e.fd);
    k.clear();
}

size_t keptFiles() {
    return kept().size();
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
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

void File::close() {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (io::ops().close(fd) != 0) {
        int e = errno;
        throw Error(kCannotWrite, "Error closing file '" + path_ + "': " + osText(e), path_, e);
    }
}

void renameFile(const std::string& from, const std::string& to) {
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
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    io::ops().fsync(fd);
    ::close(fd);
}

bool fileExists(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace xbase
