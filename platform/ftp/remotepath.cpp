#include "platform/ftp/remotepath.h"

#include <vector>

#include "platform/text/case.h"

namespace plat::ftp {

bool safeText(std::string_view s) {
    for (char c : s)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

std::string resolvePath(std::string_view base, std::string_view path) {
    std::vector<std::string_view> parts;
    auto walk = [&parts](std::string_view p) {
        size_t i = 0;
        while (i <= p.size()) {
            size_t j = p.find('/', i);
            if (j == std::string_view::npos) j = p.size();
            std::string_view seg = p.substr(i, j - i);
            if (seg == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!seg.empty() && seg != ".") {
                parts.push_back(seg);
            }
            i = j + 1;
        }
    };
    if (path.empty() || path.front() != '/') walk(base);
    walk(path);
    std::string out;
    for (auto seg : parts) {
        out += '/';
        out += seg;
    }
    return out.empty() ? "/" : out;
}

void splitPath(std::string_view absPath, std::string& folder, std::string& name) {
    size_t k = absPath.rfind('/');
    if (k == std::string_view::npos) {
        folder.assign(1, '/');
        name.assign(absPath);
        return;
    }
    if (k == 0)
        folder.assign(1, '/');
    else
        folder.assign(absPath.substr(0, k));
    name.assign(absPath.substr(k + 1));
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    // Letters A-Z match in either case; the wildcards are no letters.
    const std::string lowPattern = text::lowerAscii(pattern), lowName = text::lowerAscii(name);
    pattern = lowPattern;
    name = lowName;
    // Iterative match with one backtrack point: linear in practice.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace plat::ftp
