/*
 * Index trees are searched and edited here over fixed-size pages kept in one cache per file. A
 * search starts at the root, picks one child per level by its greatest key and ends in a leaf,
 * whose sibling links then carry walks in both directions. An insert or removal records the steps
 * of its descent, rewrites the leaf, and climbs those steps while parent entries still need
 * changing. Byte pointers and decoded leaves point into the cache, so they hold until that page is
 * written, evicted or the cache is dropped. The tree code does not move the change counter: after
 * editing, the caller calls bumpVersion() so that other readers drop their pages.
 */
#include "platform/xbase/pages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/xbase/cdx.h"
#include "platform/xbase/cdxformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/lock.h"

namespace xbase {

using namespace cdx;

namespace {

// Pages kept per index file (16 MB at most): the upper levels of any tree
// and the leaves last used, as a database pager keeps its cache; a large
// table's index is never held whole.
constexpr size_t kCachedPages = 32768;

[[noreturn]] void damaged(const std::string& path, const std::string& why) {
    throw Error(kIndexMismatch, "Index file is damaged (" + why + ").", path);
}

}  // namespace

void PageFile::close() {
    try {
        // Deferred pages have to reach the file while its descriptor is still open. The cache
        // itself is kept and serves again after reopen().
        flushDeferred();
        file_.close();
    } catch (const Error&) {
        // Read only: nothing was written that a close could lose.
    }
}

bool PageFile::reopen() {
    if (file_.isOpen()) return true;
    try {
        File f = File::open(path_, writable_ ? O_RDWR : O_RDONLY);
        struct stat st {};
        // The cache may still hold pages of the file first opened, so a different file now found
        // under the same path is refused rather than mixed with them.
        if (::fstat(f.fd(), &st) != 0 || uint64_t(st.st_dev) != device_ ||
            uint64_t(st.st_ino) != inode_)
            return false;
        file_ = std::move(f);
    } catch (const Error&) {
        return false;
    }
    return true;
}

// Decoded leaves kept at most, in bytes, beside the pages themselves.
constexpr size_t kDecodedBytes = 16 << 20;

// A hit needs the same length as well as the same offset: a page cached with 512 bytes and now
// asked for with 1024 is dropped and read again. The reference returned survives later insertions,
// since an unordered_map does not move its elements, but not the eviction of its page.
PageFile::Page& PageFile::fetch(uint32_t off, size_t n) {
    auto it = pages_.find(off);
    if (it != pages_.end() && it->second.bytes.size() == n) {
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second;
    }
    // The size is remembered to spare a call per read and asked for again when a page seems to lie
    // beyond it. The sum is made in 64 bits, because an offset near 4 GiB plus n would wrap in 32.
    if (uint64_t(off) + n > size_) {
        size_ = file_.size();  // a writer may have grown it
        if (uint64_t(off) + n > size_) damaged(path_, "pointer past the end of the file");
    }
    if (it != pages_.end()) {
        // Deferred bytes exist nowhere but in this page, so they are written before it is erased.
        if (dirty_.count(off)) writeOut(off, it->second);
        if (it->second.leaf) decodedBytes_ -= it->second.leaf->keys.size();
        ages_.erase(it->second.age);
        pages_.erase(it);
    }
    writeOutPending();  // a page read from the file may lie under one
    std::vector<uint8_t> bytes(n);
    // The read comes before the map entry is made, so a failed read leaves no half-filled page in
    // the cache.
    if (file_.readAt(bytes.data(), n, off) != n) damaged(path_, "short read");
    ages_.push_front(off);
    Page& p = pages_[off];
    p.age = ages_.begin();
    p.bytes = std::move(bytes);
    evict();
    return p;
}

void PageFile::evict() {
    // Two limits apply: the number of pages, and the key bytes of decoded leaves (record numbers
    // are not counted). Pages go from the old end of ages_, and the second limit stops at one
    // page, so the page at the front stays.
    while (pages_.size() > kCachedPages || (decodedBytes_ > kDecodedBytes && pages_.size() > 1)) {
        auto it = pages_.find(ages_.back());
        if (dirty_.count(it->first)) writeOut(it->first, it->second);
        if (it->second.leaf) decodedBytes_ -= it->second.leaf->keys.size();
        pages_.erase(it);
        ages_.pop_back();
    }
}

const uint8_t* PageFile::page(uint32_t off, size_t n) {
    return fetch(off, n).bytes.data();
}

const LeafEntries& PageFile::leaf(uint32_t off, size_t kl, char pad) {
    Page& p = fetch(off, kPageSize);
    if (p.leaf) return *p.leaf;
    const uint8_t* n = p.bytes.data();
    // An interior page has another layout, and decoding it as a leaf would give meaningless
    // entries, so the attribute is tested first.
    if (!(le16(n + NodeHeader::kAttributes) & kNodeLeaf)) damaged(path_, "leaf expected");
    auto e = std::make_unique<LeafEntries>();
    e->left = le32(n + NodeHeader::kLeft);
    e->right = le32(n + NodeHeader::kRight);
    decodeLeaf(n, kl, pad, path_, e->keys, e->recnos);
    decodedBytes_ += e->keys.size();
    p.leaf = std::move(e);
    const LeafEntries& out = *p.leaf;
    evict();  // never the page just used: it is the newest
    return out;
}

// write() throws away the decoded form of a page it changes; this puts back one the caller already
// has. If the page is not cached nothing is kept, and leaf() decodes it when next asked.
void PageFile::keepLeaf(uint32_t off, LeafEntries entries) {
    auto it = pages_.find(off);
    if (it == pages_.end() || it->second.bytes.size() != kPageSize) return;
    Page& p = it->second;
    if (p.leaf) decodedBytes_ -= p.leaf->keys.size();
    p.leaf = std::make_unique<LeafEntries>(std::move(entries));
    decodedBytes_ += p.leaf->keys.size();
    ages_.splice(ages_.begin(), ages_, p.age);
    evict();
}

bool PageFile::checkVersion(uint32_t headerOff) {
    // The counter may itself sit in a cached header page whose write was deferred, and the direct
    // read below would then see the old value.
    writeOutPending();
    uint8_t v[4];
    if (file_.readAt(v, 4, uint64_t(headerOff) + TagHeader::kVersion) != 4)
        damaged(path_, "tag header cut short");
    uint32_t now = le32(v);
    auto [it, fresh] = versions_.try_emplace(headerOff, now);
    // A header seen for the first time has no earlier counter to differ from, so it reports no
    // change. A real change drops the pages of every tag in the file, since they share one cache.
    if (fresh || it->second == now) return false;
    it->second = now;
    dropCache();
    return true;
}

void PageFile::dropCache() {
    // Pending pages are written before the cache goes, or their changes would be lost. Pointers
    // from page() and leaf() are dead after this.
    writeOutPending();
    pages_.clear();
    ages_.clear();
    decodedBytes_ = 0;
    size_ = file_.size();
}

// ------------------------------------------------------------------ trees

TagTree::TagTree(std::shared_ptr<PageFile> file, uint32_t headerOff, uint32_t root,
                 size_t keyLength, char pad)
    : file_(std::move(file)), headerOff_(headerOff), root_(root), kl_(keyLength), pad_(pad) {
    // The order matters: with the root read first, a change landing between the two reads would be
    // recorded as seen while the old root stayed cached.
    file_->checkVersion(headerOff_);  // the counter the pages read from now on go with
    // The root, looked at now: a tree damaged there is known at the open.
    const uint8_t* n = file_->page(root_);
    if (le16(n + NodeHeader::kAttributes) & kNodeLeaf) {
        leaf(root_);
    } else {
        const size_t count = le16(n + NodeHeader::kKeyCount);
        if (count == 0 || count * (kl_ + 8) > kInteriorSpace)
            damaged(file_->path(), "bad interior node");
    }
}

void TagTree::refresh() {
    if (stable_ || !file_->checkVersion(headerOff_)) return;
    // Changed in place: the root may have moved with a split.
    root_ = le32(file_->page(headerOff_, kHeaderSize) + TagHeader::kRoot);
}

// The result points into the cache and is meant for immediate use; at() copies the key out for
// places that must last longer.
TagTree::Leaf TagTree::leaf(uint32_t off) {
    return Leaf{off, &file_->leaf(off, kl_, pad_)};
}

// below must be true for a leading run of entries and false from there on, or the binary search
// goes astray. The depth limit ends a descent whose child pointers lead back to a page above.
template <class Below>
uint32_t TagTree::descend(Below&& below, std::vector<Step>* path) {
    if (path) path->clear();
    uint32_t off = root_;
    for (int depth = 0;; ++depth) {
        if (depth > 32) damaged(file_->path(), "tree too deep");
        const uint8_t* n = file_->page(off);
        if (le16(n + NodeHeader::kAttributes) & kNodeLeaf) return off;
        const size_t count = le16(n + NodeHeader::kKeyCount);
        // An entry takes kl_ + 8 bytes: the key, a record number and a child offset of 4 bytes
        // each. The count is checked against the page's space before it is used to address
        // entries.
        if (count == 0 || count * (kl_ + 8) > kInteriorSpace)
            damaged(file_->path(), "bad interior node");
        // Each entry carries the greatest key of its child: the first child
        // whose greatest is not below the target holds it.
        size_t lo = 0, hi = count;
        // Finds the first entry that is not below the target. With greatest keys 10, 20, 30 and
        // target 15, mid 1 (20) sets hi to 1, mid 0 (10) sets lo to 1, and child 1 is taken.
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            const uint8_t* e = n + NodeHeader::kSize + mid * (kl_ + 8);
            if (below(std::string_view(reinterpret_cast<const char*>(e), kl_), be32(e + kl_)))
                lo = mid + 1;
            else
                hi = mid;
        }
        // A search has nothing to find past the greatest key and gets kNone. An insert needs a
        // leaf all the same and goes to the last child, whose greatest key is mended afterwards.
        if (lo == count) {  // past every key
            if (!path) return kNone;
            lo = count - 1;
        }
        if (path) path->push_back({off, lo});
        // The child offset follows the key and the record number and is big-endian, unlike the
        // little-endian sibling links in the node header.
        off = be32(n + NodeHeader::kSize + lo * (kl_ + 8) + kl_ + 4);
    }
}

