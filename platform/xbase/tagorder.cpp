#include "platform/xbase/tagorder.h"

#include <algorithm>
#include <cctype>

#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"
#include "platform/xbase/workers.h"

namespace xbase {

namespace {

uint64_t gTagBuilds = 0;

// A key that is a character field of the table as it stands, or UPPER() of
// one: its keys are the field's bytes (upper-cased), without the expression
// evaluator. The field's index, -1 for any other key.
int plainFieldKey(std::string_view expr, const Cursor& c, int keyLength, bool& upper) {
    auto word = [](std::string_view w) {
        if (w.empty() || !(std::isalpha(uint8_t(w[0])) || w[0] == '_')) return false;
        for (char ch : w)
            if (!(std::isalnum(uint8_t(ch)) || ch == '_')) return false;
        return true;
    };
    auto trim = [](std::string_view w) {
        while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
        while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
        return w;
    };
    expr = trim(expr);
    upper = false;
    if (expr.size() > 7 && upperAscii(std::string(expr.substr(0, 5))) == "UPPER" &&
        expr.back() == ')') {
        std::string_view rest = trim(expr.substr(5));
        if (rest.empty() || rest.front() != '(') return -1;
        expr = trim(rest.substr(1, rest.size() - 2));
        upper = true;
    }
    if (!word(expr)) return -1;
    const int i = c.fieldIndex(expr);
    if (i < 0) return -1;
    const FieldDef& f = c.fields()[size_t(i)];
    if (f.type != Type::Character || f.width != keyLength) return -1;
    return i;
}

}  // namespace

uint64_t indexTagBuilds() {
    return gTagBuilds;
}

void TagOrder::set(uint32_t r, const std::string& k, bool m) {
    hintValid = false;
    if (in[r - 1]) order.erase(r);
    std::memcpy(keys.data() + size_t(r - 1) * kl(), k.data(), kl());
    in[r - 1] = m ? 1 : 0;
    if (m) order.insert(r);
}

namespace {

// A member as the sort sees it: its first sixteen key bytes as two numbers,
// so that most comparisons never reach into the keys.
struct SortItem {
    uint64_t head, tail;
    uint32_t recno;
};

uint64_t bigEndianWord(const char* p, size_t len) {
    uint8_t b[8] = {};
    std::memcpy(b, p, len);
    uint64_t h = 0;
    for (uint8_t x : b) h = (h << 8) | x;
    return h;
}

// Key order, then record order.
struct ItemLess {
    const TagOrder& t;
    size_t rest;  // key bytes past the first sixteen
    bool operator()(const SortItem& a, const SortItem& b) const {
        if (a.head != b.head) return a.head < b.head;
        if (a.tail != b.tail) return a.tail < b.tail;
        int c = rest ? std::memcmp(t.keyPtr(a.recno) + 16, t.keyPtr(b.recno) + 16, rest) : 0;
        return c < 0 || (c == 0 && a.recno < b.recno);
    }
};

// Sorts the n items at items (in record order on entry), spare as room:
// the heads by radix (a pass per byte, skipped where every head has the
// same byte), then each run of equal heads by the rest of its keys.
void sortRun(SortItem* items, SortItem* spare, size_t n, const ItemLess& less, bool tails) {
    std::vector<size_t> counts(8 * 257, 0);
    for (size_t i = 0; i < n; ++i)
        for (int b = 0; b < 8; ++b) ++counts[size_t(b) * 257 + ((items[i].head >> (8 * b)) & 0xFF) + 1];
    SortItem* from = items;
    SortItem* to = spare;
    for (int b = 0; b < 8; ++b) {
        size_t* count = counts.data() + size_t(b) * 257;
        if (std::find(count + 1, count + 257, n) != count + 257) continue;  // one byte value
        for (size_t v = 1; v < 257; ++v) count[v] += count[v - 1];
        const int shift = 8 * b;
        for (size_t i = 0; i < n; ++i) to[count[(from[i].head >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items) std::copy(from, from + n, items);
    if (!tails) return;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && items[j].head == items[i].head) ++j;
        if (j - i > 1) std::sort(items + i, items + j, less);
        i = j;
    }
}

}  // namespace

// Large sets are cut into runs sorted side by side, then merged pairwise;
// the order is total (key, then record), so the runs' bounds never show.
void TagOrder::sortMembers(std::vector<uint32_t>& members) const {
    if (!std::is_sorted(members.begin(), members.end())) std::sort(members.begin(), members.end());
    const size_t n = members.size(), k = kl(), headBytes = std::min<size_t>(8, k);
    const size_t tailBytes = k > 8 ? std::min<size_t>(8, k - 8) : 0;
    const ItemLess less{*this, k > 16 ? k - 16 : 0};
    // Not value-initialised: each run's thread is the first to touch its pages.
    std::unique_ptr<SortItem[]> items(new SortItem[n]), spare(new SortItem[n]);
    const unsigned threads = workersFor(n);
    const size_t runs = threads;
    auto bound = [&](size_t r) { return n * r / runs; };
    runParts(runs, threads, [&](size_t r) {
        const size_t lo = bound(r), hi = bound(r + 1);
        for (size_t i = lo; i < hi; ++i) {
            const char* p = keyPtr(members[i]);
            items[i] = {bigEndianWord(p, headBytes), tailBytes ? bigEndianWord(p + 8, tailBytes) : 0,
                        members[i]};
        }
        sortRun(items.get() + lo, spare.get() + lo, hi - lo, less, tailBytes > 0);
    });
    SortItem* from = items.get();
    SortItem* to = spare.get();
    for (size_t width = 1; width < runs; width *= 2) {
        runParts((runs + 2 * width - 1) / (2 * width), threads, [&](size_t m) {
            const size_t lo = bound(2 * width * m), mid = bound(std::min(runs, 2 * width * m + width)),
                         hi = bound(std::min(runs, 2 * width * (m + 1)));
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
        });
        std::swap(from, to);
    }
    runParts(runs, threads, [&](size_t r) {
        for (size_t i = bound(r); i < bound(r + 1); ++i) members[i] = from[i].recno;
    });
}

void TagOrder::finishOrder() {
    if (sorted.empty()) return;
    order = std::set<uint32_t, Cmp>(sorted.begin(), sorted.end(), Cmp{this});
    std::vector<uint32_t>().swap(sorted);
}

void TagOrder::build(Cursor& c, bool forWrite) {
    ++gTagBuilds;
    std::vector<uint32_t>().swap(sorted);
    hintValid = false;
    tree.reset();
    pos = {};
    KeepPosition keep(c);
    const int64_t n = c.recordCount();
    order.clear();
    keys.clear();
    in.clear();
    resize(size_t(n));
    std::vector<uint32_t> members;
    members.reserve(size_t(n));
    bool upper = false;
    const int field = def.keyType == KeyType::Character
                          ? plainFieldKey(def.keyExpr, c, def.keyLength, upper)
                          : -1;
    for (int64_t r = 1; r <= n; ++r) {
        c.position(r);
        char* at = keys.data() + size_t(r - 1) * kl();
        Value v;
        if (field >= 0 && (v = c.get(field)).isText() && v.str().size() <= kl()) {
            const std::string& f = v.str();
            std::memcpy(at, f.data(), f.size());
            std::memset(at + f.size(), ' ', kl() - f.size());
            if (upper)
                for (size_t i = 0; i < kl(); ++i) at[i] = char(upperByte(uint8_t(at[i])));
        } else {
            std::string k = compute(c);
            std::memcpy(at, k.data(), kl());
        }
        if (member(c)) {
            in[size_t(r - 1)] = 1;
            members.push_back(uint32_t(r));
        }
    }
    sortMembers(members);
    if (forWrite)
        sorted = std::move(members);
    else
        order = std::set<uint32_t, Cmp>(members.begin(), members.end(), Cmp{this});
}

bool TagOrder::load(const CdxTag& t, int64_t count) {
    hintValid = false;
    tree.reset();
    pos = {};
    order.clear();
    keys.clear();
    in.clear();
    resize(size_t(count));
    std::vector<uint32_t> members;
    members.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        uint32_t r = t.recnos[i];
        if (r < 1 || int64_t(r) > count || in[r - 1]) return false;
        in[r - 1] = 1;
        std::memcpy(keys.data() + size_t(r - 1) * kl(), t.key(i).data(), kl());
        members.push_back(r);
    }
    if (!def.unique && def.forExpr.empty() && int64_t(members.size()) != count) return false;
    sortMembers(members);
    order = std::set<uint32_t, Cmp>(members.begin(), members.end(), Cmp{this});
    return true;
}

TagOrder::It TagOrder::groupStart(It it) const {
    while (it != order.begin()) {
        It p = std::prev(it);
        if (!sameKey(*p, *it)) break;
        it = p;
    }
    return it;
}

int64_t TagOrder::reached(It it) const {
    if (it == order.end()) return 0;
    hint = it;
    hintValid = true;
    return *it;
}

int64_t TagOrder::stepForward(It it) const {
    uint32_t from = *it;
    ++it;
    if (def.unique)
        while (it != order.end() && sameKey(*it, from)) ++it;
    return reached(it);
}

int64_t TagOrder::stepBack(It it) const {
    if (it == order.begin()) return 0;
    --it;
    if (def.unique) it = groupStart(it);
    return reached(it);
}

TagOrder::It TagOrder::locate(uint32_t r) const {
    if (r < 1 || r > in.size() || !in[r - 1]) return order.end();
    if (hintValid && *hint == r) return hint;
    return order.find(r);
}

std::string TagOrder::currentKey(uint32_t r, Cursor& c) const {
    if (!c.eof() && c.recno() == int64_t(r)) return compute(c);
    KeepPosition keep(c);
    c.position(r);
    return compute(c);
}

TreePos TagOrder::around(uint32_t r, Cursor& c, bool& own) const {
    own = false;
    if (pos.valid() && pos.recno == r) {
        own = true;
        return pos;
    }
    tree->refresh();
    if (!key) {  // a key we cannot compute: the entry is looked for
        for (TreePos p = tree->first(); p.valid(); tree->next(p))
            if (p.recno == r) {
                own = true;
                return p;
            }
        return {};
    }
    std::string k = currentKey(r, c);
    TreePos p = tree->atOrAfter(k, r);
    own = p.valid() && p.recno == r && p.key == k;
    return p;
}

int64_t TagOrder::pagedNext(uint32_t r, Cursor& c) const {
    bool own;
    TreePos p = around(r, c, own);
    if (own) tree->next(p);
    return landed(p);
}

int64_t TagOrder::pagedPrev(uint32_t r, Cursor& c) const {
    bool own;
    TreePos p = around(r, c, own);
    if (!p.valid()) return landed(tree->last());
    tree->prev(p);
    return landed(p);
}

int64_t TagOrder::pagedCandidate(std::string_view probe, bool tooLong, bool desc) const {
    tree->refresh();
    if (!desc) return landed(tree->lowerBound(probe, tooLong));
    TreePos p = tree->lowerBound(probe, true);
    if (!p.valid()) return landed(tree->last());
    tree->prev(p);
    return landed(p);
}

void TagOrder::unpage(Cursor& c) {
    if (!tree) return;
    if (!def.unique || !key) {
        CdxTag t = toCdx();
        if (load(t, int64_t(treeCovers))) return;
        if (!key) throw Error(kIndexMismatch, "Index does not match the table.");
    }
    build(c);
}

int64_t TagOrder::firstAsc() const {
    if (tree) {
        tree->refresh();
        return landed(tree->first());
    }
    return reached(order.begin());
}

int64_t TagOrder::lastAsc() const {
    if (tree) {
        tree->refresh();
        return landed(tree->last());
    }
    if (order.empty()) return 0;
    It it = std::prev(order.end());
    return reached(def.unique ? groupStart(it) : it);
}

int64_t TagOrder::nextAsc(uint32_t r, Cursor& c) const {
    if (tree) return pagedNext(r, c);
    It it = locate(r);
    if (it == order.end()) {  // not in the order: the next key after its own
        if (r < 1 || r > in.size()) return 0;
        It u = order.upper_bound(r);
        return u == order.end() ? 0 : (def.unique ? *groupStart(u) : *u);
    }
    return stepForward(it);
}

int64_t TagOrder::prevAsc(uint32_t r, Cursor& c) const {
    if (tree) return pagedPrev(r, c);
    It it = locate(r);
    if (it == order.end()) {
        if (r < 1 || r > in.size()) return 0;
        It l = order.lower_bound(r);
        if (l == order.begin()) return 0;
        --l;
        return def.unique ? *groupStart(l) : *l;
    }
    return stepBack(def.unique ? groupStart(it) : it);
}

CdxTag TagOrder::toCdx() const {
    CdxTag t;
    t.def = def;
    if (tree) {
        tree->refresh();
        tree->each([&](std::string_view k, uint32_t r) {
            t.keys.append(k);
            t.recnos.push_back(r);
        });
        return t;
    }
    std::vector<uint32_t> fromTree;
    if (sorted.empty()) fromTree.assign(order.begin(), order.end());
    const std::vector<uint32_t>& walkOrder = sorted.empty() ? fromTree : sorted;
    if (!def.unique) {  // every member, each key to its place: side by side for large tags
        const size_t n = walkOrder.size();
        t.keys.resize(n * kl());
        t.recnos = walkOrder;
        const unsigned threads = workersFor(n);
        runParts(threads, threads, [&](size_t part) {
            for (size_t i = n * part / threads, end = n * (part + 1) / threads; i < end; ++i)
                std::memcpy(t.keys.data() + i * kl(), keyPtr(walkOrder[i]), kl());
        });
        return t;
    }
    t.keys.reserve(walkOrder.size() * kl());
    t.recnos.reserve(walkOrder.size());
    uint32_t prev = 0;
    for (uint32_t r : walkOrder) {
        if (def.unique && prev && sameKey(prev, r)) continue;
        t.keys.append(keyPtr(r), kl());
        t.recnos.push_back(r);
        prev = r;
    }
    return t;
}

}  // namespace xbase
