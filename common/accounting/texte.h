// Trims of raw cp1252 texts as the accounting classes compare them.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace zd::compta {

inline std::string rtrim(std::string_view s) {
    return std::string(xbase::trimRight(s));
}

inline std::string alltrim(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(xbase::trimRight(s.substr(b)));
}

// Text equality of the run-time: trailing blanks do not count.
inline bool egal(std::string_view a, std::string_view b) {
    return xbase::trimRight(a) == xbase::trimRight(b);
}

}  // namespace zd::compta