TreePos TagTree::at(const Leaf& l, size_t i) const {
    TreePos p;
    p.leaf = l.off;
    p.index = int(i);
    p.recno = l.recno(i);
    p.key.assign(l.key(i, kl_));
    return p;
}

TreePos TagTree::first() {
    // A target nothing is below leads to child 0 at each level, and so to the leftmost leaf.
    uint32_t off = descend([](std::string_view, uint32_t) { return false; });
    for (int hops = 0; off != kNone; ++hops) {
        Leaf l = leaf(off);
        if (l.size() > 0) return at(l, 0);
        // Only empty leaves keep this loop going, so the limit of 1,048,576 hops is reached by a
        // chain that circles through them.
        if (hops > 1 << 20) damaged(file_->path(), "leaf chain loops");
        off = l.right();  // an empty leaf (an empty tag has one)
    }
    return {};
}

// Follows the last child by hand, because descend() without a path gives kNone for a target past
// every key. Empty leaves at the end are passed by their left links.
TreePos TagTree::last() {
    uint32_t off = root_;
    for (int depth = 0;; ++depth) {
        if (depth > 32) damaged(file_->path(), "tree too deep");
        const uint8_t* n = file_->page(off);
        if (le16(n + NodeHeader::kAttributes) & kNodeLeaf) break;
        const size_t count = le16(n + NodeHeader::kKeyCount);
        if (count == 0 || count * (kl_ + 8) > kInteriorSpace)
            damaged(file_->path(), "bad interior node");
        off = be32(n + NodeHeader::kSize + (count - 1) * (kl_ + 8) + kl_ + 4);
    }
    for (int hops = 0; off != kNone; ++hops) {
        Leaf l = leaf(off);
        if (l.size() > 0) return at(l, l.size() - 1);
        if (hops > 1 << 20) damaged(file_->path(), "leaf chain loops");
        off = l.left();
    }
    return {};
}

