#include "platform/text/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace plat::text {

namespace {

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool replaceFile(const std::string& hostPath, std::string_view bytes, int mode, RenameFn rename) {
    const std::filesystem::path target(hostPath);
    std::string tmpl =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; it takes the mode asked for.
    mode_t bits = 0;
    struct stat st {};
    if (mode != kKeepMode)
        bits = static_cast<mode_t>(mode);
    else if (::stat(hostPath.c_str(), &st) == 0)
        bits = st.st_mode & 07777;
    else
        bits = newFileMode();
    ::fchmod(fd, bits);
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(w);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && (rename ? rename : ::rename)(tmpl.c_str(), hostPath.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

}  // namespace plat::text
