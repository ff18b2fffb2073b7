#include "platform/xbase/stale.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <vector>

#include "platform/xbase/names.h"

namespace xbase {

namespace {

// The steps whose temporaries carry the writer's process number: a new
// table or memo ("new"), a rewrite of table or memo ("rw"), an index
// written anew ("zx").
constexpr std::array<std::string_view, 3> kSteps = {"new", "rw", "zx"};
constexpr std::array<std::string_view, 3> kCompanions = {".fpt", ".dbt", ".cdx"};

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "<step><digits>.tmp"
bool isStepSuffix(std::string_view rest) {
    constexpr std::string_view kTmp = ".tmp";
    if (rest.size() <= kTmp.size() || rest.substr(rest.size() - kTmp.size()) != kTmp) return false;
    rest.remove_suffix(kTmp.size());
    for (std::string_view step : kSteps)
        if (rest.substr(0, step.size()) == step && allDigits(rest.substr(step.size())))
            return true;
    return false;
}

}  // namespace

int removeStaleTemporaries(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);

    std::vector<std::string> owners = {file};
    for (std::string_view ext : kCompanions) owners.push_back(stem + std::string(ext));

    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        for (const std::string& owner : owners) {
            if (name.size() <= owner.size() + 1 || name[owner.size()] != '.') continue;
            if (!sameName(name.substr(0, owner.size()), owner)) continue;
            if (isStepSuffix(name.substr(owner.size() + 1))) {
                stale.emplace_back(name);
                break;
            }
        }
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string p = folder + name;
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(p.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace xbase
