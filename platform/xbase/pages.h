// One tag's B-tree read from its .cdx page by page: a seek reads the pages on
// its path, a walk the leaves as it goes. Pages are kept in a small cache per
// file, dropped when the tag header's change counter moves (a writer that
// changes pages in place bumps it).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/xbase/fileio.h"

namespace xbase {

// The entries of one leaf page, decoded.
struct LeafEntries {
    uint32_t left = 0, right = 0;
    std::string keys;  // key length bytes each
    std::vector<uint32_t> recnos;
    size_t size() const { return recnos.size(); }
    std::string_view key(size_t i, size_t kl) const {
        return std::string_view(keys).substr(i * kl, kl);
    }
};

class PageFile {
  public:
    // Opens hostPath, for writing pages in place when writable. Errors as
    // File::open.
    explicit PageFile(const std::string& hostPath, bool writable = false);
    bool writable() const { return writable_; }

    // ---- changes in place (writable files)

    // Writes n bytes at off through the cache.
    void write(uint32_t off, const uint8_t* bytes, size_t n);
    // While the file is marked as being changed and no one else may write
    // it (the table held alone), writes that fall within a cached page
    // stay in the cache until flushDeferred() (or the page's eviction): a
    // marked file is rebuilt, not read, after a crash. Every direct read of
    // the file writes them out first.
    void deferWrites() { deferring_ = true; }
    void flushDeferred();  // and stops deferring
    // A page for a new node: the head of the free list, else the end of the file.
    uint32_t allocate();
    void release(uint32_t off);  // onto the free list
    // The tag's change counter moved on, as every writer does when done.
    // alone: the table is held exclusively, the counter last seen is the
    // file's.
    void bumpVersion(uint32_t headerOff, bool alone = false);
    // A new hold of the table begins: counters are read again before a
    // bump trusts its own last one.
    void forgetOwnBumps() { ownBumps_.clear(); }
    // The "being changed" mark of the file header: set before the first
    // page of a change is written, cleared after the last.
    bool changing();
    void setChanging(bool on);
    // Record count and size of the table the file is current for; with
    // clearChanging, the "being changed" mark goes in the same write.
    void setWrittenFor(uint32_t records, uint64_t tableSize, bool clearChanging = false);
    uint32_t writtenForRecords();
    // The index lock that writers of pages hold (readers take it shared).
    bool lock(bool write);
    void unlock();
    // The index lock taken shared for a scope, when it is granted; no file:
    // nothing taken.
    class ReadLock {
      public:
        explicit ReadLock(PageFile* f) : f_(f && f->lock(false) ? f : nullptr) {}
        ~ReadLock() {
            if (f_) f_->unlock();
        }
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;

      private:
        PageFile* f_;
    };
    const std::string& path() const { return path_; }
    // The 512 bytes at off (n = 1024 for a tag header); kIndexMismatch past
    // the end of the file.
    const uint8_t* page(uint32_t off, size_t n = 512);
    // The leaf page at off decoded for keys of kl bytes padded with pad;
    // kept with the page.
    const LeafEntries& leaf(uint32_t off, size_t kl, char pad);
    // The leaf just written at off, kept decoded (what leaf() would read).
    void keepLeaf(uint32_t off, LeafEntries entries);
    // The change counter of the tag whose header is at headerOff, read from
    // the file; the cache is dropped when it differs from the one seen
    // last, and true returned.
    bool checkVersion(uint32_t headerOff);
    void dropCache();
    size_t cachedPages() const { return pages_.size(); }
    // While no table uses the index its descriptor is given back (the file
    // may be replaced or erased meanwhile); reopen() takes a new one, false
    // when the path no longer names the file first opened.
    void close();
    bool reopen();
    bool isOpen() const { return file_.isOpen(); }

