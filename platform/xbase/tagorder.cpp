#include "platform/xbase/tagorder.h"

#include <algorithm>
#include <array>
#include <bit>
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

static_assert(std::endian::native == std::endian::little);

uint64_t bigEndianWord(const char* p, size_t len) {
    if (len == 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return __builtin_bswap64(w);  // little-endian machine: the first byte on top
    }
    uint64_t w = 0;
    for (size_t i = 0; i < len; ++i) w |= uint64_t(uint8_t(p[i])) << (56 - 8 * i);
    return w;
}

// Byte i (0: the most significant) of the first sixteen key bytes.
unsigned keyByte(const SortItem& it, int i) {
    return unsigned(((i < 8 ? it.head : it.tail) >> (56 - 8 * (i % 8))) & 0xFF);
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

// Buckets in key order from the leading key bytes: each byte that varies
// ranked among the values it takes, the ranks read as the digits of one
// number (mixed radix), as many bytes as keep it under kMaxBuckets (a
// spread over more places than the caches hold costs more than it saves).
constexpr size_t kMaxBuckets = 4096;

struct Bucketing {
    int bytes[16] = {};           // the bytes that make the number, first on top
    uint32_t digit[16][256] = {};  // their rank times their weight
    int used = 0;
    size_t buckets = 1;

    Bucketing(const std::vector<std::array<bool, 16 * 256>>& seen, size_t limit) {
        for (int i = 0; i < 16; ++i) {
            uint32_t rank[256], values = 0;
            for (unsigned v = 0; v < 256; ++v) {
                bool any = false;
                for (auto& s : seen) any = any || s[size_t(i) * 256 + v];
                rank[v] = values;
                values += any ? 1 : 0;
            }
            if (values <= 1) continue;  // the same byte in every key: orders nothing
            if (buckets * values > limit) break;
            for (int j = 0; j < used; ++j)
                for (uint32_t& d : digit[j]) d *= values;
            bytes[used] = i;
            std::copy(rank, rank + 256, digit[used]);
            buckets *= values;
            ++used;
        }
    }
    uint32_t of(const SortItem& it) const {
        uint32_t b = 0;
        for (int j = 0; j < used; ++j) b += digit[j][keyByte(it, bytes[j])];
        return b;
    }
};

}  // namespace

// One pass spreads the members into buckets already in key order; each
// bucket is then sorted alone (a few hundred keys, in cache). Large sets do
// both on several threads: every thread spreads a range of the members,
// then sorts a range of the buckets. The order is total (key, then
// record), so how the work was cut never shows in it.
void TagOrder::sortMembers(std::vector<uint32_t>& members) const {
    if (!std::is_sorted(members.begin(), members.end())) std::sort(members.begin(), members.end());
    const size_t n = members.size(), k = kl(), headBytes = std::min<size_t>(8, k);
    const size_t tailBytes = k > 8 ? std::min<size_t>(8, k - 8) : 0;
    const ItemLess less{*this, k > 16 ? k - 16 : 0};
    const unsigned threads = workersFor(n);
    auto bound = [&](size_t part) { return n * part / threads; };
    auto item = [&](size_t i) {
        const char* p = keyPtr(members[i]);
        return SortItem{bigEndianWord(p, headBytes), tailBytes ? bigEndianWord(p + 8, tailBytes) : 0,
                        members[i]};
    };
    // The values each leading byte takes.
    std::vector<std::array<bool, 16 * 256>> seen(threads);
    runParts(threads, threads, [&](size_t part) {
        auto& s = seen[part];
        s.fill(false);
        for (size_t i = bound(part); i < bound(part + 1); ++i) {
            const SortItem it = item(i);
            for (size_t b = 0; b < headBytes; ++b) s[b * 256 + ((it.head >> (56 - 8 * b)) & 0xFF)] = true;
            for (size_t b = 0; b < tailBytes; ++b) s[(8 + b) * 256 + ((it.tail >> (56 - 8 * b)) & 0xFF)] = true;
        }
    });
    const Bucketing bucketing(seen, std::min(kMaxBuckets, std::max<size_t>(n, 1)));
    const size_t buckets = bucketing.buckets;
    // counts[part][b]: members of range part in bucket b, then where they go.
    std::vector<std::vector<size_t>> counts(threads, std::vector<size_t>(buckets + 1, 0));
    runParts(threads, threads, [&](size_t part) {
        auto& count = counts[part];
        for (size_t i = bound(part); i < bound(part + 1); ++i) ++count[bucketing.of(item(i))];
    });
    std::vector<size_t> bucketStart(buckets + 1, 0);
    for (size_t b = 0, at = 0; b < buckets; ++b) {
        bucketStart[b] = at;
        for (unsigned part = 0; part < threads; ++part) {
            size_t c = counts[part][b];
            counts[part][b] = at;
            at += c;
        }
    }
    bucketStart[buckets] = n;
    // Not value-initialised: the thread of each range is the first to touch its pages.
    std::unique_ptr<SortItem[]> spread(new SortItem[n]);
    preferLargePages(spread.get(), n * sizeof(SortItem));
    runParts(threads, threads, [&](size_t part) {
        auto& next = counts[part];
        for (size_t i = bound(part); i < bound(part + 1); ++i) {
            const SortItem it = item(i);
            spread[next[bucketing.of(it)]++] = it;
        }
    });
    // Buckets cut into ranges of about n / threads members.
    std::vector<size_t> firstBucket(threads + 1, buckets);
    firstBucket[0] = 0;
    for (size_t b = 0, part = 1; b < buckets && part < threads; ++b)
        while (part < threads && bucketStart[b + 1] >= bound(part)) firstBucket[part++] = b + 1;
    runParts(threads, threads, [&](size_t part) {
        for (size_t b = firstBucket[part]; b < firstBucket[part + 1]; ++b) {
            SortItem* lo = spread.get() + bucketStart[b];
            SortItem* hi = spread.get() + bucketStart[b + 1];
            if (!std::is_sorted(lo, hi, less)) std::sort(lo, hi, less);
        }
        for (size_t i = bucketStart[firstBucket[part]]; i < bucketStart[firstBucket[part + 1]]; ++i)
            members[i] = spread[i].recno;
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
    keys.reserve(size_t(n) * kl());
    preferLargePages(keys.data(), keys.capacity());
    resize(size_t(n));
    std::vector<uint32_t> members;
    members.reserve(size_t(n));
    preferLargePages(members.data(), members.capacity() * sizeof(uint32_t));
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
        t.keys.reserve(n * kl());
        preferLargePages(t.keys.data(), t.keys.capacity());
        t.keys.resize(n * kl());
        t.recnos.reserve(n);
        preferLargePages(t.recnos.data(), n * sizeof(uint32_t));
        t.recnos.assign(walkOrder.begin(), walkOrder.end());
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
