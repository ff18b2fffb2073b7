#include "platform/secret/securestring.h"

#include <openssl/crypto.h>

#include <utility>

namespace plat::secret {

void wipe(std::string& s) noexcept {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    // The spare capacity may hold bytes of an earlier, longer value.
    if (s.capacity() > s.size()) {
        s.resize(s.capacity());
        OPENSSL_cleanse(s.data(), s.size());
    }
    s.clear();
}

SecureString::SecureString(SecureString&& o) noexcept : s_(o.s_) {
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
    plat::secret::wipe(s_);
}

}  // namespace plat::secret
