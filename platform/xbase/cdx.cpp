/*
 * Reads a compound index file into tag definitions with, on request, their keys and record
 * numbers, and writes such a file whole from tags held in memory. The file is a directory tree at
 * offset 0 whose keys are tag names and whose record numbers are the offsets of the tag headers;
 * each header points to the root of its own tree. Reading goes from the directory to the headers,
 * then down each tree to leaves unpacked by decodeLeaf. Writing builds all the bytes in one
 * buffer, tag by tag through buildTree and packLeaf, then the directory, and only then touches the
 * disk. Leaf packing and decoding must agree on bit layout, pad byte and key length, so a change
 * to one needs the matching change to the other.
 */
#include "platform/xbase/cdx.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

#include "platform/xbase/cdxformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/names.h"
#include "platform/xbase/workers.h"

namespace xbase {

using namespace cdx;

namespace {

// Carries the file's path in the error, so the caller can tell which index failed.
[[noreturn]] void damaged(const std::string& path, const std::string& why) {
    throw Error(kIndexMismatch, "Index file is damaged (" + why + ").", path);
}

// Number of bits needed to hold v: 0 gives 0, 10 gives 4, 240 gives 8.
int bitsFor(uint64_t v) {
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return b;
}

// ---------------------------------------------------------------- reading

class Reader {
  public:
    // The size is taken once at opening, and every page read is checked against it.
    Reader(const std::string& path) : path_(path), file_(File::open(path, O_RDONLY)) {
        size_ = file_.size();
    }

    void page(uint32_t off, uint8_t* out, size_t n) {
        // The sum is done in 64 bits, since an offset near 4 GB taken from the file would wrap in
        // 32 bits and pass the test.
        if (uint64_t(off) + n > size_) damaged(path_, "pointer past the end of the file");
        if (file_.readAt(out, n, off) != n) damaged(path_, "short read");
    }

    // Walks the tree under root and hands each (key, recno) to put, in order.
    template <class Put>
    void walk(uint32_t root, int keyLength, char pad, Put&& put) {
        // The visited set and the leaf buffers belong to the Reader, so put must not start another
        // walk on it, and must copy the key if it is to outlive the call.
        visited_.clear();
        descend(root, keyLength, pad, put, 0);
    }

    uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }

  private:
    template <class Put>
    void descend(uint32_t off, int keyLength, char pad, Put& put, int depth) {
        // The depth limit bounds the recursion, each level of which holds a page on the stack; the
        // visited set stops a pointer loop or a subtree shared by two parents from being read
        // again.
        if (depth > 32) damaged(path_, "tree too deep");
        if (!visited_.insert(off).second) damaged(path_, "node visited twice");
        uint8_t n[kPageSize];
        page(off, n, kPageSize);
        uint16_t attr = le16(n + NodeHeader::kAttributes);
        uint16_t count = le16(n + NodeHeader::kKeyCount);
        const size_t kl = size_t(keyLength);
        if (attr & kNodeLeaf) {
            readLeaf(n, count, kl, pad, put);
            return;
        }
        // Checked before the loop so that a bad count cannot send the entry pointer beyond the
        // node.
        if (count * (kl + 8) > kInteriorSpace) damaged(path_, "interior node overfull");
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = n + NodeHeader::kSize + i * (kl + 8);
            // An interior entry is the key, a big-endian record number, then the big-endian child
            // offset. Only the offset is used: visiting every child from left to right already
            // gives index order.
            descend(be32(e + kl + 4), keyLength, pad, put, depth + 1);
        }
    }

    template <class Put>
    void readLeaf(const uint8_t* n, size_t, size_t kl, char pad, Put& put) {
        // Emptied for each leaf because decodeLeaf appends; the buffers' capacity serves again for
        // the next leaf.
        keys_.clear();
        recnos_.clear();
        decodeLeaf(n, kl, pad, path_, keys_, recnos_);
        for (size_t i = 0; i < recnos_.size(); ++i)
            put(std::string_view(keys_).substr(i * kl, kl), recnos_[i]);
    }

