#include "platform/registry/store.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/text/replace.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace plat::registry {

namespace {

constexpr struct {
    Root root;
    const char* longName;
    const char* shortName;
} kRoots[] = {
    {Root::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Root::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Root::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {Root::Users, "HKEY_USERS", "HKU"},
};

struct Node {
    std::string name;
    std::vector<std::pair<std::string, Value>> values;
    std::vector<Node> keys;

    Node* child(std::string_view n) {
        for (auto& k : keys)
            if (text::equalsNoCase(k.name, n)) return &k;
        return nullptr;
    }
    Value* value(std::string_view n) {
        for (auto& [vn, v] : values)
            if (text::equalsNoCase(vn, n)) return &v;
        return nullptr;
    }
};

std::vector<std::string> splitKey(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < key.size()) {
        std::size_t j = key.find('\\', i);
        if (j == std::string_view::npos) j = key.size();
        if (j > i) parts.emplace_back(key.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

const char* typeName(Type t) {
    switch (t) {
        case Type::ExpandString:
            return "REG_EXPAND_SZ";
        case Type::Dword:
            return "REG_DWORD";
        default:
            return "REG_SZ";
    }
}

json toJson(const Node& n) {
    json j = json::object();
    j["name"] = text::toUtf8(n.name);
    json values = json::array();
    for (const auto& [name, v] : n.values) {
        json jv = {{"name", text::toUtf8(name)}, {"type", typeName(v.type)}};
        if (v.type == Type::Dword)
            jv["data"] = v.number;
        else
            jv["data"] = text::toUtf8(v.text);
        values.push_back(std::move(jv));
    }
    j["values"] = std::move(values);
    json keys = json::array();
    for (const auto& k : n.keys) keys.push_back(toJson(k));
    j["keys"] = std::move(keys);
    return j;
}

Node fromJson(const json& j) {
    Node n;
    n.name = text::fromUtf8(j.at("name").get<std::string>());
    for (const auto& jv : j.at("values")) {
        Value v;
        const std::string type = jv.at("type").get<std::string>();
        if (type == "REG_DWORD") {
            v.type = Type::Dword;
            v.number = jv.at("data").get<std::uint32_t>();
        } else if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
            v.type = type == "REG_SZ" ? Type::String : Type::ExpandString;
            v.text = text::fromUtf8(jv.at("data").get<std::string>());
        } else {
            throw std::runtime_error("type");
        }
        n.values.emplace_back(text::fromUtf8(jv.at("name").get<std::string>()), std::move(v));
    }
    for (const auto& jk : j.at("keys")) n.keys.push_back(fromJson(jk));
    return n;
}

// The whole registry: one node per root, named by its long name.
struct Tree {
    Node roots[4];

    Node& root(Root r) {
        for (std::size_t i = 0; i < 4; ++i)
            if (kRoots[i].root == r) return roots[i];
        return roots[1];
    }
    Node* find(Root r, std::string_view key) {
        Node* n = &root(r);
        for (const auto& part : splitKey(key))
            if (!(n = n->child(part))) return nullptr;
        return n;
    }
};

// kSuccess, or kRegistryCorrupt when the file cannot be understood.
long load(const std::string& path, Tree& tree) {
    for (std::size_t i = 0; i < 4; ++i) tree.roots[i].name = kRoots[i].longName;
    std::error_code ec;
    if (!fs::exists(path, ec)) return kSuccess;
    std::ifstream in(path, std::ios::binary);
    if (!in) return kAccessDenied;
    try {
        const json j = json::parse(in);
        for (std::size_t i = 0; i < 4; ++i) {
            auto it = j.find(kRoots[i].longName);
            if (it == j.end()) continue;
            tree.roots[i] = fromJson(*it);
            tree.roots[i].name = kRoots[i].longName;
        }
    } catch (const std::exception&) {
        return kRegistryCorrupt;
    }
    return kSuccess;
}

long save(const std::string& path, const Tree& tree) {
    json j = json::object();
    for (std::size_t i = 0; i < 4; ++i) j[kRoots[i].longName] = toJson(tree.roots[i]);
    const std::string bytes = j.dump(2) + "\n";
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Per-user data: readable by its owner only.
    if (!text::replaceFile(path, bytes, 0600)) return kAccessDenied;
    return kSuccess;
}

std::optional<std::string> envValue(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    // Windows names are case-insensitive.
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string_view::npos && text::equalsNoCase(entry.substr(0, eq), name))
            return std::string(entry.substr(eq + 1));
    }
    return std::nullopt;
}

}  // namespace

std::optional<Root> rootFromName(std::string_view name) {
    for (const auto& r : kRoots)
        if (text::equalsNoCase(name, r.longName) || text::equalsNoCase(name, r.shortName))
            return r.root;
    return std::nullopt;
}

std::optional<Root> rootFromNumber(long long number) {
    const auto u = static_cast<std::uint32_t>(number);
    if (number < -2147483648LL || number > 0xFFFFFFFFLL) return std::nullopt;
    for (const auto& r : kRoots)
        if (static_cast<std::uint32_t>(r.root) == u) return r.root;
    return std::nullopt;
}

const char* rootName(Root root) {
    for (const auto& r : kRoots)
        if (r.root == root) return r.longName;
    return "";
}

std::string defaultStorePath() {
    if (const char* p = std::getenv("ZD_REGISTRY_FILE"); p && *p) return p;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/zelbor/registre.json";
}

