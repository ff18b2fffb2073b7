#include "platform/winpath/winpath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/text/case.h"
#include "platform/text/cp1252.h"

namespace fs = std::filesystem;

namespace plat::winpath {

namespace {

bool isSep(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> splitParts(std::string_view s) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSep(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !isSep(s[j])) ++j;
        if (j > i) parts.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return parts;
}

// A path cut into its root and its components.
struct Split {
    std::string root;     // "C:" or "\\server\share"; empty when relative
    bool rooted = false;  // starts at the root ("\x" or "C:\x")
    std::vector<std::string> parts;
    bool trailing = false;
};

Split splitPath(std::string_view p) {
    Split s;
    s.trailing = !p.empty() && isSep(p.back());
    if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) {
        auto parts = splitParts(p.substr(2));
        if (parts.size() >= 2) {
            s.root = "\\\\" + parts[0] + "\\" + parts[1];
            s.parts.assign(parts.begin() + 2, parts.end());
        } else if (!parts.empty()) {
            s.root = "\\\\" + parts[0];
        }
        s.rooted = true;
        return s;
    }
    if (p.size() >= 2 && p[1] == ':' && isDriveLetter(p[0])) {
        s.root =
            std::string(1, static_cast<char>(text::upperByte(static_cast<unsigned char>(p[0])))) +
            ":";
        p.remove_prefix(2);
        s.rooted = !p.empty() && isSep(p[0]);
        s.parts = splitParts(p);
        if (p.empty()) s.rooted = true;  // "C:" alone is the drive's root
        return s;
    }
    s.rooted = !p.empty() && isSep(p[0]);
    s.parts = splitParts(p);
    return s;
}

std::string hostNormal(const std::string& host) {
    std::string h = fs::path(host).lexically_normal().string();
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    return h;
}

std::int64_t nanos(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

// Host folders' entries, by upper-case cp1252 name, kept while the folder's
// stat is unchanged. An entry created, renamed or deleted changes the
// folder's mtime; a listing read within two seconds of that mtime is not
// trusted again, since a second change in the same timestamp tick (or on a
// file system with coarse times) would leave the mtime as it was.
class FolderCache {
  public:
    // The on-disk name in host folder `dir` matching cp1252 `cpName` without
    // regard to case: the exact spelling first, then the lowest name, so the
    // choice is stable. Nothing when no entry matches or `dir` is no folder.
    std::optional<std::string> find(const std::string& dir, const std::string& cpName);
    std::uint64_t readings() const {
        std::lock_guard lock(mutex_);
        return readings_;
    }

  private:
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        std::int64_t mtime = 0;
        std::int64_t ctime = 0;
        off_t size = 0;
        nlink_t nlink = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Listing {
        Stamp stamp;
        bool settled = false;  // read long enough after the folder's mtime
        std::size_t entries = 0;
        std::unordered_map<std::string, std::vector<std::string>> byKey;  // names sorted
    };
    using Lru = std::list<std::pair<std::string, Listing>>;

    static constexpr std::size_t kMaxFolders = 256;
    static constexpr std::size_t kMaxEntries = 200'000;
    static constexpr std::int64_t kSettleNanos = 2'000'000'000;

    static std::optional<std::string> pick(const Listing& l, const std::string& cpName);
    void drop(const std::string& dir);

    mutable std::mutex mutex_;
    Lru lru_;  // most recently used first
    std::unordered_map<std::string, Lru::iterator> index_;
    std::size_t entries_ = 0;
    std::uint64_t readings_ = 0;
};

std::optional<std::string> FolderCache::pick(const Listing& l, const std::string& cpName) {
    const auto it = l.byKey.find(text::upper(cpName));
    if (it == l.byKey.end()) return std::nullopt;
    const std::string exact = text::toUtf8(cpName);
    const auto& names = it->second;
    if (std::binary_search(names.begin(), names.end(), exact)) return exact;
    return names.front();
}

void FolderCache::drop(const std::string& dir) {
    const auto it = index_.find(dir);
    if (it == index_.end()) return;
    entries_ -= it->second->second.entries;
    lru_.erase(it->second);
    index_.erase(it);
}

std::optional<std::string> FolderCache::find(const std::string& dir, const std::string& cpName) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::lock_guard lock(mutex_);
        drop(dir);
        return std::nullopt;
    }
    Stamp stamp{st.st_dev,         st.st_ino,  nanos(st.st_mtim),
                nanos(st.st_ctim), st.st_size, st.st_nlink};
    {
        std::lock_guard lock(mutex_);
        const auto it = index_.find(dir);
        if (it != index_.end() && it->second->second.settled && it->second->second.stamp == stamp) {
            lru_.splice(lru_.begin(), lru_, it->second);
            return pick(it->second->second, cpName);
        }
    }