    std::string keys_;
    std::vector<uint32_t> recnos_;
    std::string path_;
    File file_;
    uint64_t size_ = 0;
    std::set<uint32_t> visited_;
};

}  // namespace

// Chooses one entry width for a whole tree. Both counts can reach kl, so each gets the bits of kl,
// and the bits left by rounding up to whole bytes go to the record number. With maxRecno 1000 and
// kl 10: 12 + 4 + 4 = 20 bits, so 3 bytes, and 24 - 8 = 16 bits for the record number.
LeafPacking leafPacking(uint32_t maxRecno, size_t kl) {
    LeafPacking p;
    p.dupBits = bitsFor(kl);
    p.trailBits = bitsFor(kl);
    const int need = std::max(bitsFor(maxRecno), 12) + p.dupBits + p.trailBits;
    p.entryBytes = size_t((need + 7) / 8);
    p.recBits = int(p.entryBytes * 8) - p.dupBits - p.trailBits;
    // A 32-bit shift by 32 or more is undefined, hence the separate case: kl 240 with a 32-bit
    // record number takes 48 bits and leaves exactly 32.
    p.recMask = p.recBits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << p.recBits) - 1;
    return p;
}

// commonPrefixBytes relies on the byte at the lowest address being the low-order byte of the
// loaded word.
static_assert(std::endian::native == std::endian::little);