  private:
    std::string path_;
    File file_;
    bool writable_ = false;
    uint64_t size_ = 0;
    uint64_t device_ = 0, inode_ = 0;
    struct Page {
        std::vector<uint8_t> bytes;
        std::list<uint32_t>::iterator age;
        std::unique_ptr<LeafEntries> leaf;
    };
    Page& fetch(uint32_t off, size_t n);
    void evict();
    size_t decodedBytes_ = 0;
    std::unordered_map<uint32_t, Page> pages_;
    std::list<uint32_t> ages_;  // most recently used first
    std::unordered_map<uint32_t, uint32_t> versions_;
    std::unordered_set<uint32_t> ownBumps_;
    bool deferring_ = false;
    std::unordered_set<uint32_t> dirty_;  // cached pages not yet written
    void writeOut(uint32_t off, Page& p);
    void writeOutPending();
};

// A place in a tag: a leaf and an entry of it, with that entry's key.
struct TreePos {
    uint32_t leaf = 0xFFFFFFFFu;  // none: past the end (or before the start)
    int index = 0;
    uint32_t recno = 0;
    std::string key;
    bool valid() const { return leaf != 0xFFFFFFFFu; }
};

class TagTree {
  public:
    TagTree(std::shared_ptr<PageFile> file, uint32_t headerOff, uint32_t root, size_t keyLength,
            char pad);

    // Before a seek or a walk from a place found earlier: pages another
    // writer changed since are read again.
    void refresh();
    // The table is held exclusively: no one else can change the file, and
    // refresh() has nothing to look at.
    void setStable(bool stable) { stable_ = stable; }
    bool stable() const { return stable_; }

    TreePos first();
    TreePos last();
    // The first entry whose key, cut to probe's length, is at least probe
    // (after: greater than it).
    TreePos lowerBound(std::string_view probe, bool after);
    // The first entry at or after (key, recno) in stored order.
    TreePos atOrAfter(std::string_view key, uint32_t recno);
    bool next(TreePos& p);  // false at the end (p then invalid)
    bool prev(TreePos& p);

    // Changes in place (writable file): the entry (key, recno) added or
    // taken out, leaves split or freed and the levels above mended.
    void insert(std::string_view key, uint32_t recno);
    void remove(std::string_view key, uint32_t recno);
    uint32_t headerOffset() const { return headerOff_; }

    // Every entry in order.
    template <class Put>
    void each(Put&& put) {
        for (TreePos p = first(); p.valid();) {
            put(std::string_view(p.key), p.recno);
            if (!next(p)) break;
        }
    }
    size_t keyLength() const { return kl_; }
    char padByte() const { return pad_; }

  private:
    struct Leaf {
        uint32_t off = 0;
        const LeafEntries* e = nullptr;
        size_t size() const { return e->size(); }
        std::string_view key(size_t i, size_t kl) const { return e->key(i, kl); }
        uint32_t recno(size_t i) const { return e->recnos[i]; }
        uint32_t left() const { return e->left; }
        uint32_t right() const { return e->right; }
    };
    Leaf leaf(uint32_t off);

    TreePos at(const Leaf& l, size_t i) const;

    struct Step {
        uint32_t off;
        size_t idx;
    };
    // The leaf under the root where the first entry not below the target
    // lies (kNone past every key); with path, the steps down to it, and the
    // last child taken past every key.
    template <class Below>
    uint32_t descend(Below&& below, std::vector<Step>* path = nullptr);
    struct Interior {
        std::string key;
        uint32_t recno;
        uint32_t child;
    };
    // The interior steps down to the leaf for (key, recno): the first child
    // whose greatest is not below it, else the last.
    uint32_t pathTo(std::string_view key, uint32_t recno, std::vector<Step>& path);
    std::vector<Interior> readInterior(uint32_t off);
    void rewriteLeaf(std::vector<Step>& path, uint32_t off, LeafEntries& entries);
    bool appendToLeaf(std::vector<Step>& path, uint32_t off, const Leaf& l, std::string_view key,
                      uint32_t recno, LeafEntries& e);
    void rewriteInterior(std::vector<Step>& path, size_t level, std::vector<Interior>& entries);
    // The parent's entry for the child at path[level] shows its new greatest.
    void mendParent(std::vector<Step>& path, size_t level, std::string_view key, uint32_t recno);
    // The child at path[level] replaced by these pieces in its parent (a
    // split), or removed (none).
    void replaceChild(std::vector<Step>& path, size_t level, std::vector<Interior> pieces);
    void writeInterior(uint32_t off, uint16_t attributes, uint32_t left, uint32_t right,
                       const Interior* entries, size_t count);
    void setRoot(uint32_t off);
    void emptyRoot(uint32_t off);  // the tree holds nothing: its root an empty leaf
    void unlinkAndFree(uint32_t off, uint32_t left, uint32_t right);

    std::shared_ptr<PageFile> file_;
    uint32_t headerOff_;
    uint32_t root_;
    size_t kl_;
    char pad_;
    bool stable_ = false;
};

}  // namespace xbase