    // Read outside the lock; the stamp taken before the read makes any change
    // during it show at the next lookup.
    Listing l;
    l.stamp = stamp;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    l.settled = nanos(now) - stamp.mtime >= kSettleNanos;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        std::lock_guard lock(mutex_);
        drop(dir);
        return std::nullopt;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        l.byKey[text::upper(text::fromUtf8(std::string(name)))].emplace_back(name);
        ++l.entries;
    }
    ::closedir(d);
    for (auto& [key, names] : l.byKey) std::sort(names.begin(), names.end());
    std::optional<std::string> found = pick(l, cpName);

    std::lock_guard lock(mutex_);
    ++readings_;
    drop(dir);
    entries_ += l.entries;
    lru_.emplace_front(dir, std::move(l));
    index_[dir] = lru_.begin();
    while (lru_.size() > 1 && (lru_.size() > kMaxFolders || entries_ > kMaxEntries)) {
        entries_ -= lru_.back().second.entries;
        index_.erase(lru_.back().first);
        lru_.pop_back();
    }
    return found;
}

Mapper::Mapper() : cache_(std::make_shared<FolderCache>()) {
    addRoot("Z:", "/");
}

const Mapper::Root* Mapper::findRoot(std::string_view windowsRoot) const {
    for (const auto& r : roots_)
        if (text::equalsNoCase(r.windows, windowsRoot)) return &r;
    return nullptr;
}

void Mapper::addRoot(std::string_view windowsRoot, const std::string& hostFolder) {
    Split s = splitPath(windowsRoot);
    if (s.root.empty() || !s.parts.empty() ||
        (s.root[0] == '\\' && s.root.find('\\', 2) == std::string::npos))
        throw PathError(PathError::Code::BadMapLine,
                        text::cp("Racine de lecteur invalide : ") + std::string(windowsRoot));
    std::string host = hostNormal(fs::absolute(hostFolder).string());
    for (auto& r : roots_)
        if (text::equalsNoCase(r.windows, s.root)) {
            r.host = std::move(host);
            return;
        }
    roots_.push_back({s.root, std::move(host)});
}

void Mapper::loadMapFile(const std::string& hostFile) {
    std::ifstream in(hostFile, std::ios::binary);
    if (!in) return;
    const fs::path base = fs::absolute(hostFile).parent_path();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trimmed(line);
        if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            throw PathError(PathError::Code::BadMapLine,
                            text::cp("Ligne ") + std::to_string(number) + text::cp(" de ") +
                                kMapFileName + text::cp(" sans signe = : ") + text::fromUtf8(t),
                            hostFile);
        const std::string win = text::fromUtf8(trimmed(t.substr(0, eq)));
        fs::path host(trimmed(t.substr(eq + 1)));
        if (host.empty())
            throw PathError(PathError::Code::BadMapLine,
                            text::cp("Ligne ") + std::to_string(number) + text::cp(" de ") +
                                kMapFileName + text::cp(" sans dossier : ") + text::fromUtf8(t),
                            hostFile);
        if (host.is_relative()) host = base / host;
        addRoot(win, host.string());
    }
}

void Mapper::startIn(const std::string& hostFolder) {
    const std::string abs = hostNormal(fs::absolute(hostFolder).string());
    loadMapFile((fs::path(abs) / kMapFileName).string());
    start_ = addBs(fromHost(abs).value_or("Z:\\"));
}

void Mapper::setStartFolder(std::string_view windowsFolder) {
    start_.clear();  // a relative start folder would anchor on itself
    start_ = addBs(normalize(windowsFolder));
}