// Eight bytes at a time: packing runs once per entry of every leaf written.
size_t commonPrefixBytes(const char* a, const char* b, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        // The lowest set bit of the XOR lies in the first byte that differs: words differing first
        // at their third byte give 16 to 23 zero bits, and so 2 after division by 8.
        if (x != y) return i + size_t(__builtin_ctzll(x ^ y) / 8);  // little-endian
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Counts the pad bytes that end the key, by blocks of eight from the end, then singly. For "AB"
// and eight spaces the block loop gives 8 and the byte loop stops at "B". A key made of pad alone
// gives n.
size_t trailingPadBytes(const char* k, size_t n, char pad) {
    const uint64_t word = 0x0101010101010101ull * uint8_t(pad);
    size_t t = 0;
    while (t + 8 <= n) {
        uint64_t x;
        std::memcpy(&x, k + n - t - 8, 8);
        if (x != word) break;
        t += 8;
    }
    while (t < n && k[n - 1 - t] == pad) ++t;
    return t;
}

// Fills one page with as many entries as fit and returns how many it took. Fixed-size entries grow
// up from the header while key bytes grow down from the page's end. The keys must be sorted and kl
// bytes long, and the record numbers must fit the packing. Sibling links are left at kNone for
// buildTree to set.
size_t packLeaf(uint8_t* n, const CdxEntry* entries, size_t available, size_t kl, char pad,
                bool compressTrail, const LeafPacking& p) {
    std::memset(n, 0, kPageSize);
    const size_t eb = p.entryBytes;
    size_t used = 0, keyPos = kPageSize, count = 0;
    std::string_view prev;
    while (count < available) {
        std::string_view k = entries[count].key;
        size_t trail = compressTrail ? trailingPadBytes(k.data(), kl, pad) : 0;
        // The prefix is sought only in the part before the trailing pad, so dup + trail never
        // exceeds kl. The first entry has no prefix, which lets each leaf be decoded alone.
        size_t dup = count > 0 ? commonPrefixBytes(k.data(), prev.data(), kl - trail) : 0;
        size_t len = kl - dup - trail;
        if (used + eb + len > kLeafSpace) break;
        // Record number in the low bits, then dup, then trail. After "DUPONT" in a 10-byte tag,
        // "DUPOND" has dup 5, trail 4 and one stored byte, "D"; with 16 record bits and record 7
        // the entry is 0x450007, written low byte first as 07 00 45.
        uint64_t v = uint64_t(entries[count].recno) | (uint64_t(dup) << p.recBits) |
                     (uint64_t(trail) << (p.recBits + p.dupBits));
        for (size_t b = 0; b < eb; ++b)
            n[LeafHeader::kSize + count * eb + b] = uint8_t(v >> (8 * b));
        keyPos -= len;
        std::memcpy(n + keyPos, k.data() + dup, len);
        used += eb + len;
        prev = k;
        ++count;
    }
    putLe16(n + NodeHeader::kAttributes, kNodeLeaf);
    putLe16(n + NodeHeader::kKeyCount, uint16_t(count));
    putLe32(n + NodeHeader::kLeft, kNone);
    putLe32(n + NodeHeader::kRight, kNone);
    putLe16(n + LeafHeader::kFreeSpace, uint16_t(kLeafSpace - used));
    putLe32(n + LeafHeader::kRecnoMask, p.recMask);
    n[LeafHeader::kDupMask] = uint8_t((1u << p.dupBits) - 1);
    n[LeafHeader::kTrailMask] = uint8_t((1u << p.trailBits) - 1);
    n[LeafHeader::kRecnoBits] = uint8_t(p.recBits);
    n[LeafHeader::kDupBits] = uint8_t(p.dupBits);
    n[LeafHeader::kTrailBits] = uint8_t(p.trailBits);
    n[LeafHeader::kEntryBytes] = uint8_t(eb);
    return count;
}

// Undoes packLeaf, taking the bit widths from the page itself, since other writers may choose them
// differently. Keys are appended to keys at kl bytes apiece and record numbers to recnos, without
// clearing either.
void decodeLeaf(const uint8_t* n, size_t kl, char pad, const std::string& path, std::string& keys,
                std::vector<uint32_t>& recnos) {
    const size_t count = le16(n + NodeHeader::kKeyCount);
    uint32_t recMask = le32(n + LeafHeader::kRecnoMask);
    int recBits = n[LeafHeader::kRecnoBits], dupBits = n[LeafHeader::kDupBits];
    uint8_t dupMask = n[LeafHeader::kDupMask], trailMask = n[LeafHeader::kTrailMask];
    size_t eb = n[LeafHeader::kEntryBytes];
    // An entry must fit the 64-bit v, and a shift by 64 or more would be undefined.
    if (eb == 0 || eb > 8 || recBits + dupBits >= 64) damaged(path, "bad leaf packing");
    if (count * eb > kLeafSpace) damaged(path, "leaf overfull");
    size_t keyPos = kPageSize;
    size_t base = keys.size();
    // Filling with pad here supplies the trailing bytes the leaf leaves out. Sizing once also
    // keeps prev valid, since keys does not move during the loop.
    keys.resize(base + count * kl, pad);
    recnos.reserve(recnos.size() + count);
    char* prev = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = n + LeafHeader::kSize + i * eb;
        uint64_t v = 0;
        for (size_t b = 0; b < eb; ++b) v |= uint64_t(e[b]) << (8 * b);
        uint32_t recno = uint32_t(v & recMask);
        size_t dup = size_t((v >> recBits) & dupMask);
        size_t trail = size_t((v >> (recBits + dupBits)) & trailMask);
        if (dup + trail > kl) damaged(path, "bad key counts");
        size_t len = kl - dup - trail;
        // Compared as a sum, because keyPos - len is unsigned and would wrap to a huge value.
        if (keyPos < LeafHeader::kSize + count * eb + len) damaged(path, "keys overlap entries");
        keyPos -= len;
        char* key = keys.data() + base + i * kl;
        if (dup && prev) std::memcpy(key, prev, dup);  // else pad, as nothing came before
        std::memcpy(key + dup, n + keyPos, len);
        prev = key;
        recnos.push_back(recno);
    }
}

