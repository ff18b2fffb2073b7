// One value of an INI file: ginird reads, giniwr writes, gini reads with a
// default written back. Files are Windows-form paths; a relative one is taken
// from the start folder (globals().gcrepexec).
#pragma once

#include <string>
#include <string_view>

namespace zd {

// The stored value, at most 143 characters; one blank (" ") when the file,
// the section or the key is absent or the value is empty.
std::string ginird(std::string_view section, std::string_view key, std::string_view file);

// Writes the value, creating key, section and file as needed. A failed write
// is silent, as callers expect.
void giniwr(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file);

// Reads the value; when it is empty or blank, first writes `var` as the value
// and reads again. `var` receives the result, which is also returned (an
// empty default thus leaves one blank in `var`).
std::string gini(std::string_view section, std::string_view key, std::string& var,
                 std::string_view file);

// The file argument as the INI layer gets it: anchored to gcrepexec when
// relative.
std::string iniPath(std::string_view file);

}  // namespace zd