// Only the first probe.size() bytes of a key are compared, so probe may not be longer than a key.
// With keys ABA, ABC, AC and probe AB, the result is ABA, or AC when after is set, since both AB
// keys then count as below.
TreePos TagTree::lowerBound(std::string_view probe, bool after) {
    auto below = [&](std::string_view k, uint32_t) {
        int c = std::memcmp(k.data(), probe.data(), probe.size());
        return after ? c <= 0 : c < 0;
    };
    for (uint32_t off = descend(below); off != kNone;) {
        Leaf l = leaf(off);
        for (size_t i = 0; i < l.size(); ++i)
            if (!below(l.key(i, kl_), l.recno(i))) return at(l, i);
        off = l.right();  // an interior key that was not the greatest of its child
    }
    return {};
}

// Equal keys are ordered by record number: for the target (A, 7) an entry (A, 5) is below and (A,
// 7) is not. key must hold kl_ bytes.
TreePos TagTree::atOrAfter(std::string_view key, uint32_t recno) {
    auto below = [&](std::string_view k, uint32_t r) {
        int c = std::memcmp(k.data(), key.data(), kl_);
        return c < 0 || (c == 0 && r < recno);
    };
    for (uint32_t off = descend(below); off != kNone;) {
        Leaf l = leaf(off);
        for (size_t i = 0; i < l.size(); ++i)
            if (!below(l.key(i, kl_), l.recno(i))) return at(l, i);
        off = l.right();
    }
    return {};
}

bool TagTree::next(TreePos& p) {
    if (!p.valid()) return false;
    uint32_t off = p.leaf;
    size_t i = size_t(p.index) + 1;
    for (int hops = 0; off != kNone; ++hops) {
        Leaf l = leaf(off);
        // A leaf that has shrunk since p was taken may no longer reach this index; the walk then
        // goes on with the first entry of the next leaf.
        if (i < l.size()) {
            p = at(l, i);
            return true;
        }
        if (hops > 1 << 20) damaged(file_->path(), "leaf chain loops");
        off = l.right();
        i = 0;
    }
    p = {};
    return false;
}

bool TagTree::prev(TreePos& p) {
    if (!p.valid()) return false;
    uint32_t off = p.leaf;
    long i = long(p.index) - 1;
    for (int hops = 0; off != kNone; ++hops) {
        Leaf l = leaf(off);
        // Brings both the large value set below and an index left over from a leaf that has since
        // shrunk down to the last entry. For an empty leaf this gives -1, and the walk moves left
        // again.
        if (i >= long(l.size())) i = long(l.size()) - 1;
        if (i >= 0) {
            p = at(l, size_t(i));
            return true;
        }
        if (hops > 1 << 20) damaged(file_->path(), "leaf chain loops");
        off = l.left();
        i = 1L << 30;  // the last entry of the leaf on the left
    }
    p = {};
    return false;
}

}  // namespace xbase

// ============================================================ changes in place

