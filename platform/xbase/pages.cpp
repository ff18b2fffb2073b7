#include "platform/xbase/pages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/xbase/cdx.h"
#include "platform/xbase/cdxformat.h"
#include "platform/xbase/error.h"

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

PageFile::PageFile(const std::string& hostPath)
    : path_(hostPath), file_(File::open(hostPath, O_RDONLY)) {
    struct stat st {};
    if (::fstat(file_.fd(), &st) == 0) {
        device_ = uint64_t(st.st_dev);
        inode_ = uint64_t(st.st_ino);
    }
    size_ = file_.size();
}

void PageFile::close() {
    try {
        file_.close();
    } catch (const Error&) {
        // Read only: nothing was written that a close could lose.
    }
}

bool PageFile::reopen() {
    if (file_.isOpen()) return true;
    try {
        File f = File::open(path_, O_RDONLY);
        struct stat st {};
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

PageFile::Page& PageFile::fetch(uint32_t off, size_t n) {
    auto it = pages_.find(off);
    if (it != pages_.end() && it->second.bytes.size() == n) {
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second;
    }
    if (uint64_t(off) + n > size_) {
        size_ = file_.size();  // a writer may have grown it
        if (uint64_t(off) + n > size_) damaged(path_, "pointer past the end of the file");
    }
    if (it != pages_.end()) {
        if (it->second.leaf) decodedBytes_ -= it->second.leaf->keys.size();
        ages_.erase(it->second.age);
        pages_.erase(it);
    }
    std::vector<uint8_t> bytes(n);
    if (file_.readAt(bytes.data(), n, off) != n) damaged(path_, "short read");
    ages_.push_front(off);
    Page& p = pages_[off];
    p.age = ages_.begin();
    p.bytes = std::move(bytes);
    evict();
    return p;
}

void PageFile::evict() {
    while (pages_.size() > kCachedPages || (decodedBytes_ > kDecodedBytes && pages_.size() > 1)) {
        auto it = pages_.find(ages_.back());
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

bool PageFile::checkVersion(uint32_t headerOff) {
    uint8_t v[4];
    if (file_.readAt(v, 4, uint64_t(headerOff) + TagHeader::kVersion) != 4)
        damaged(path_, "tag header cut short");
    uint32_t now = le32(v);
    auto [it, fresh] = versions_.try_emplace(headerOff, now);
    if (fresh || it->second == now) return false;
    it->second = now;
    dropCache();
    return true;
}

void PageFile::dropCache() {
    pages_.clear();
    ages_.clear();
    decodedBytes_ = 0;
    size_ = file_.size();
}

// ------------------------------------------------------------------ trees

TagTree::TagTree(std::shared_ptr<PageFile> file, uint32_t headerOff, uint32_t root,
                 size_t keyLength, char pad)
    : file_(std::move(file)), headerOff_(headerOff), root_(root), kl_(keyLength), pad_(pad) {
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

TagTree::Leaf TagTree::leaf(uint32_t off) {
    return Leaf{off, &file_->leaf(off, kl_, pad_)};
}

template <class Below>
uint32_t TagTree::descend(Below&& below) {
    uint32_t off = root_;
    for (int depth = 0;; ++depth) {
        if (depth > 32) damaged(file_->path(), "tree too deep");
        const uint8_t* n = file_->page(off);
        if (le16(n + NodeHeader::kAttributes) & kNodeLeaf) return off;
        const size_t count = le16(n + NodeHeader::kKeyCount);
        if (count == 0 || count * (kl_ + 8) > kInteriorSpace)
            damaged(file_->path(), "bad interior node");
        // Each entry carries the greatest key of its child: the first child
        // whose greatest is not below the target holds it.
        size_t lo = 0, hi = count;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            const uint8_t* e = n + NodeHeader::kSize + mid * (kl_ + 8);
            if (below(std::string_view(reinterpret_cast<const char*>(e), kl_), be32(e + kl_)))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == count) return kNone;  // past every key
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
    uint32_t off = descend([](std::string_view, uint32_t) { return false; });
    for (int hops = 0; off != kNone; ++hops) {
        Leaf l = leaf(off);
        if (l.size() > 0) return at(l, 0);
        if (hops > 1 << 20) damaged(file_->path(), "leaf chain loops");
        off = l.right();  // an empty leaf (an empty tag has one)
    }
    return {};
}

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
