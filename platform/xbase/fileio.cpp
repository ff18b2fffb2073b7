#include "platform/xbase/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
        o.fd_ = -1;
    }
    return *this;
}

File::~File() {
    if (fd_ >= 0) io::ops().close(fd_);
}

File File::open(const std::string& hostPath, int flags, mode_t mode) {
    int fd = io::ops().open(hostPath.c_str(), flags, mode);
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
    if (io::ops().rename(from.c_str(), to.c_str()) != 0) {
        int e = errno;
        throw Error(kCannotWrite, "Cannot rename '" + from + "' to '" + to + "': " + osText(e), to,
                    e);
    }
}

void removeFile(const std::string& path) {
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