namespace xbase {

PageFile::PageFile(const std::string& hostPath, bool writable)
    : path_(hostPath), file_(File::open(hostPath, writable ? O_RDWR : O_RDONLY)),
      writable_(writable) {
    struct stat st {};
    // The identity of the file first opened, which reopen() compares with what the path names
    // later.
    if (::fstat(file_.fd(), &st) == 0) {
        device_ = uint64_t(st.st_dev);
        inode_ = uint64_t(st.st_ino);
    }
    size_ = file_.size();
}

void PageFile::writeOut(uint32_t off, Page& p) {
    file_.writeAt(p.bytes.data(), p.bytes.size(), off);
    dirty_.erase(off);
}

// Brings the file up to date before a direct read of it, without ending the deferral. A page
// leaves dirty_ after its write, so one whose write throws stays marked.
void PageFile::writeOutPending() {
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        const uint32_t off = *it;
        auto p = pages_.find(off);
        if (p != pages_.end()) file_.writeAt(p->second.bytes.data(), p->second.bytes.size(), off);
        it = dirty_.erase(it);
    }
}

void PageFile::flushDeferred() {
    writeOutPending();
    deferring_ = false;
}

void PageFile::write(uint32_t off, const uint8_t* bytes, size_t n) {
    // Cached pages holding any of these bytes follow (a header is 1024
    // bytes at a page boundary, a node 512).
    const uint32_t first = off - off % kPageSize;
    // A cached header may start one page before the one holding off: a write at 1540 falls in page
    // 1536, but also in a header cached at 1024 with 1024 bytes. For off below 512 both candidates
    // are 0, and the same bytes are copied twice.
    const uint32_t candidates[2] = {first, first >= kPageSize ? first - uint32_t(kPageSize) : first};
    bool deferred = false;
    if (deferring_)
        for (uint32_t at : candidates) {
            auto it = pages_.find(at);
            // A write is held back only if one cached page holds all of it; bytes outside that
            // page would otherwise reach neither the cache nor the file.
            if (it != pages_.end() && at <= off && uint64_t(off) + n <= at + it->second.bytes.size()) {
                dirty_.insert(at);
                deferred = true;
                break;
            }
        }
    if (!deferred) file_.writeAt(bytes, n, off);
    if (uint64_t(off) + n > size_) size_ = uint64_t(off) + n;
    for (uint32_t at : candidates) {
        auto it = pages_.find(at);
        if (it == pages_.end()) continue;
        Page& p = it->second;
        // The part of the write that falls within this page. For 4 bytes at 1540 and a header
        // cached at 1024, from is 1540 and to is 1544, copied to position 516 of the page.
        uint64_t from = std::max<uint64_t>(at, off), to = std::min<uint64_t>(at + p.bytes.size(), uint64_t(off) + n);
        if (from >= to) continue;
        std::memcpy(p.bytes.data() + (from - at), bytes + (from - off), size_t(to - from));
        // The decoded entries no longer match the bytes. A Leaf taken from this page before the
        // write now points to freed memory, so its callers copy what they need first.
        if (p.leaf) {
            decodedBytes_ -= p.leaf->keys.size();
            p.leaf.reset();
        }
    }
}

uint32_t PageFile::allocate() {
    writeOutPending();
    uint8_t h[4];
    file_.readAt(h, 4, TagHeader::kFreeList);
    uint32_t head = le32(h);
    // The free list is used only if its head is aligned, lies wholly inside the file and is marked
    // free; otherwise the file grows. A free page keeps the offset of the next one in its left
    // link, which becomes the new head.
    if (head != kNone && head % kPageSize == 0 && uint64_t(head) + kPageSize <= file_.size()) {
        uint8_t n[8];
        file_.readAt(n, 8, head);
        if (le16(n + NodeHeader::kAttributes) == kNodeFree) {
            write(TagHeader::kFreeList, n + NodeHeader::kLeft, 4);
            return head;
        }
    }
    uint64_t end = file_.size();
    // Rounds up to a page boundary: an end of 1300 gives 1300 + 236 = 1536, and 1536 stays as it
    // is.
    end += (kPageSize - end % kPageSize) % kPageSize;
    if (end + kPageSize > 0xFFFFFFFFull) damaged(path_, "index file full");
    uint8_t zero[kPageSize] = {};
    // The file has to grow at once, because a split allocates several pages before filling them;
    // without this write the next call would return the same offset.
    write(uint32_t(end), zero, kPageSize);
    return uint32_t(end);
}

void PageFile::release(uint32_t off) {
    writeOutPending();
    uint8_t h[4];
    file_.readAt(h, 4, TagHeader::kFreeList);
    uint8_t n[kPageSize] = {};
    putLe16(n + NodeHeader::kAttributes, kNodeFree);
    // The page takes the old head as its link before the header names it, so the list is whole
    // between the two writes.
    std::memcpy(n + NodeHeader::kLeft, h, 4);
    putLe32(n + NodeHeader::kRight, kNone);
    write(off, n, kPageSize);
    uint8_t o[4];
    putLe32(o, off);
    write(TagHeader::kFreeList, o, 4);
}

void PageFile::bumpVersion(uint32_t headerOff, bool alone) {
    writeOutPending();
    uint8_t v[4];
    auto seen = versions_.find(headerOff);
    uint32_t next;
    // The remembered counter stands in for the file's only when the table is held alone and this
    // object has already bumped the tag since forgetOwnBumps(). In other cases another writer may
    // have moved it, so it is read from the file.
    if (alone && seen != versions_.end() && ownBumps_.count(headerOff)) {
        next = seen->second + 1;  // ours since the hold began: no one else writes
    } else {
        file_.readAt(v, 4, uint64_t(headerOff) + TagHeader::kVersion);
        next = le32(v) + 1;
    }
    putLe32(v, next);
    write(headerOff + TagHeader::kVersion, v, 4);
    versions_[headerOff] = next;  // our own change: the cache is current
    ownBumps_.insert(headerOff);
}

