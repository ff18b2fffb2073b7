// Remote path helpers. Remote paths use '/'; the session works on absolute
// paths so that the server's own idea of the current folder never matters.
#pragma once

#include <string>
#include <string_view>

namespace plat::ftp {

// True when the text holds none of CR, LF and NUL, which would end an FTP
// command early and let the rest pass as a command of its own.
bool safeText(std::string_view s);

// Absolute form of path seen from the absolute folder base: "." and ".."
// resolved lexically (never above "/"), repeated '/' collapsed, no final '/'
// except for the root itself.
std::string resolvePath(std::string_view base, std::string_view path);

// Splits "/a/b/c.txt" into "/a/b" and "c.txt"; "/c.txt" gives "/" and "c.txt".
void splitPath(std::string_view absPath, std::string& folder, std::string& name);

// Windows wildcard match, case-insensitive on ASCII letters: '*' any run,
// '?' one character; "*.*" matches every name, dotted or not.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace plat::ftp
