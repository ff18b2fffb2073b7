#include "common/data/sqlcursors.h"

#include <algorithm>
#include <cstdio>

#include "platform/xbase/error.h"

namespace zd {

using xbase::Cursor;
using xbase::Error;
using xbase::Type;
using xbase::Value;

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    for (auto& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string fieldKey(const Cursor& c, int i) {
    const auto& f = c.field(i);
    Value v = c.get(i);
    if (v.isNull()) return std::string(static_cast<size_t>(std::max(f.width, 1)), ' ');
    switch (v.type()) {
        case Type::Character:
        case Type::Memo:
            return v.str();
        case Type::Date:
            return v.dtos();
        case Type::DateTime: {
            char ms[16];
            std::snprintf(ms, sizeof ms, "%08d", v.msOfDay());
            return v.dtos() + ms;
        }
        case Type::Logical:
            return v.boolean() ? "T" : "F";
        default: {
            char b[64];
            std::snprintf(b, sizeof b, "%*.*f", std::max(f.width, 1), std::max(f.decimals, 0),
                          v.num());
            return b;
        }
    }
}

// Default reader: FIELD, UPPER(term), RTRIM/TRIM/LTRIM/ALLTRIM(term),
// DTOS(field), STR(field[,len[,dec]]), joined by "+".
KeyFunction defaultTerm(const Cursor& c, std::string_view term, std::string_view whole) {
    std::string t = upper(trim(term));
    auto syntax = [&] {
        return Error(xbase::kFunctionSyntax, "Cannot read index key " + std::string(whole));
    };
    auto inner = [&](size_t prefix) {
        if (t.size() < prefix + 1 || t.back() != ')') throw syntax();
        return t.substr(prefix, t.size() - prefix - 1);
    };
    if (t.rfind("UPPER(", 0) == 0) {
        KeyFunction f = defaultTerm(c, inner(6), whole);
        return [f](const Cursor& cur) { return upper(f(cur)); };
    }
    for (const char* fn : {"RTRIM(", "TRIM(", "ALLTRIM(", "LTRIM("}) {
        std::string f(fn);
        if (t.rfind(f, 0) != 0) continue;
        KeyFunction g = defaultTerm(c, inner(f.size()), whole);
        bool left = f == "ALLTRIM(" || f == "LTRIM(", right = f != "LTRIM(";
        return [g, left, right](const Cursor& cur) {
            std::string v = g(cur);
            if (right) v.erase(v.find_last_not_of(' ') + 1);
            if (left) v.erase(0, std::min(v.size(), v.find_first_not_of(' ')));
            return v;
        };
    }
    if (t.rfind("DTOS(", 0) == 0) {
        int i = c.fieldIndex(trim(inner(5)));
        if (i < 0) throw syntax();
        return [i](const Cursor& cur) { return cur.get(i).dtos(); };
    }
    if (t.rfind("STR(", 0) == 0) {
        std::string args = inner(4);
        std::vector<std::string> parts;
        size_t p = 0;
        for (size_t q; (q = args.find(',', p)) != std::string::npos; p = q + 1)
            parts.push_back(trim(args.substr(p, q - p)));
        parts.push_back(trim(args.substr(p)));
        int i = c.fieldIndex(parts[0]);
        if (i < 0 || parts.size() > 3) throw syntax();
        int len = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 10;
        int dec = parts.size() > 2 ? std::atoi(parts[2].c_str()) : 0;
        return [i, len, dec](const Cursor& cur) {
            char b[64];
            std::snprintf(b, sizeof b, "%*.*f", len, dec,
                          cur.get(i).isNull() ? 0.0 : cur.get(i).num());
            return std::string(b);
        };
    }
    int i = c.fieldIndex(t);
    if (i < 0) throw syntax();
    return [i](const Cursor& cur) { return fieldKey(cur, i); };
}

KeyFunction defaultCompiler(const Cursor& c, std::string_view expr) {
    std::vector<KeyFunction> terms;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= expr.size(); ++i) {
        if (i < expr.size() && expr[i] == '(') ++depth;
        if (i < expr.size() && expr[i] == ')') --depth;
        if (i == expr.size() || (expr[i] == '+' && depth == 0)) {
            terms.push_back(defaultTerm(c, expr.substr(start, i - start), expr));
            start = i + 1;
        }
    }
    return [terms](const Cursor& cur) {
        std::string k;
        for (const auto& t : terms) k += t(cur);
        return k;
    };
}

KeyCompiler& compiler() {
    static KeyCompiler c;
    return c;
}

// Record numbers in key order (stable on equal keys), built once.
class KeyOrdering : public xbase::Ordering {
  public:
    explicit KeyOrdering(std::vector<std::pair<std::string, int64_t>> keys) {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        order_.reserve(keys.size());
        for (auto& k : keys) order_.push_back(k.second);
        place_.assign(order_.size() + 1, 0);
        for (size_t i = 0; i < order_.size(); ++i) place_[static_cast<size_t>(order_[i])] = i;
    }
    int64_t first() override { return order_.empty() ? 0 : order_.front(); }
    int64_t last() override { return order_.empty() ? 0 : order_.back(); }
    int64_t next(int64_t recno) override {
        size_t i = at(recno);
        return i + 1 < order_.size() ? order_[i + 1] : 0;
    }
    int64_t prev(int64_t recno) override {
        size_t i = at(recno);
        return i > 0 && i < order_.size() ? order_[i - 1] : 0;
    }