bool PageFile::changing() {
    writeOutPending();
    uint8_t b = 0;
    // A file too short to hold the mark counts as not being changed.
    return file_.readAt(&b, 1, TagHeader::kOwnChanging) == 1 && b != 0;
}

void PageFile::setChanging(bool on) {
    uint8_t b = on ? 1 : 0;
    write(TagHeader::kOwnChanging, &b, 1);
}

void PageFile::setWrittenFor(uint32_t records, uint64_t tableSize, bool clearChanging) {
    // The mark's byte follows the table's count and size: one write for
    // both at the end of a change.
    static_assert(TagHeader::kOwnChanging == TagHeader::kOwnRecords + 12);
    uint8_t b[13] = {};
    putLe32(b, records);
    putLe64(b + 4, tableSize);
    // Bytes 0 to 3 hold the count, 4 to 11 the size, and byte 12 stays zero, so writing 13 bytes
    // clears the mark and writing 12 leaves it alone.
    write(TagHeader::kOwnRecords, b, clearChanging ? 13 : 12);
}

uint32_t PageFile::writtenForRecords() {
    writeOutPending();
    uint8_t b[4] = {};
    // The buffer starts as zeros, so a file too short to hold the count gives 0.
    file_.readAt(b, 4, TagHeader::kOwnRecords);
    return le32(b);
}

bool PageFile::lock(bool write) {
    return lock::lockWithRetry(file_.fd(), lock::kIndexByte, 1,
                               write ? lock::Mode::Write : lock::Mode::Read);
}

void PageFile::unlock() {
    lock::unlock(file_.fd(), lock::kIndexByte, 1);
}

// ------------------------------------------------------------------ trees

uint32_t TagTree::pathTo(std::string_view key, uint32_t recno, std::vector<Step>& path) {
    // This is the order atOrAfter() uses. Because a path is passed, the result is a leaf even for
    // a key past every other.
    return descend(
        [&](std::string_view k, uint32_t r) {
            int c = std::memcmp(k.data(), key.data(), kl_);
            return c < 0 || (c == 0 && r < recno);
        },
        &path);
}

// The entries are copied out, since the page they come from is about to be overwritten and may be
// evicted by the allocations of a split.
std::vector<TagTree::Interior> TagTree::readInterior(uint32_t off) {
    const uint8_t* n = file_->page(off);
    const size_t count = le16(n + NodeHeader::kKeyCount);
    std::vector<Interior> out;
    out.reserve(count + 1);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = n + NodeHeader::kSize + i * (kl_ + 8);
        out.push_back({std::string(reinterpret_cast<const char*>(e), kl_), be32(e + kl_),
                       be32(e + kl_ + 4)});
    }
    return out;
}

void TagTree::writeInterior(uint32_t off, uint16_t attributes, uint32_t left, uint32_t right,
                            const Interior* entries, size_t count) {
    uint8_t n[kPageSize] = {};
    putLe16(n + NodeHeader::kAttributes, attributes);
    putLe16(n + NodeHeader::kKeyCount, uint16_t(count));
    putLe32(n + NodeHeader::kLeft, left);
    putLe32(n + NodeHeader::kRight, right);
    for (size_t j = 0; j < count; ++j) {
        uint8_t* e = n + NodeHeader::kSize + j * (kl_ + 8);
        std::memcpy(e, entries[j].key.data(), kl_);
        putBe32(e + kl_, entries[j].recno);
        putBe32(e + kl_ + 4, entries[j].child);
    }
    file_->write(off, n, kPageSize);
}

// The page keeps its offset, so root_ and the tag header stay right, even when an interior root
// turns into a leaf here.
void TagTree::emptyRoot(uint32_t off) {
    uint8_t n[kPageSize];
    packLeaf(n, nullptr, 0, kl_, pad_, pad_ == ' ', leafPacking(0, kl_));
    putLe16(n + NodeHeader::kAttributes, kNodeLeaf | kNodeRoot);
    file_->write(off, n, kPageSize);
}

void TagTree::unlinkAndFree(uint32_t off, uint32_t left, uint32_t right) {
    uint8_t b[4];
    // The neighbours are joined first and the page released after. Both links are passed in by the
    // caller, as release() overwrites them in the page with its free-list link.
    if (left != kNone) {
        putLe32(b, right);
        file_->write(left + NodeHeader::kRight, b, 4);
    }
    if (right != kNone) {
        putLe32(b, left);
        file_->write(right + NodeHeader::kLeft, b, 4);
    }
    file_->release(off);
}

void TagTree::setRoot(uint32_t off) {
    root_ = off;
    uint8_t b[4];
    putLe32(b, off);
    file_->write(headerOff_ + TagHeader::kRoot, b, 4);
}

