// Names of fields, aliases and tags: only the ASCII letters have a case
// (other bytes of the code page are kept as they are, as the run-time does).
#pragma once

#include <string>
#include <string_view>

namespace xbase {

inline char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

inline std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

// The same name whatever the case of its letters (no copy).
inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace xbase