  private:
    size_t at(int64_t recno) const {
        if (recno < 1 || static_cast<size_t>(recno) >= place_.size()) return order_.size();
        return place_[static_cast<size_t>(recno)];
    }
    std::vector<int64_t> order_;
    std::vector<size_t> place_;
};

}  // namespace

void setKeyCompiler(KeyCompiler c) {
    compiler() = std::move(c);
}

KeyFunction compileKey(const Cursor& c, std::string_view expression) {
    if (compiler()) return compiler()(c, expression);
    return defaultCompiler(c, expression);
}

std::string SqlCursors::key(std::string_view name) {
    return upper(trim(name));
}

SqlCursors::Entry* SqlCursors::entry(std::string_view name) {
    auto it = entries_.find(key(name));
    return it == entries_.end() ? nullptr : &it->second;
}

const SqlCursors::Entry* SqlCursors::entry(std::string_view name) const {
    auto it = entries_.find(key(name));
    return it == entries_.end() ? nullptr : &it->second;
}

SqlCursors::Entry& SqlCursors::need(std::string_view name) {
    Entry* e = entry(name);
    if (!e) throw Error(xbase::kAliasNotFound, "Alias '" + upper(trim(name)) + "' is not found.");
    return *e;
}

Cursor& SqlCursors::open(std::string_view name, std::unique_ptr<Cursor> cursor) {
    std::string k = key(name);
    Entry& e = entries_[k];
    if (e.cursor) e.cursor->setOrdering(nullptr);
    e.tags.clear();
    e.order.clear();
    e.name = trim(name);
    e.cursor = std::move(cursor);
    current_ = k;
    return *e.cursor;
}

Cursor* SqlCursors::find(std::string_view name) const {
    const Entry* e = entry(name);
    return e ? e->cursor.get() : nullptr;
}

void SqlCursors::close(std::string_view name) {
    std::string k = key(name);
    auto it = entries_.find(k);
    if (it == entries_.end()) return;
    it->second.cursor->setOrdering(nullptr);
    entries_.erase(it);
    if (current_ == k) current_.clear();
}

void SqlCursors::closeAll() {
    for (auto& [k, e] : entries_) e.cursor->setOrdering(nullptr);
    entries_.clear();
    current_.clear();
}

bool SqlCursors::select(std::string_view name) {
    if (!entry(name)) return false;
    current_ = key(name);
    return true;
}

Cursor* SqlCursors::current() const {
    return current_.empty() ? nullptr : find(current_);
}

std::string SqlCursors::currentName() const {
    const Entry* e = current_.empty() ? nullptr : entry(current_);
    return e ? e->name : std::string();
}

void SqlCursors::buildTag(std::string_view name, std::string_view tag,
                          std::string_view expression) {
    Entry& e = need(name);
    Cursor& c = *e.cursor;
    KeyFunction f = compileKey(c, expression);
    // Keys are read in physical order without moving the visible position.
    int64_t keep = c.eof() ? 0 : c.recno();
    xbase::Ordering* active = c.ordering();
    std::vector<std::pair<std::string, int64_t>> keys;
    keys.reserve(static_cast<size_t>(c.recordCount()));
    for (int64_t r = 1; r <= c.recordCount(); ++r) {
        c.position(r);
        keys.emplace_back(f(c), r);
    }
    auto ordering = std::make_unique<KeyOrdering>(std::move(keys));
    std::string tagName = upper(trim(tag));
    auto it =
        std::find_if(e.tags.begin(), e.tags.end(), [&](const Tag& t) { return t.name == tagName; });
    if (it != e.tags.end()) {
        if (active == it->ordering.get()) c.setOrdering(ordering.get());
        it->expression = std::string(expression);
        it->ordering = std::move(ordering);
    } else {
        e.tags.push_back(Tag{tagName, std::string(expression), std::move(ordering)});
    }
    c.position(keep);  // 0: back past the last record
}

bool SqlCursors::hasTag(std::string_view name, std::string_view tag) const {
    const Entry* e = entry(name);
    if (!e) return false;
    std::string t = upper(trim(tag));
    return std::any_of(e->tags.begin(), e->tags.end(), [&](const Tag& x) { return x.name == t; });
}

std::vector<std::string> SqlCursors::tags(std::string_view name) const {
    std::vector<std::string> out;
    if (const Entry* e = entry(name))
        for (const auto& t : e->tags) out.push_back(t.name);
    return out;
}

std::string SqlCursors::tagExpression(std::string_view name, std::string_view tag) const {
    const Entry* e = entry(name);
    if (!e) return {};
    std::string t = upper(trim(tag));
    for (const auto& x : e->tags)
        if (x.name == t) return x.expression;
    return {};
}

void SqlCursors::setOrder(std::string_view name, std::string_view tag) {
    Entry& e = need(name);
    std::string t = upper(trim(tag));
    if (t.empty()) {
        e.cursor->setOrdering(nullptr);
        e.order.clear();
        return;
    }
    for (auto& x : e.tags)
        if (x.name == t) {
            e.cursor->setOrdering(x.ordering.get());
            e.order = t;
            return;
        }
    throw Error(xbase::kTagNotFound, "Index tag " + t + " is not found.");
}

std::string SqlCursors::order(std::string_view name) const {
    const Entry* e = entry(name);
    return e ? e->order : std::string();
}

SqlCursors& sqlCursors() {
    static SqlCursors s;
    return s;
}

}  // namespace zd
