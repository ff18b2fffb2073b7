// Private-profile (INI) files with the Windows semantics, on cp1252 bytes.
// Files are named by Windows-form paths, mapped through plat::winpath.
//
// Reading: section and key names match without regard to case (cp1252
// rules, so "Adhérent" finds "[ADHÉRENT]"); blanks around names and values
// are ignored; a value wrapped in a pair of the same quotes loses them; the
// first of duplicate sections or keys wins.
// Writing: an existing key's line is rewritten in place, a new key goes after
// the last non-blank line of its section, a new section at the end of the
// file; every other line keeps its bytes. New lines end with CR LF. The file
// is written to a temporary file then renamed over the old one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ini {

// GetPrivateProfileString: copies at most size-1 bytes of the value (or of
// the default, without its trailing blanks) and a NUL into buffer; returns
// the count copied. An absent file, section or key gives the default.
std::size_t getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, char* buffer, std::size_t size,
                                    std::string_view file);

// The same value as a string, as a buffer of `size` bytes would hold it.
std::string readString(std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::string_view file,
                       std::size_t size = 144);

// WritePrivateProfileString. No value removes the key. Creates the key, the
// section and the file as needed (not the folder). False when the file
// cannot be read or written, or when a name or the value holds a line
// break (or the key '=', the section ']'); the old file is then untouched.
bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, std::string_view file);

// Removes a section with its keys.
bool deleteSection(std::string_view section, std::string_view file);

std::vector<std::string> sectionNames(std::string_view file);
std::vector<std::string> keyNames(std::string_view section, std::string_view file);

// Test seam: the rename that puts a rewritten file in place (nullptr puts
// back the system's).
namespace seam {
using RenameFn = int (*)(const char* from, const char* to);
void setRename(RenameFn fn);
}  // namespace seam

}  // namespace plat::ini