std::string Mapper::normalize(std::string_view path) const {
    if (trimmed(path).empty()) throw PathError(PathError::Code::Empty, text::cp("Chemin vide"));
    Split s = splitPath(path);
    std::vector<std::string> parts;
    if (s.root.empty() || !s.rooted) {
        // Relative: from the start folder, or from the root of the drive
        // named when the start folder is on another one.
        Split base =
            splitPath(start_.empty() ? std::string_view("Z:\\") : std::string_view(start_));
        if (!s.rooted && (s.root.empty() || text::equalsNoCase(s.root, base.root)))
            parts = base.parts;
        if (s.root.empty()) s.root = base.root;
    }
    for (auto& part : s.parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (parts.empty())
                throw PathError(
                    PathError::Code::AboveRoot,
                    text::cp("Le chemin remonte au-dessus de la racine : ") + std::string(path));
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out = s.root;
    out += '\\';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    if (s.trailing && !parts.empty()) out += '\\';
    return out;
}

std::string Mapper::toHost(std::string_view path) const {
    const std::string norm = normalize(path);
    Split s = splitPath(norm);
    const Root* root = findRoot(s.root);
    if (!root)
        throw PathError(
            PathError::Code::UnknownRoot,
            text::cp("Lecteur ou partage non défini dans ") + kMapFileName + " : " + s.root);
    std::string host = root->host;
    std::string spelled = host;
    for (const auto& part : s.parts) {
        if (spelled.back() != '/') spelled += '/';
        spelled += text::toUtf8(part);
    }
    // Usually the path is spelled as on disk: one stat, and each component
    // is then the exact spelling, which wins anyway.
    struct stat st {};
    if (!s.parts.empty() && ::stat(spelled.c_str(), &st) == 0) {
        host = std::move(spelled);
    } else {
        bool exists = true;
        for (const auto& part : s.parts) {
            std::optional<std::string> name;
            if (exists) name = cache_->find(host, part);
            exists = name.has_value();
            if (host.back() != '/') host += '/';
            host += exists ? *name : text::toUtf8(part);
        }
    }
    if ((s.trailing || s.parts.empty()) && host.back() != '/') host += '/';
    return host;
}

std::optional<std::string> Mapper::tryToHost(std::string_view path) const noexcept {
    try {
        return toHost(path);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> Mapper::fromHost(std::string_view hostPath) const {
    if (hostPath.empty()) return std::nullopt;
    const bool trailing = hostPath.back() == '/';
    const std::string abs = hostNormal(fs::absolute(std::string(hostPath)).string());
    const Root* best = nullptr;
    for (const auto& r : roots_) {
        const bool under = r.host == "/"
                               ? true
                               : abs == r.host || (abs.size() > r.host.size() &&
                                                   abs.compare(0, r.host.size(), r.host) == 0 &&
                                                   abs[r.host.size()] == '/');
        if (under && (!best || r.host.size() > best->host.size())) best = &r;
    }
    if (!best) return std::nullopt;
    std::string rest = abs.substr(best->host == "/" ? 1 : best->host.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::string out = best->windows + "\\" + text::fromUtf8(rest);
    if (trailing && !rest.empty()) out += '\\';
    return out;
}

std::uint64_t Mapper::folderReadings() const {
    return cache_->readings();
}

Mapper& mapper() {
    static Mapper m;
    return m;
}

std::string toHost(std::string_view path) {
    return mapper().toHost(path);
}
std::optional<std::string> fromHost(std::string_view hostPath) {
    return mapper().fromHost(hostPath);
}

bool fileExists(std::string_view path) {
    auto host = mapper().tryToHost(path);
    std::error_code ec;
    return host && fs::is_regular_file(*host, ec);
}

bool folderExists(std::string_view path) {
    auto host = mapper().tryToHost(path);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

bool makeFolder(std::string_view path) {
    auto host = mapper().tryToHost(path);
    if (!host) return false;
    std::error_code ec;
    fs::create_directories(*host, ec);
    return fs::is_directory(*host, ec);
}

std::string justFName(std::string_view path) {
    const auto pos = path.find_last_of("\\/:");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string justExt(std::string_view path) {
    const std::string name = justFName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string justStem(std::string_view path) {
    const std::string name = justFName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string justPath(std::string_view path) {
    const auto pos = path.find_last_of("\\/");
    if (pos == std::string_view::npos) {
        const auto colon = path.find(':');
        return colon == std::string_view::npos ? std::string()
                                               : std::string(path.substr(0, colon + 1));
    }
    // Keep the backslash of a drive root: "C:\x" -> "C:\".
    if (pos == 2 && path[1] == ':') return std::string(path.substr(0, 3));
    if (pos == 0) return std::string(path.substr(0, 1));
    return std::string(path.substr(0, pos));
}

std::string addBs(std::string_view path) {
    std::string out(path);
    if (!out.empty() && !isSep(out.back())) out += '\\';
    return out;
}

std::string join(std::string_view folder, std::string_view name) {
    while (!name.empty() && isSep(name.front())) name.remove_prefix(1);
    if (folder.empty()) return std::string(name);
    return addBs(folder) + std::string(name);
}

std::string parentFolder(std::string_view path) {
    while (path.size() > 1 && isSep(path.back()) && !(path.size() == 3 && path[1] == ':'))
        path.remove_suffix(1);
    return addBs(justPath(path));
}

bool isAbsolute(std::string_view path) {
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) return true;
    return path.size() >= 3 && path[1] == ':' && isDriveLetter(path[0]) && isSep(path[2]);
}

}  // namespace plat::winpath
