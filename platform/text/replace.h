// Text files replaced whole: the bytes go to a temporary file beside the
// target, are flushed, and the temporary is renamed over the target, so a
// reader sees the old file or the new one, never a part.
#pragma once

#include <string>
#include <string_view>

namespace plat::text {

// The rename that puts the new file in place (tests make it fail).
using RenameFn = int (*)(const char* from, const char* to);

inline constexpr int kKeepMode = -1;

// Replaces (or creates) the host file. mode: the new file's permission
// bits, or kKeepMode for those of the file it replaces (a new file's, as
// the umask gives them, when there is none). False, with no temporary left
// behind and the old file untouched, when any step fails.
bool replaceFile(const std::string& hostPath, std::string_view bytes, int mode = kKeepMode,
                 RenameFn rename = nullptr);

}  // namespace plat::text