// The new entry goes before the first one greater in key, then record number: (A, 3) into (A, 1),
// (A, 5), (C, 2) gets position 1. An entry already present leaves the file untouched.
void TagTree::insert(std::string_view key, uint32_t recno) {
    std::vector<Step> path;
    uint32_t off = pathTo(key, recno, path);
    Leaf l = leaf(off);
    const size_t n = l.size();
    size_t lo = n;
    for (size_t i = 0; i < n; ++i) {
        int c = std::memcmp(l.key(i, kl_).data(), key.data(), kl_);
        if (c == 0 && l.recno(i) == recno) return;  // there already
        if (lo == n && (c > 0 || (c == 0 && l.recno(i) > recno))) lo = i;
    }
    // One flat copy (the decoded leaf goes with the first write).
    LeafEntries e;
    // An append is tried only past the last entry of a leaf that has one, since the new key is
    // packed against its predecessor. On false nothing was written and e is still empty.
    if (lo == n && n > 0 && appendToLeaf(path, off, l, key, recno, e)) return;
    e.keys.reserve((n + 1) * kl_);
    e.keys.append(l.e->keys, 0, lo * kl_);
    e.keys.append(key.data(), kl_);
    e.keys.append(l.e->keys, lo * kl_, (n - lo) * kl_);
    e.recnos.reserve(n + 1);
    e.recnos.assign(l.e->recnos.begin(), l.e->recnos.begin() + std::ptrdiff_t(lo));
    e.recnos.push_back(recno);
    e.recnos.insert(e.recnos.end(), l.e->recnos.begin() + std::ptrdiff_t(lo), l.e->recnos.end());
    rewriteLeaf(path, off, e);
}

void TagTree::remove(std::string_view key, uint32_t recno) {
    std::vector<Step> path;
    uint32_t off = pathTo(key, recno, path);
    Leaf l = leaf(off);
    const size_t n = l.size();
    size_t at = n;
    for (size_t i = 0; i < n; ++i)
        if (l.recno(i) == recno && std::memcmp(l.key(i, kl_).data(), key.data(), kl_) == 0) {
            at = i;
            break;
        }
    // Unlike a repeated insert, a missing entry is an error here: the index no longer agrees with
    // what the caller believes it holds.
    if (at == n) damaged(file_->path(), "key to remove not found");
    LeafEntries e;
    e.keys.reserve((n - 1) * kl_);
    e.keys.append(l.e->keys, 0, at * kl_);
    e.keys.append(l.e->keys, (at + 1) * kl_, (n - at - 1) * kl_);
    e.recnos.reserve(n - 1);
    e.recnos.assign(l.e->recnos.begin(), l.e->recnos.begin() + std::ptrdiff_t(at));
    e.recnos.insert(e.recnos.end(), l.e->recnos.begin() + std::ptrdiff_t(at + 1), l.e->recnos.end());
    rewriteLeaf(path, off, e);
}

// A key after every other of its leaf (the common case of records appended
// in key order) is added at the page's end when it fits in the page's own
// packing: the bytes a repacking of the whole leaf would give, at the cost
// of one entry.
bool TagTree::appendToLeaf(std::vector<Step>& path, uint32_t off, const Leaf& l,
                           std::string_view key, uint32_t recno, LeafEntries& e) {
    const uint8_t* old = file_->page(off);
    const size_t n = l.size();
    const size_t eb = old[LeafHeader::kEntryBytes];
    const int recBits = old[LeafHeader::kRecnoBits], dupBits = old[LeafHeader::kDupBits];
    const uint32_t recMask = le32(old + LeafHeader::kRecnoMask);
    const uint8_t dupMask = old[LeafHeader::kDupMask], trailMask = old[LeafHeader::kTrailMask];
    const size_t free = le16(old + LeafHeader::kFreeSpace);
    // The limits the arithmetic below relies on: an entry must fit the 64-bit value it is built
    // in, shifts must stay under 64, and free may not exceed kLeafSpace before it is subtracted
    // from it. The record number must also fit the page's field.
    if (le16(old + NodeHeader::kKeyCount) != n || eb == 0 || eb > 8 || recBits + dupBits >= 64 ||
        free > kLeafSpace || n * eb > kLeafSpace - free || (recno & ~recMask) != 0)
        return false;
    // Our own packing gives the record number a field of its own size.
    uint32_t maxRec = recno;
    for (uint32_t r : l.e->recnos) maxRec = std::max(maxRec, r);
    // If the highest record number now calls for another entry size, the whole leaf has to be
    // packed again by rewriteLeaf().
    if (leafPacking(maxRec, kl_).entryBytes != eb) return false;
    const size_t trail = pad_ == ' ' ? trailingPadBytes(key.data(), kl_, pad_) : 0;
    const std::string_view prev = l.key(n - 1, kl_);
    // The shared prefix is sought only in the part before the trailing pad, so no byte is counted
    // twice. With 10-byte keys, SMYTHE after SMITH has 4 trailing blanks and a prefix of 2, so the
    // 4 bytes YTHE are stored.
    const size_t dup = commonPrefixBytes(key.data(), prev.data(), kl_ - trail);
    const size_t len = kl_ - dup - trail;
    if (dup > dupMask || trail > trailMask || eb + len > free) return false;
    uint8_t pg[kPageSize];
    std::memcpy(pg, old, kPageSize);
    // Entries grow up from the leaf header and key bytes grow down from the page's end. With 10
    // entries of 3 bytes and 100 key bytes in use, the lowest key byte is at 512 - 100 = 412, and
    // a new key of 4 bytes starts at 408.
    const size_t keyPos = kPageSize - (kLeafSpace - free - n * eb);
    // Record number in the low bits, then the prefix count, then the trailing count, stored low
    // byte first. With fields of 16, 4 and 4 bits, record 5, prefix 2 and trail 4 give 0x420005,
    // stored as 05 00 42.
    const uint64_t v = uint64_t(recno) | (uint64_t(dup) << recBits) |
                       (uint64_t(trail) << (recBits + dupBits));
    for (size_t b = 0; b < eb; ++b) pg[LeafHeader::kSize + n * eb + b] = uint8_t(v >> (8 * b));
    std::memcpy(pg + keyPos - len, key.data() + dup, len);
    putLe16(pg + NodeHeader::kKeyCount, uint16_t(n + 1));
    putLe16(pg + LeafHeader::kFreeSpace, uint16_t(free - eb - len));
    // Filled before the write below, which frees the decoded leaf that l points into.
    e.left = l.left();
    e.right = l.right();
    e.keys.reserve((n + 1) * kl_);
    e.keys.assign(l.e->keys);
    e.keys.append(key.data(), kl_);
    e.recnos.reserve(n + 1);
    e.recnos.assign(l.e->recnos.begin(), l.e->recnos.end());
    e.recnos.push_back(recno);
    file_->write(off, pg, kPageSize);
    file_->keepLeaf(off, std::move(e));
    // The new entry is now the leaf's greatest, so the parent has to show it. A leaf that is the
    // root has no parent.
    if (!path.empty()) mendParent(path, path.size() - 1, key.substr(0, kl_), recno);
    return true;
}