namespace {

// Reads one tag's header; the root offset goes out through root because it is not part of the
// definition.
CdxTagDef readDef(Reader& r, uint32_t off, std::string name, uint32_t* root) {
    uint8_t h[kHeaderSize];
    r.page(off, h, kHeaderSize);
    CdxTagDef d;
    d.name = upperAscii(name);
    *root = le32(h + TagHeader::kRoot);
    d.keyLength = le16(h + TagHeader::kKeyLength);
    uint8_t opt = h[TagHeader::kOptions];
    d.unique = (opt & kOptUnique) != 0;
    d.descending = le16(h + TagHeader::kDescending) != 0;
    if (d.keyLength <= 0 || d.keyLength > kMaxKeyLength) damaged(r.path(), "bad key length");
    // Takes a text from the header's expression pool. The length is cut to the pool's end and the
    // text stops at the first null byte, so a stored length that counts the terminator does no
    // harm.
    auto poolText = [&](size_t at, size_t len) {
        if (at >= TagHeader::kPoolSize) return std::string();
        len = std::min(len, TagHeader::kPoolSize - at);
        const char* p = reinterpret_cast<const char*>(h + TagHeader::kPool + at);
        return std::string(p, strnlen(p, len));
    };
    size_t keyLen = le16(h + TagHeader::kKeyExprLength);
    d.keyExpr = poolText(le16(h + TagHeader::kKeyOffset), keyLen);
    if (opt & kOptFor) {
        size_t forAt = le16(h + TagHeader::kForOffset);
        if (forAt == 0) forAt = keyLen;  // writers that leave the offset out put it after the key
        d.forExpr = poolText(forAt, le16(h + TagHeader::kForLength));
    }
    // The key type is present only in headers bearing the mark; without it keyTypeKnown is not set
    // here and readCdx pads with spaces.
    if (std::memcmp(h + TagHeader::kOwnMark, kOwnMarkBytes, sizeof kOwnMarkBytes) == 0) {
        d.keyType = KeyType(h[TagHeader::kOwnKeyType]);
        d.keyTypeKnown = true;
    }
    return d;
}

// ---------------------------------------------------------------- writing

using Entry = CdxEntry;

// Leaves are packed in segments of this many entries, each from a fresh
// page, side by side on large tags; the bound depends on nothing else, so
// the file's bytes are the same whatever the number of threads.
constexpr size_t kSegmentEntries = 16384;

// Lays the B-tree of count entries (at(i) the i-th, in order) out as pages
// appended to out, whose byte 0 lies at file offset base; returns the
// root's offset.
template <class EntryAt>
uint32_t buildTree(size_t count, EntryAt at, size_t kl, char pad, bool compressTrail, uint32_t base,
                   std::vector<uint8_t>& out) {
    // The largest record number must be known before any leaf is packed, as all leaves of the tree
    // share one packing. This also means that at is called more than once for each entry.
    uint32_t maxRec = 0;
    for (size_t i = 0; i < count; ++i) maxRec = std::max(maxRec, at(i).recno);
    const LeafPacking packing = leafPacking(maxRec, kl);

    struct Child {
        std::string_view key;
        uint32_t recno;
        uint32_t off;
    };
    // Returns an index rather than a pointer, since a later resize may move the buffer.
    auto newPage = [&]() {
        size_t at = out.size();
        out.resize(at + kPageSize, 0);
        return at;
    };
    auto pageOffset = [&](size_t at) { return base + uint32_t(at); };

    // Leaves, a segment's into its own buffer (off: within it).
    struct Segment {
        std::vector<uint8_t> pages;
        std::vector<Child> leaves;
        size_t at = 0;  // where its pages go in out
    };
    // At least one segment, so that an empty tag still gets a leaf. 20000 entries make two: 0 to
    // 16383 and 16384 to 19999.
    const size_t segments = std::max<size_t>(1, (count + kSegmentEntries - 1) / kSegmentEntries);
    std::vector<Segment> seg(segments);
    const unsigned threads = workersFor(count);
    // Each part writes only its own seg[s], but at is called from several threads at once and must
    // only read. The keys it returns are views that have to stay valid until the tree is finished.
    runParts(segments, threads, [&](size_t s) {
        const size_t lo = s * kSegmentEntries, hi = std::min(count, lo + kSegmentEntries);
        std::vector<Entry> entries;
        entries.reserve(hi - lo);
        for (size_t i = lo; i < hi; ++i) entries.push_back(at(i));
        Segment& g = seg[s];
        size_t i = 0;
        // The body runs once even without entries, which gives the empty leaf of an empty tag.
        do {
            size_t pageAt = g.pages.size();
            g.pages.resize(pageAt + kPageSize);
            size_t n = packLeaf(g.pages.data() + pageAt, entries.data() + i, entries.size() - i, kl,
                                pad, compressTrail, packing);
            i += n;
            // A leaf is known to its parent by its last key and record number. An empty page has
            // none, and i - 1 would fall before the array.
            if (n > 0) g.leaves.push_back({entries[i - 1].key, entries[i - 1].recno, uint32_t(pageAt)});
        } while (i < entries.size());
    });
    const size_t firstLeaf = out.size();
    size_t end = firstLeaf;
    for (Segment& g : seg) {
        // Running total of the segment sizes: it fixes each segment's place, so the copies below
        // go to separate ranges and can run side by side.
        g.at = end;
        end += g.pages.size();
    }
    out.resize(end);
    runParts(segments, threads, [&](size_t s) {
        std::memcpy(out.data() + seg[s].at, seg[s].pages.data(), seg[s].pages.size());
    });
    std::vector<Child> level;
    level.reserve(count / 16 + 1);
    for (const Segment& g : seg)
        for (const Child& c : g.leaves) level.push_back({c.key, c.recno, pageOffset(g.at + c.off)});
    // Frees the segment buffers now; level holds views of the caller's keys, not of these pages.
    std::vector<Segment>().swap(seg);
    const size_t leaves = (end - firstLeaf) / kPageSize;
    for (size_t l = 0; l < leaves; ++l) {
        uint8_t* n = out.data() + firstLeaf + l * kPageSize;
        // Leaves lie one after another in out, so neighbours are one page apart even across
        // segments; links can only be set once all the segments are placed.
        putLe32(n + NodeHeader::kLeft, l == 0 ? kNone : pageOffset(firstLeaf + (l - 1) * kPageSize));
        putLe32(n + NodeHeader::kRight,
                l + 1 == leaves ? kNone : pageOffset(firstLeaf + (l + 1) * kPageSize));
    }
    // A lone leaf is itself the root, and no interior node is written.
    if (leaves == 1) {
        uint8_t* n = out.data() + firstLeaf;
        putLe16(n + NodeHeader::kAttributes, kNodeLeaf | kNodeRoot);
        return pageOffset(firstLeaf);
    }

    // Interior levels up to a single root.
    const size_t perNode = kInteriorSpace / (kl + 8);
    // Each pass groups the nodes of one level under parents until a single one remains. With 100
    // entries a node, 250 leaves give three nodes (100, 100, 50), then one root.
    while (true) {
        std::vector<Child> up;
        std::vector<size_t> nodes;
        for (size_t c = 0; c < level.size(); c += perNode) {
            size_t at = newPage();
            nodes.push_back(at);
            // Taken after newPage, which may have moved the buffer.
            uint8_t* n = out.data() + at;
            size_t cnt = std::min(perNode, level.size() - c);
            for (size_t j = 0; j < cnt; ++j) {
                uint8_t* e = n + NodeHeader::kSize + j * (kl + 8);
                std::memcpy(e, level[c + j].key.data(), kl);
                putBe32(e + kl, level[c + j].recno);
                putBe32(e + kl + 4, level[c + j].off);
            }
            putLe16(n + NodeHeader::kKeyCount, uint16_t(cnt));
            const Child& last = level[c + cnt - 1];
            // The parent's entry repeats the highest key of the node, as it does for leaves.
            up.push_back({last.key, last.recno, pageOffset(at)});
        }
        for (size_t l = 0; l < nodes.size(); ++l) {
            uint8_t* n = out.data() + nodes[l];
            putLe32(n + NodeHeader::kLeft, l == 0 ? kNone : pageOffset(nodes[l - 1]));
            putLe32(n + NodeHeader::kRight,
                    l + 1 == nodes.size() ? kNone : pageOffset(nodes[l + 1]));
        }
        if (nodes.size() == 1) {
            putLe16(out.data() + nodes[0] + NodeHeader::kAttributes, kNodeRoot);
            return pageOffset(nodes[0]);
        }
        level = std::move(up);
    }
}

// Fills a header area the caller has already zeroed; the null after each expression comes from
// that zeroing.
void putHeader(uint8_t* h, uint32_t root, size_t kl, uint8_t options, bool descending,
               std::string_view keyExpr, std::string_view forExpr, char keyType) {
    putLe32(h + TagHeader::kRoot, root);
    putLe32(h + TagHeader::kFreeList, kNone);
    putLe32(h + TagHeader::kVersion, 1);
    putLe16(h + TagHeader::kKeyLength, uint16_t(kl));
    h[TagHeader::kOptions] = options;
    h[TagHeader::kSignature] = 1;
    std::memcpy(h + TagHeader::kOwnMark, kOwnMarkBytes, sizeof kOwnMarkBytes);
    h[TagHeader::kOwnKeyType] = uint8_t(keyType);
    putLe16(h + TagHeader::kDescending, descending ? 1 : 0);
    // Lengths count the terminator: "NOM" takes 4 bytes, so the filter starts at offset 4. The
    // total is checked before anything is copied into the pool.
    size_t keyLen = keyExpr.size() + 1, forLen = forExpr.size() + 1;
    if (keyLen + forLen > TagHeader::kPoolSize)
        throw Error(kInvalidArgument, "Index expressions are too long.");
    std::memcpy(h + TagHeader::kPool, keyExpr.data(), keyExpr.size());
    std::memcpy(h + TagHeader::kPool + keyLen, forExpr.data(), forExpr.size());
    putLe16(h + TagHeader::kKeyOffset, 0);
    putLe16(h + TagHeader::kKeyExprLength, uint16_t(keyLen));
    putLe16(h + TagHeader::kForOffset, uint16_t(keyLen));
    putLe16(h + TagHeader::kForLength, uint16_t(forLen));
}

}  // namespace

