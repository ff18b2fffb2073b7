// A string whose bytes are wiped when it is destroyed, cleared or
// reassigned: the only holder of a clear password in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::secret {

class SecureString {
  public:
    SecureString() = default;
    explicit SecureString(std::string_view s) : s_(s) {}
    SecureString(const SecureString& o) : s_(o.s_) {}
    SecureString(SecureString&& o) noexcept;
    SecureString& operator=(const SecureString& o);
    SecureString& operator=(SecureString&& o) noexcept;
    ~SecureString() { wipe(); }

    const char* c_str() const { return s_.c_str(); }
    std::string_view view() const { return s_; }
    size_t size() const { return s_.size(); }
    bool empty() const { return s_.empty(); }
    void clear() { wipe(); }

  private:
    void wipe() noexcept;
    std::string s_;
};

// Overwrites the bytes of a plain string, then empties it.
void wipe(std::string& s) noexcept;

}  // namespace plat::secret