// Three outcomes: an empty leaf is freed and its parent entry removed, a leaf that fits is written
// in place, and one that does not is split, with the pieces handed to the parent. path is empty
// when the leaf is the root.
void TagTree::rewriteLeaf(std::vector<Step>& path, uint32_t off, LeafEntries& entries) {
    const bool isRoot = path.empty();
    const uint8_t* old = file_->page(off);
    const uint32_t left = le32(old + NodeHeader::kLeft), right = le32(old + NodeHeader::kRight);
    const bool trail = pad_ == ' ';
    if (entries.size() == 0) {
        if (isRoot) return emptyRoot(off);
        unlinkAndFree(off, left, right);
        replaceChild(path, path.size() - 1, {});
        return;
    }
    std::vector<CdxEntry> view;
    view.reserve(entries.size());
    uint32_t maxRec = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // These views point into entries.keys, so entries must stay as it is until the packing is
        // done.
        view.push_back({entries.key(i, kl_), entries.recnos[i]});
        maxRec = std::max(maxRec, entries.recnos[i]);
    }
    const LeafPacking packing = leafPacking(maxRec, kl_);
    // Pieces of at most half the entries each while more than one page is
    // needed, so that both halves of a split have room to grow.
    std::vector<std::pair<uint32_t, size_t>> pieces;  // page, entries in it
    std::vector<std::vector<uint8_t>> pages;
    size_t done = 0;
    while (done < view.size()) {
        size_t cap = view.size() - done;
        std::vector<uint8_t> page(kPageSize);
        size_t got = packLeaf(page.data(), view.data() + done, cap, kl_, pad_, trail, packing);
        // Only the first piece is cut back. With 41 entries of which 40 fit, it takes min(40, 21)
        // = 21 and the remaining 20 go to the next page; later pieces take as many as fit.
        if (got < cap && done == 0) {
            got = packLeaf(page.data(), view.data(), std::min(got, (view.size() + 1) / 2), kl_, pad_,
                           trail, packing);
        }
        // Without this check a piece holding nothing would keep the loop from advancing.
        if (got == 0) damaged(file_->path(), "key longer than a leaf");
        // The first piece stays at the old offset, so the left neighbour's link to it remains
        // right.
        pieces.push_back({pieces.empty() ? off : file_->allocate(), got});
        pages.push_back(std::move(page));
        done += got;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        uint8_t* pg = pages[i].data();
        putLe32(pg + NodeHeader::kLeft, i == 0 ? left : pieces[i - 1].first);
        putLe32(pg + NodeHeader::kRight, i + 1 == pieces.size() ? right : pieces[i + 1].first);
        if (isRoot && pieces.size() == 1) putLe16(pg + NodeHeader::kAttributes, kNodeLeaf | kNodeRoot);
    }
    // New pages first, the old one (still reachable) last.
    for (size_t i = pieces.size(); i-- > 0;) file_->write(pieces[i].first, pages[i].data(), kPageSize);
    // The right neighbour must now point back to the last piece, or a backward walk would skip the
    // new pages.
    if (pieces.size() > 1 && right != kNone) {
        uint8_t b[4];
        putLe32(b, pieces.back().first);
        file_->write(right + NodeHeader::kLeft, b, 4);
    }
    std::vector<Interior> up;
    size_t last = 0;
    for (auto& [pg, count] : pieces) {
        // last runs over the entries placed so far: pieces of 21 and 20 give 21 and 41, so entries
        // 20 and 40 are the greatest keys passed up.
        last += count;
        up.push_back({std::string(entries.key(last - 1, kl_)), entries.recnos[last - 1], pg});
    }
    if (pieces.size() == 1) {
        // The page decodes to these entries: kept decoded, as a read would.
        entries.left = left;
        entries.right = right;
        file_->keepLeaf(off, std::move(entries));
        if (!isRoot) mendParent(path, path.size() - 1, up[0].key, up[0].recno);
        return;
    }
    if (isRoot) {
        // The root leaf split: a new interior root above the pieces.
        uint32_t root = file_->allocate();
        // The new root is written before the header names it. The old root page lives on as the
        // first piece, without the root flag.
        writeInterior(root, kNodeRoot, kNone, kNone, up.data(), up.size());
        setRoot(root);
        return;
    }
    replaceChild(path, path.size() - 1, up);
}

