// Upper and lower case of cp1252 text by the code page's own rules
// (é<->É, œ<->Œ, š<->Š, ÿ<->Ÿ; ß and µ have no other case here).
#pragma once

#include <string>
#include <string_view>

namespace plat::text {

unsigned char upperByte(unsigned char c);
unsigned char lowerByte(unsigned char c);

std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Only A-Z become a-z, every other byte stays: for host file names (UTF-8
// on this side) and the words of a clause, where the code page's own
// letters must not move.
std::string lowerAscii(std::string_view s);

// Case-insensitive comparison of cp1252 names: <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace plat::text
