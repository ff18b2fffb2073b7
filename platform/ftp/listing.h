// Parsers of the two listing formats a server may give: MLSD facts (RFC
// 3659) and the Unix "ls -l" lines that LIST returns on most servers.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ftp/session.h"

namespace plat::ftp {

// "." and ".." (cdir/pdir) are left out; lines that do not parse are skipped.
std::vector<Entry> parseMlsd(std::string_view body);
// Times without a year ("Jan 01 12:00") are taken in currentYear.
std::vector<Entry> parseList(std::string_view body, int currentYear = 0);

}  // namespace plat::ftp
