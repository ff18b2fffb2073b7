// One tag of a table's index: its keys in memory (a sorted set of record
// numbers over a key per record) or read from the file's pages.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cdx.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/index.h"
#include "platform/xbase/keys.h"
#include "platform/xbase/pages.h"

namespace xbase {

// Keeps the cursor's record pointer across a pass over its records.
class KeepPosition {
  public:
    explicit KeepPosition(Cursor& c) : c_(c), recno_(c.eof() ? 0 : c.recno()) {}
    ~KeepPosition() {
        try {
            c_.position(recno_ > 0 ? recno_ : c_.recordCount() + 1);
        } catch (...) {
        }
    }

  private:
    Cursor& c_;
    int64_t recno_;
};

struct TagOrder {
    CdxTagDef def;
    KeyFunction key;
    ForFunction cond;
    bool evaluable = true;    // false: expressions we cannot run, keys as read
    std::string keys;         // keyLength bytes per record, record r at r - 1
    std::vector<uint8_t> in;  // 1 when the record is in the order (FOR)
    // Set while the tag is read from the file's pages: keys and in stay
    // empty until its first change loads it into memory.
    std::unique_ptr<TagTree> tree;
    size_t treeCovers = 0;  // records of the table the file's tag covers
    mutable TreePos pos;    // the entry a walk on the pages last reached

    bool paged() const { return tree != nullptr; }
    size_t covered() const { return tree ? treeCovers : in.size(); }

    struct Probe {
        std::string_view p;
    };
    struct Cmp {
        using is_transparent = void;
        const TagOrder* t;
        bool operator()(uint32_t a, uint32_t b) const {
            int c = std::memcmp(t->keyPtr(a), t->keyPtr(b), t->kl());
            return c < 0 || (c == 0 && a < b);
        }
        bool operator()(uint32_t a, Probe x) const {
            return std::memcmp(t->keyPtr(a), x.p.data(), x.p.size()) < 0;
        }
        bool operator()(Probe x, uint32_t a) const {
            return std::memcmp(t->keyPtr(a), x.p.data(), x.p.size()) > 0;
        }
    };
    std::set<uint32_t, Cmp> order{Cmp{this}};

    TagOrder() = default;
    TagOrder(const TagOrder&) = delete;
    TagOrder& operator=(const TagOrder&) = delete;

    size_t kl() const { return size_t(def.keyLength); }
    const char* keyPtr(uint32_t r) const { return keys.data() + size_t(r - 1) * kl(); }
    std::string_view keyOf(uint32_t r) const { return {keyPtr(r), kl()}; }
    bool sameKey(uint32_t a, uint32_t b) const {
        return std::memcmp(keyPtr(a), keyPtr(b), kl()) == 0;
    }

    void resize(size_t n) {
        keys.resize(n * kl(), keyPadByte(def.keyType));
        in.resize(n, 0);
    }
    std::string compute(Cursor& c) const { return encodeKey(def.keyType, def.keyLength, key(c)); }
    bool member(Cursor& c) const { return !cond || cond(c); }

    // Last entry reached by a walk: the next step starts there without a
    // search. Any change to the order drops it.
    using It = std::set<uint32_t, Cmp>::const_iterator;
    mutable It hint;
    mutable bool hintValid = false;

    // Puts record r under key k (or out of the order).
    void set(uint32_t r, const std::string& k, bool m);

    // Record numbers in key order (then record order).
    void sortMembers(std::vector<uint32_t>& members) const;

    // Built for a whole write of the file right after: the order is kept as
    // a sorted list (sorted) until then, not as a tree.
    std::vector<uint32_t> sorted;
    void finishOrder();

    // Every record evaluated again; the order built from one sort.
    void build(Cursor& c, bool forWrite = false);

    // Keys as a file holds them; false when they cannot be the table's
    // (records out of range or twice, a tag without FOR missing records).
    bool load(const CdxTag& t, int64_t count);

    // A unique tag shows only the first record (lowest number) of each key.
    It groupStart(It it) const;
    int64_t reached(It it) const;
    int64_t stepForward(It it) const;  // from a shown entry
    int64_t stepBack(It it) const;     // from a shown entry
    // The entry of record r; end() when it is not in the order.
    It locate(uint32_t r) const;

    // ---- on the pages

    int64_t landed(const TreePos& p) const {
        pos = p;
        return p.valid() ? p.recno : 0;
    }
    // The key record r has now (its entry's key: a tag on pages has no
    // change pending).
    std::string currentKey(uint32_t r, Cursor& c) const;
    // The entry of record r, or the first after where it would be.
    TreePos around(uint32_t r, Cursor& c, bool& own) const;
    int64_t pagedNext(uint32_t r, Cursor& c) const;
    int64_t pagedPrev(uint32_t r, Cursor& c) const;
    // SEEK's first entry in walk order at or after the probe.
    int64_t pagedCandidate(std::string_view probe, bool tooLong, bool desc) const;
    // The key of r when a walk on the pages just reached it.
    const std::string* pagedKey(uint32_t r) const {
        return pos.valid() && pos.recno == r ? &pos.key : nullptr;
    }

    // Into memory, for a change: the file's entries, or the table's keys
    // when the file cannot give every record's (a unique tag keeps one of each).
    void unpage(Cursor& c);

    int64_t firstAsc() const;
    int64_t lastAsc() const;
    int64_t nextAsc(uint32_t r, Cursor& c) const;
    int64_t prevAsc(uint32_t r, Cursor& c) const;

    // Stored entries in walk order for the file (unique: first of each key).
    CdxTag toCdx() const;
};

}  // namespace xbase