// One entry gives way to none (child freed) or several (child split). The index in path[level] may
// no longer name the same child afterwards, but the steps above it still hold.
void TagTree::replaceChild(std::vector<Step>& path, size_t level, std::vector<Interior> pieces) {
    std::vector<Interior> entries = readInterior(path[level].off);
    const size_t idx = path[level].idx;
    if (idx >= entries.size()) damaged(file_->path(), "bad interior step");
    entries.erase(entries.begin() + std::ptrdiff_t(idx));
    entries.insert(entries.begin() + std::ptrdiff_t(idx), pieces.begin(), pieces.end());
    rewriteInterior(path, level, entries);
}

void TagTree::mendParent(std::vector<Step>& path, size_t level, std::string_view key,
                         uint32_t recno) {
    {
        // Unchanged (the common case of a key inside the child's range):
        // nothing to decode.
        const uint8_t* n = file_->page(path[level].off);
        const size_t count = le16(n + NodeHeader::kKeyCount);
        if (path[level].idx < count && key.size() == kl_) {
            const uint8_t* e = n + NodeHeader::kSize + path[level].idx * (kl_ + 8);
            if (be32(e + kl_) == recno && std::memcmp(e, key.data(), kl_) == 0) return;
        }
    }
    std::vector<Interior> entries = readInterior(path[level].off);
    if (path[level].idx >= entries.size()) damaged(file_->path(), "bad interior step");
    Interior& e = entries[path[level].idx];
    if (e.key == key && e.recno == recno) return;
    e.key.assign(key);
    e.recno = recno;
    // The rewrite calls back here for the level above, so a new greatest key climbs until it
    // reaches the root or a level whose entry already agrees.
    rewriteInterior(path, level, entries);
}

void TagTree::rewriteInterior(std::vector<Step>& path, size_t level,
                              std::vector<Interior>& entries) {
    const uint32_t off = path[level].off;
    const bool isRoot = level == 0;
    const uint8_t* old = file_->page(off);
    const uint32_t left = le32(old + NodeHeader::kLeft), right = le32(old + NodeHeader::kRight);
    // A node without children is freed like an empty leaf, and the removal goes on one level up. A
    // root left with a single child stays: the tree loses its height when the last entry goes, not
    // before.
    if (entries.empty()) {
        if (isRoot) return emptyRoot(off);  // the tree is empty again
        unlinkAndFree(off, left, right);
        replaceChild(path, level - 1, {});
        return;
    }
    const size_t perNode = kInteriorSpace / (kl_ + 8);
    // Rounded up: with room for 27 entries per node, 29 give (29 + 26) / 27 = 2 parts, which the
    // bounds below divide into entries 0 to 13 and 14 to 28.
    const size_t parts = (entries.size() + perNode - 1) / perNode;
    std::vector<uint32_t> offs;
    // All offsets are needed before the first write, because each part is linked to its
    // neighbours. Part 0 keeps the old page, as in a leaf split.
    for (size_t i = 0; i < parts; ++i) offs.push_back(i == 0 ? off : file_->allocate());
    std::vector<Interior> up;
    for (size_t i = parts; i-- > 0;) {
        // Even parts; written from the last, the old page (reachable) last.
        size_t begin = entries.size() * i / parts, end = entries.size() * (i + 1) / parts;
        writeInterior(offs[i], isRoot && parts == 1 ? kNodeRoot : 0, i == 0 ? left : offs[i - 1],
                      i + 1 == parts ? right : offs[i + 1], entries.data() + begin, end - begin);
    }
    for (size_t i = 0; i < parts; ++i) {
        size_t end = entries.size() * (i + 1) / parts;
        up.push_back({entries[end - 1].key, entries[end - 1].recno, offs[i]});
    }
    if (parts > 1 && right != kNone) {
        uint8_t b[4];
        putLe32(b, offs.back());
        file_->write(right + NodeHeader::kLeft, b, 4);
    }
    if (parts == 1) {
        // The last entry may be a new one, and then the level above has to show it as this node's
        // greatest.
        if (!isRoot) mendParent(path, level - 1, up[0].key, up[0].recno);
        return;
    }
    // The root itself split, so the tree becomes one level higher.
    if (isRoot) {
        uint32_t root = file_->allocate();
        writeInterior(root, kNodeRoot, kNone, kNone, up.data(), up.size());
        setRoot(root);
        return;
    }
    // The parent gains parts - 1 entries and may itself split, which repeats this one level up.
    replaceChild(path, level - 1, up);
}

}  // namespace xbase
