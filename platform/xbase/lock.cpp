#include "platform/xbase/lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/settings.h"

namespace xbase::lock {

namespace {

struct flock range(short type, uint64_t offset, uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for OFD locks
    return fl;
}

}  // namespace

bool tryLock(int fd, uint64_t offset, uint64_t length, Mode mode) {
    struct flock fl = range(mode == Mode::Write ? F_WRLCK : F_RDLCK, offset, length);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        int e = errno;
        throw Error(kCannotWrite, std::string("Lock failed: ") + std::strerror(e), {}, e);
    }
}

bool lockWithRetry(int fd, uint64_t offset, uint64_t length, Mode mode) {
    if (tryLock(fd, offset, length, mode)) return true;
    for (int i = 0; i < settings().reprocess; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (tryLock(fd, offset, length, mode)) return true;
    }
    return false;
}

void unlock(int fd, uint64_t offset, uint64_t length) {
    struct flock fl = range(F_UNLCK, offset, length);
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

bool lockForExclusiveOpen(int fd) {
    return tryLock(fd, kShareByte, 1, Mode::Write);
}

bool lockFile(int fd, const Places& at) {
    if (!lockWithRetry(fd, at.fileStart(), at.fileLength(), Mode::Write)) return false;
    if (at.headerInFileRange()) return true;
    if (lockWithRetry(fd, at.header(), 1, Mode::Write)) return true;
    unlock(fd, at.fileStart(), at.fileLength());
    return false;
}

void unlockFile(int fd, const Places& at) {
    unlock(fd, at.fileStart(), at.fileLength());
    if (!at.headerInFileRange()) unlock(fd, at.header(), 1);
}

Range Range::take(int fd, uint64_t offset, uint64_t length, Mode mode) {
    Range r;
    if (!lockWithRetry(fd, offset, length, mode)) return r;
    r.fd_ = fd;
    r.offset_ = offset;
    r.length_ = length;
    return r;
}

Range& Range::operator=(Range&& o) noexcept {
    if (this != &o) {
        release();
        fd_ = o.fd_;
        offset_ = o.offset_;
        length_ = o.length_;
        o.fd_ = -1;
    }
    return *this;
}

void Range::release() noexcept {
    if (fd_ < 0) return;
    unlock(fd_, offset_, length_);
    fd_ = -1;
}

}  // namespace xbase::lock
