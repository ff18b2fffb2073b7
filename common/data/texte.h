// Blanks around the cp1252 texts of fields and settings (ALLTRIM, RTRIM).
#pragma once

#include <string>
#include <string_view>

namespace zd {

// Copy without the blanks on both sides; only spaces count as blanks, as
// in the fields of the tables.
std::string alltrim(std::string_view s);
// Copy without the trailing blanks.
std::string rtrim(std::string_view s);

}  // namespace zd
