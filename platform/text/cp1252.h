// The Windows code page 1252 and UTF-8. Text read from tables and settings
// stays cp1252 bytes; these helpers convert at the edges only.
#pragma once

#include <string>
#include <string_view>

namespace plat::text {

// Every byte 0..255 maps to one code point and back. The five bytes the code
// page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to U+0081 ... as
// Windows' best-fit table does, so a round trip never loses a byte.
std::string toUtf8(std::string_view cp1252);

// Code points outside the code page, and malformed UTF-8, become '?'.
std::string fromUtf8(std::string_view utf8);

// Code point of one cp1252 byte.
char32_t codePoint(unsigned char byte);

// A French literal written UTF-8 in source, as cp1252 bytes. Converted once
// per distinct text and kept, so calling it in a loop costs a lookup.
const std::string& cp(std::string_view utf8);

}  // namespace plat::text
