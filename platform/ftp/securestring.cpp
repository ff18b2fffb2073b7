#include "platform/ftp/securestring.h"

#include <cstring>

namespace plat::ftp {

SecureString::SecureString(SecureString&& o) noexcept {
    // Copy then wipe the source: moving could leave the bytes in a buffer
    // the source no longer owns (small-string storage).
    s_ = o.s_;
    o.wipe();
}

SecureString& SecureString::operator=(const SecureString& o) {
    if (this != &o) {
        wipe();
        s_ = o.s_;
    }
    return *this;
}

SecureString& SecureString::operator=(SecureString&& o) noexcept {
    if (this != &o) {
        wipe();
        s_ = o.s_;
        o.wipe();
    }
    return *this;
}

void SecureString::wipe() noexcept {
    // The whole capacity: an earlier, longer value may still sit past size().
    s_.resize(s_.capacity());
    explicit_bzero(s_.data(), s_.size());
    s_.clear();
}

}  // namespace plat::ftp
