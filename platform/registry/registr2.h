// The registry-access class of the product line: one current open key per
// object, calls returning 0 or an error code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/store.h"

namespace plat::registry {

class registr2 {
  public:
    // Roots as the callers pass them.
    static constexpr long long HKEY_CLASSES_ROOT = -2147483648LL;
    static constexpr long long HKEY_CURRENT_USER = -2147483647LL;
    static constexpr long long HKEY_LOCAL_MACHINE = -2147483646LL;
    static constexpr long long HKEY_USERS = -2147483645LL;

    // The class's own codes, beside the Windows ones of store.h.
    static constexpr long kNoKeyOpen = -105;
    static constexpr long kNotText = -103;
    static constexpr long kValueNotText = -106;

    // Longest text value read, as the class's 256-byte buffer allows.
    static constexpr std::size_t kMaxValue = 255;

    explicit registr2(Store& st = store()) : store_(st) {}

    bool IsKey(std::string_view key, long long root) const;
    // 0 when opened (created first when missing and `create`), else the
    // Windows code; the key becomes the current key. An empty key opens the
    // root itself.
    long OpenKey(std::string_view key, long long root, bool create = false);
    // Reads a text value of the current key, %VAR% expanded for expand
    // strings. A value longer than kMaxValue gives kMoreData. On any
    // failure `value` keeps what it held.
    long GetKeyValue(std::string_view name, std::string& value) const;
    // Opens the key, reads as GetKeyValue and closes it again.
    long GetRegKey(std::string_view name, std::string& value, std::string_view key, long long root);
    // Writes into the current key: type "C" a text value. An empty name or
    // value gives kNotText.
    long SetKeyValue(std::string_view name, std::string_view value, std::string_view type = "C");
    // A 32-bit number (REG_DWORD).
    long SetKeyValueDword(std::string_view name, std::uint32_t value);
    // Subkey names of the current key.
    long EnumKeys(std::vector<std::string>& names) const;
    long CloseKey();

    bool isOpen() const { return open_.has_value(); }

  private:
    struct OpenKeyRef {
        Root root;
        std::string key;
    };
    Store& store_;
    std::optional<OpenKeyRef> open_;
};

// The document classes' registry object: the same calls.
class registryGED : public registr2 {
  public:
    using registr2::registr2;
};

}  // namespace plat::registry