std::string expandEnvironment(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto open = in.find('%', i);
        if (open == std::string_view::npos) break;
        const auto close = in.find('%', open + 1);
        if (close == std::string_view::npos) break;
        out.append(in.substr(i, open - i));
        const std::string name(in.substr(open + 1, close - open - 1));
        auto value = name.empty() ? std::nullopt : envValue(name);
        if (value) {
            out += text::fromUtf8(*value);
            i = close + 1;
        } else {
            // Unknown: keep "%NAME" and let the closing '%' open the next name.
            out.append(in.substr(open, close - open));
            i = close;
        }
    }
    out.append(in.substr(std::min(i, in.size())));
    return out;
}

Store::Store(std::string hostPath) : path_(std::move(hostPath)) {}

std::string Store::path() const {
    return path_.empty() ? defaultStorePath() : path_;
}

bool Store::keyExists(Root root, std::string_view key) const {
    Tree t;
    return load(path(), t) == kSuccess && t.find(root, key) != nullptr;
}

void Store::denyWrites(Root root, std::string_view key) {
    denied_.emplace_back(root, std::string(key));
}

bool Store::denied(Root root, std::string_view key) const {
    const auto parts = splitKey(key);
    for (const auto& [r, prefix] : denied_) {
        if (r != root) continue;
        const auto p = splitKey(prefix);
        if (p.size() > parts.size()) continue;
        bool under = true;
        for (std::size_t i = 0; under && i < p.size(); ++i)
            under = text::equalsNoCase(p[i], parts[i]);
        if (under) return true;
    }
    return false;
}

long Store::createKey(Root root, std::string_view key) {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    Node* n = &t.root(root);
    bool created = false;
    for (const auto& part : splitKey(key)) {
        Node* c = n->child(part);
        if (!c) {
            n->keys.push_back(Node{part, {}, {}});
            c = &n->keys.back();
            created = true;
        }
        n = c;
    }
    if (!created) return kSuccess;
    return denied(root, key) ? kAccessDenied : save(path(), t);
}

long Store::getValue(Root root, std::string_view key, std::string_view name, Value& out) const {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    Node* n = t.find(root, key);
    if (!n) return kFileNotFound;
    const Value* v = n->value(name);
    if (!v) return kFileNotFound;
    out = *v;
    return kSuccess;
}

long Store::setValue(Root root, std::string_view key, std::string_view name, const Value& value) {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    Node* n = t.find(root, key);
    if (!n) return kFileNotFound;
    if (denied(root, key)) return kAccessDenied;
    if (Value* v = n->value(name))
        *v = value;
    else
        n->values.emplace_back(std::string(name), value);
    return save(path(), t);
}

long Store::deleteValue(Root root, std::string_view key, std::string_view name) {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    Node* n = t.find(root, key);
    if (!n) return kFileNotFound;
    if (denied(root, key)) return kAccessDenied;
    auto it = std::find_if(n->values.begin(), n->values.end(),
                           [&](const auto& p) { return text::equalsNoCase(p.first, name); });
    if (it == n->values.end()) return kFileNotFound;
    n->values.erase(it);
    return save(path(), t);
}

long Store::deleteKey(Root root, std::string_view key) {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    auto parts = splitKey(key);
    if (parts.empty() || denied(root, key)) return kAccessDenied;  // a root cannot go
    const std::string last = parts.back();
    parts.pop_back();
    Node* parent = &t.root(root);
    for (const auto& p : parts)
        if (!(parent = parent->child(p))) return kFileNotFound;
    auto it = std::find_if(parent->keys.begin(), parent->keys.end(),
                           [&](const Node& k) { return text::equalsNoCase(k.name, last); });
    if (it == parent->keys.end()) return kFileNotFound;
    parent->keys.erase(it);
    return save(path(), t);
}

long Store::subkeys(Root root, std::string_view key, std::vector<std::string>& names) const {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    Node* n = t.find(root, key);
    if (!n) return kFileNotFound;
    names.clear();
    for (const auto& k : n->keys) names.push_back(k.name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::compareNoCase(a, b) < 0;
    });
    return kSuccess;
}

long Store::valueNames(Root root, std::string_view key, std::vector<std::string>& names) const {
    Tree t;
    if (long rc = load(path(), t)) return rc;
    Node* n = t.find(root, key);
    if (!n) return kFileNotFound;
    names.clear();
    for (const auto& v : n->values) names.push_back(v.first);
    return kSuccess;
}

Store& store() {
    static Store s;
    return s;
}

std::optional<std::string> regRead(std::string_view fullName, const Store& st) {
    const auto first = fullName.find('\\');
    const auto root = rootFromName(fullName.substr(0, first));
    if (!root || first == std::string_view::npos) return std::nullopt;
    const std::string_view rest = fullName.substr(first + 1);
    const auto last = rest.rfind('\\');
    const std::string_view key =
        last == std::string_view::npos ? std::string_view() : rest.substr(0, last);
    const std::string_view name = last == std::string_view::npos ? rest : rest.substr(last + 1);
    Value v;
    if (st.getValue(*root, key, name, v) != kSuccess) return std::nullopt;
    if (v.type == Type::Dword) return std::to_string(v.number);
    return v.type == Type::ExpandString ? expandEnvironment(v.text) : v.text;
}

}  // namespace plat::registry