// Without withKeys only the directory and the tag headers are read, and keys and recnos stay
// empty. Damage found anywhere throws, so no partial result is returned.
CdxFile readCdx(const std::string& hostPath, bool withKeys) {
    Reader r(hostPath);
    if (r.size() < kHeaderSize + kPageSize) damaged(hostPath, "file too short");
    uint8_t h[kHeaderSize];
    r.page(0, h, kHeaderSize);
    if (!(h[TagHeader::kOptions] & kOptCompound)) damaged(hostPath, "not a compound index");
    size_t dirKl = le16(h + TagHeader::kKeyLength);
    if (dirKl == 0 || dirKl > 64) damaged(hostPath, "bad tag directory");
    CdxFile f;
    if (std::memcmp(h + TagHeader::kOwnMark, kOwnMarkBytes, sizeof kOwnMarkBytes) == 0) {
        f.ownMark = true;
        f.tableRecords = le32(h + TagHeader::kOwnRecords);
        f.tableSize = le64(h + TagHeader::kOwnTableSize);
    }
    // Collected in full before any tag is read, since a tag's walk reuses the Reader's visited set
    // and buffers.
    std::vector<std::pair<std::string, uint32_t>> dir;
    r.walk(le32(h + TagHeader::kRoot), int(dirKl), ' ', [&](std::string_view key, uint32_t off) {
        // Names are padded to the directory's key length, with spaces or nulls according to the
        // writer.
        std::string name(key);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        dir.emplace_back(std::move(name), off);
    });
    // Tags are numbered in the order of their headers in the file.
    std::sort(dir.begin(), dir.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    for (auto& [name, off] : dir) {
        CdxTag t;
        uint32_t root = 0;
        t.def = readDef(r, off, name, &root);
        t.headerOffset = off;
        t.root = root;
        if (withKeys) {
            const size_t kl = size_t(t.def.keyLength);
            // Must be the byte that was left out at packing, or the ends of keys would come back
            // wrong.
            char pad = t.def.keyTypeKnown ? keyPadByte(t.def.keyType) : ' ';
            r.walk(root, t.def.keyLength, pad, [&](std::string_view key, uint32_t recno) {
                // Keys lie end to end, key i starting at i * kl, in step with recnos[i].
                t.keys.append(key.data(), kl);
                t.recnos.push_back(recno);
            });
        }
        f.tags.push_back(std::move(t));
    }
    return f;
}

// Tags must arrive with their keys already sorted, as buildTree lays them out in the order given.
// The whole file is built in memory first, so a bad tag name or an expression that is too long
// throws before the disk is touched.
void writeCdx(const std::string& hostPath, const std::vector<const CdxTag*>& tagsIn,
              uint32_t tableRecords, uint64_t tableSize) {
    // Headers go in the caller's order (tag numbers follow it); the
    // directory is sorted by name as any index.
    const std::vector<const CdxTag*>& tags = tagsIn;
    std::vector<uint8_t> out(kHeaderSize, 0);  // directory header, filled last
    size_t estimate = kHeaderSize * 2;
    for (const CdxTag* t : tagsIn) estimate += kHeaderSize + t->keys.size() + t->size() * 4 + kPageSize;
    out.reserve(estimate + estimate / 4);
    preferLargePages(out.data(), out.capacity());
    std::vector<Entry> dirEntries;
    std::vector<std::string> names;
    // Needed for correctness, not only speed: dirEntries holds views into these strings, and a
    // reallocation would leave the views of short names dangling.
    names.reserve(tags.size());
    for (const CdxTag* t : tags) {
        const size_t kl = size_t(t->def.keyLength);
        if (t->def.name.empty() || t->def.name.size() > 10)
            throw Error(kInvalidArgument, "Invalid tag name: " + t->def.name + ".");
        // Kept as an offset because buildTree grows out; the header's address is worked out again
        // afterwards, when the root is known.
        uint32_t headerAt = uint32_t(out.size());
        names.push_back(padRight(upperAscii(t->def.name), 10));
        dirEntries.push_back({names.back(), headerAt});
        out.resize(out.size() + kHeaderSize, 0);
        // Trailing pad is left out of leaves for character keys only; other types store those
        // bytes in full.
        bool isChar = t->def.keyType == KeyType::Character;
        // Straight into the file's bytes, where the pages will lie.
        uint32_t root = buildTree(
            t->size(), [t](size_t i) { return Entry{t->key(i), t->recnos[i]}; }, kl,
            keyPadByte(t->def.keyType), isChar, 0, out);
        uint8_t opt = kOptCompact | kOptCompound;
        if (t->def.unique) opt |= kOptUnique;
        if (!t->def.forExpr.empty()) opt |= kOptFor;
        putHeader(out.data() + headerAt, root, kl, opt, t->def.descending, t->def.keyExpr,
                  t->def.forExpr, char(t->def.keyType));
    }
    // The views still point into names after the sort; only the entries change place.
    std::sort(dirEntries.begin(), dirEntries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // The directory is an ordinary tree with header offsets as record numbers, so its entry width
    // follows the last header's offset: 5000000 needs 23 bits, and with 4 + 4 for the counts makes
    // 4 bytes.
    uint32_t dirRoot = buildTree(
        dirEntries.size(), [&](size_t i) { return dirEntries[i]; }, 10, ' ', true, 0, out);
    putHeader(out.data(), dirRoot, 10, kOptCompact | kOptCompound | kOptStructure, false, "", "",
              'C');
    // Only the directory header carries the table's record count and size; readCdx hands them back
    // as tableRecords and tableSize.
    putLe32(out.data() + TagHeader::kOwnRecords, tableRecords);
    putLe64(out.data() + TagHeader::kOwnTableSize, tableSize);

    // Written beside the target under a name with the process number, so two processes do not
    // write to the same temporary file.
    std::string tmp = hostPath + ".zx" + std::to_string(::getpid()) + ".tmp";
    try {
        File f = File::open(tmp, O_RDWR | O_CREAT | O_TRUNC);
        f.writeAt(out.data(), out.size(), 0);
        // Synced and closed before the rename, so the final name is not given to contents still
        // waiting to be written; the folder is synced last to make the new name itself last.
        f.sync();
        f.close();
        renameFile(tmp, hostPath);
        syncFolder(hostPath);
    } catch (...) {
        // A failed write leaves no temporary file behind, and the caller still gets the original
        // error.
        removeFile(tmp);
        throw;
    }
}

}  // namespace xbase
