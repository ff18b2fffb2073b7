// A per-user stand-in for the Windows registry: keys with case-insensitive
// names under the four roots, REG_SZ, REG_EXPAND_SZ and REG_DWORD values.
//
// The store is one JSON file (UTF-8; names and texts are cp1252 inside the
// program and converted losslessly). Its place is $ZD_REGISTRY_FILE, or
// $HOME/.config/zelbor/registre.json. Every call reads the file, so two
// store objects see each other's writes; every change rewrites it through a
// temporary file and a rename. A damaged file is never overwritten: calls
// then return kRegistryCorrupt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::registry {

// Root handles, with the registry's numbers.
enum class Root : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

// "HKCU", "HKEY_CURRENT_USER" ... in any case.
std::optional<Root> rootFromName(std::string_view name);
// -2147483647 or 0x80000001 ... as callers pass them.
std::optional<Root> rootFromNumber(long long number);
const char* rootName(Root root);  // "HKEY_CURRENT_USER"

// Windows error codes the calls return.
inline constexpr long kSuccess = 0;
inline constexpr long kFileNotFound = 2;
inline constexpr long kAccessDenied = 5;
inline constexpr long kInvalidHandle = 6;
inline constexpr long kInvalidParameter = 87;
inline constexpr long kMoreData = 234;
inline constexpr long kRegistryCorrupt = 1015;

enum class Type { String = 1, ExpandString = 2, Dword = 4 };  // REG_SZ, REG_EXPAND_SZ, REG_DWORD

struct Value {
    Type type = Type::String;
    std::string text;          // String and ExpandString, cp1252
    std::uint32_t number = 0;  // Dword
};

std::string defaultStorePath();

// %VAR% replaced by the environment variable's value; unknown names and a
// lone '%' stay as written, as Windows does.
std::string expandEnvironment(std::string_view text);

class Store {
  public:
    // An empty path follows defaultStorePath() at each call.
    explicit Store(std::string hostPath = {});

    std::string path() const;

    bool keyExists(Root root, std::string_view key) const;
    // Creates the key and its missing parents; an existing key is left as is.
    long createKey(Root root, std::string_view key);
    long getValue(Root root, std::string_view key, std::string_view name, Value& out) const;
    // The key must exist (kFileNotFound otherwise).
    long setValue(Root root, std::string_view key, std::string_view name, const Value& value);
    long deleteValue(Root root, std::string_view key, std::string_view name);
    // Removes the key with everything below it.
    long deleteKey(Root root, std::string_view key);
    // Subkey names in case-insensitive order.
    long subkeys(Root root, std::string_view key, std::vector<std::string>& names) const;
    long valueNames(Root root, std::string_view key, std::vector<std::string>& names) const;

    // Makes a key and everything below it read-only for this object, as a
    // profile the user may not write: changes there return kAccessDenied.
    void denyWrites(Root root, std::string_view key);

  private:
    bool denied(Root root, std::string_view key) const;

    std::string path_;
    std::vector<std::pair<Root, std::string>> denied_;
};

// The process's store (follows the environment).
Store& store();

// The scripting shell's read of "HKEY_CURRENT_USER\Software\...\Name": the
// last component names the value; a final '\' reads the key's default
// value. Text values only (expanded); nullopt when absent.
std::optional<std::string> regRead(std::string_view fullName, const Store& st = store());

}  // namespace plat::registry
