// The tag sets of tables: read from the .cdx beside a table (or built
// afresh when it does not match), kept in a small cache by the table file's
// identity for the next open, written whole when pack, zap or a tag edit
// asks for it, and the end of an exclusive hold.
#include "platform/xbase/tagset.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <list>

#include "platform/xbase/cdxformat.h"
#include "platform/xbase/dbfformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"
#include "platform/xbase/table.h"

namespace xbase {

// The table's own stamp when it is one (no extra open), else the file's.
FileState fileStateOf(Table* t, const std::string& path, bool justOpened) {
    if (t) {
        FileStamp st = justOpened ? t->openStamp() : t->stamp();
        FileState s;
        s.exists = true;
        s.device = st.device;
        s.inode = st.inode;
        s.size = st.size;
        s.mtimeNs = st.mtimeNs;
        s.records = st.recordCount;
        return s;
    }
    return statFile(path, true);
}

FileState statFile(const std::string& path, bool table) {
    FileState s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (table) {
        try {
            File f = File::open(path, O_RDONLY);
            uint8_t h[dbf::Header::kSize] = {};
            if (f.readAt(h, sizeof h, 0) == sizeof h) {
                s.records = dbf::le32(h + dbf::Header::kRecordCount);
                s.flags = h[dbf::Header::kTableFlags];
            }
        } catch (const Error&) {
        }
    }
    return s;
}

// Kept current on its pages, each change written as it is made.
bool inPlace(const TagOrder& t, const TagSet& s) {
    return t.paged() && !t.def.unique && s.pages && s.pages->writable();
}

namespace {

// The .cdx beside a table: same stem, extension in either case.
std::string findCdx(const std::string& dbf, bool flagged) {
    auto slash = dbf.find_last_of('/');
    auto dot = dbf.find_last_of('.');
    std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? dbf.substr(0, dot)
                           : dbf;
    for (const char* ext : {".cdx", ".CDX", ".Cdx"})
        if (fileExists(stem + ext)) return stem + ext;
    if (flagged) {  // any case of the whole name
        std::string dir = slash == std::string::npos ? "." : dbf.substr(0, slash);
        std::string want =
            upperAscii(stem.substr(slash == std::string::npos ? 0 : slash + 1)) + ".CDX";
        if (DIR* d = ::opendir(dir.c_str())) {
            std::string hit;
            while (dirent* e = ::readdir(d))
                if (upperAscii(e->d_name) == want) {
                    hit = dir + "/" + e->d_name;
                    break;
                }
            ::closedir(d);
            if (!hit.empty()) return hit;
        }
    }
    return stem + ".cdx";
}

struct CacheEntry {
    uint64_t device = 0, inode = 0;
    FileState dbf, cdx;
    std::shared_ptr<TagSet> set;
};

// Never destroyed: areas still open at exit close after static objects go.
std::list<CacheEntry>& cache() {
    static auto* c = new std::list<CacheEntry>;
    return *c;
}
constexpr size_t kCacheEntries = 48;

// Expressions of a tag see the tag's own cursor as the current area and
// under its alias; nothing else.
class CursorContext : public Context {
  public:
    CursorContext(const Cursor& c, const std::string& alias) : c_(c), alias_(alias) {}
    const Cursor* cursor(std::string_view alias) const override {
        return !alias_.empty() && sameName(alias, alias_) ? &c_ : nullptr;
    }
    const Cursor* currentCursor() const override { return &c_; }
    std::optional<Value> variable(std::string_view) const override { return std::nullopt; }

  private:
    const Cursor& c_;
    const std::string& alias_;
};

}  // namespace

// The set cached for the table file dbf describes, when it may serve: an
// open set is the live state of the file (appends are caught up on seek,
// pages changed by other writers read again by their change counter);
// another serves while neither file changed.
std::shared_ptr<TagSet> cachedSet(const FileState& dbf) {
    auto& c = cache();
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it->device != dbf.device || it->inode != dbf.inode) continue;
        if (it->set->open > 0 || (it->dbf == dbf && it->cdx == statFile(it->set->cdxPath, false))) {
            std::shared_ptr<TagSet> set = it->set;
            // Its pages come from the file it was read from, or from none.
            if (set->open == 0 && set->pages && !set->pages->reopen()) {
                c.erase(it);
                return nullptr;
            }
            c.splice(c.begin(), c, it);
            return set;
        }
        c.erase(it);
        return nullptr;
    }
    return nullptr;
}

void rememberSet(const std::shared_ptr<TagSet>& set) {
    FileState dbf = statFile(set->dbfPath, true);
    FileState cdx = statFile(set->cdxPath, false);
    auto& c = cache();
    c.remove_if([&](const CacheEntry& e) {
        return e.set == set || (e.device == dbf.device && e.inode == dbf.inode);
    });
    if (!dbf.exists) return;
    c.push_front({dbf.device, dbf.inode, dbf, cdx, set});
    while (c.size() > kCacheEntries) c.pop_back();
}

void forgetSet(const std::shared_ptr<TagSet>& set) {
    cache().remove_if([&](const CacheEntry& e) { return e.set == set; });
}

void attachExpressions(TagOrder& t, const std::string& alias) {
    Expression key = Expression::compile(t.def.keyExpr);
    t.key = [key, &alias](Cursor& c) { return key.evaluate(CursorContext(c, alias)); };
    if (!t.def.forExpr.empty()) {
        Expression cond = Expression::compile(t.def.forExpr);
        t.cond = [cond, &alias](Cursor& c) { return cond.isTrue(CursorContext(c, alias)); };
    } else {
        t.cond = nullptr;
    }
}

// Key type and length from the key's value on a blank record (end of
// file), or on the first record when the blank one gives empty text.
void fixKeyShape(TagOrder& t, Cursor& c) {
    KeepPosition keep(c);
    c.position(c.recordCount() + 1);
    Value v = t.key(c);
    t.def.keyType = keyTypeOf(v);
    if (t.def.keyType == KeyType::Character && v.str().empty() && c.recordCount() > 0) {
        c.position(1);
        v = t.key(c);
        if (keyTypeOf(v) != KeyType::Character) throw Error(kTypeMismatch, "Data type mismatch.");
    }
    t.def.keyLength = keyLengthOf(t.def.keyType, v);
    t.def.keyTypeKnown = true;
}

namespace {

// Tags still read from pages follow the file just written (same keys, new
// places): the old one, renamed over, holds no descriptor of ours.
// Tags in memory (but unique ones, whose file holds one record of each
// key) go to pages too when the table may be written: from now on each
// change is written where it belongs.
void repage(TagSet& s) {
    auto wanted = [&](const TagOrder& t) { return t.paged() || (s.writable && !t.def.unique); };
    bool any = false;
    for (auto& t : s.tags) {
        any = any || wanted(*t);
        if (!wanted(*t)) t->finishOrder();  // stays in memory: as a tree
    }
    s.pages.reset();
    s.markedStale = false;
    if (!any) return;
    CdxFile defs = readCdx(s.cdxPath, false);
    s.pages = std::make_shared<PageFile>(s.cdxPath, s.writable);
    for (auto& t : s.tags) {
        if (!wanted(*t)) continue;
        const size_t covers = t->covered();
        const char pad = t->def.keyTypeKnown ? keyPadByte(t->def.keyType) : ' ';
        for (const CdxTag& d : defs.tags)
            if (d.def.name == t->def.name) {
                auto tree = std::make_unique<TagTree>(s.pages, d.headerOffset, d.root,
                                                      size_t(t->def.keyLength), pad);
                if (!t->paged()) {  // its keys now live in the file
                    std::vector<uint32_t>().swap(t->sorted);
                    t->order.clear();
                    std::string().swap(t->keys);
                    std::vector<uint8_t>().swap(t->in);
                    t->hintValid = false;
                }
                t->tree = std::move(tree);
                t->treeCovers = covers;
            }
        t->pos = {};
    }
}

}  // namespace

void writeSet(TagSet& s) {
    if (s.dbfPath.empty()) return;
    // A file that cannot match the table is not written as if it did.
    if (s.stale) throw Error(kIndexMismatch, "Index does not match the table.", s.cdxPath);
    if (s.tags.empty()) {
        removeFile(s.cdxPath);
    } else {
        std::vector<CdxTag> out;
        out.reserve(s.tags.size());
        for (auto& t : s.tags) out.push_back(t->toCdx());
        std::vector<const CdxTag*> ptrs;
        for (auto& t : out) ptrs.push_back(&t);
        FileState table = statFile(s.dbfPath, true);
        writeCdx(s.cdxPath, ptrs, table.records, table.size);
    }
    // The table header says whether it has a structural index.
    FileState table = statFile(s.dbfPath, true);
    bool want = !s.tags.empty();
    if (table.exists && ((table.flags & dbf::kFlagCdx) != 0) != want) {
        File f = File::open(s.dbfPath, O_RDWR);
        uint8_t flags =
            uint8_t(want ? (table.flags | dbf::kFlagCdx) : (table.flags & ~dbf::kFlagCdx));
        f.writeAt(&flags, 1, dbf::Header::kTableFlags);
    }
    s.dirty = false;
    // The new file carries no mark: a hold on the old one is over.
    s.held = s.heldFailed = false;
    s.touched.clear();
    repage(s);
    // Orders cached for an earlier file under this name (a table replaced
    // since) give back their descriptor of the old index now.
    for (CacheEntry& e : cache())
        if (e.set.get() != &s && e.set->open == 0 && e.set->pages && e.set->cdxPath == s.cdxPath)
            e.set->pages->close();
}

// The end of an exclusive hold: what each of its changes left to it, the
// pages still in the cache, the changed tags' counters moved on, the
// table's count and size, and the mark cleared unless a change went wrong.
void endHold(TagSet& s, Table& tb) {
    if (!s.held) return;
    s.held = false;
    s.pages->flushDeferred();  // every page before the mark goes
    std::sort(s.touched.begin(), s.touched.end());
    s.touched.erase(std::unique(s.touched.begin(), s.touched.end()), s.touched.end());
    for (uint32_t h : s.touched) s.pages->bumpVersion(h, true);
    s.touched.clear();
    uint32_t records = 0;
    uint64_t size = 0;
    try {
        FileStamp st = tb.stamp();
        records = st.recordCount;
        size = st.size;
    } catch (const Error& e) {
        if (e.number() != kNoTableInUse) throw;
        FileState f = statFile(s.dbfPath, true);  // the table closed first
        records = f.records;
        size = f.size;
    }
    const bool clear = !s.heldFailed && !s.markedStale;
    s.heldFailed = false;
    s.pages->setWrittenFor(records, size, clear);
}

std::shared_ptr<TagSet> loadSet(Cursor& table, const std::string& dbfPath,
                                const std::string& alias) {
    FileState onDisk = statFile(dbfPath, true);
    auto set = std::make_shared<TagSet>();
    set->dbfPath = dbfPath;
    set->cdxPath = findCdx(dbfPath, onDisk.flags & dbf::kFlagCdx);
    set->alias = alias;
    auto* tb = dynamic_cast<Table*>(&table);
    set->writable = tb && !tb->readOnly();
    if (!fileExists(set->cdxPath)) return set;

    CdxFile defs = readCdx(set->cdxPath, false);
    const int64_t count = table.recordCount();
    // Our own file says which table it was written for; another program's
    // is taken as current, as those programs take ours.
    bool current =
        !defs.ownMark || (defs.tableRecords == onDisk.records && defs.tableSize == onDisk.size &&
                          int64_t(onDisk.records) == count);
    // A "being changed" mark that outlives its writer (who held the index
    // lock while it was on) is a change killed half-way: not trusted.
    set->pages = std::make_shared<PageFile>(set->cdxPath, set->writable);
    if (set->pages->changing()) {
        bool held = set->pages->lock(false);
        if (!held || set->pages->changing()) {
            current = false;
            set->interrupted = true;
        }
        if (held) set->pages->unlock();
    }
    for (size_t i = 0; i < defs.tags.size(); ++i) {
        auto t = std::make_shared<TagOrder>();
        t->def = defs.tags[i].def;
        try {
            attachExpressions(*t, set->alias);
        } catch (const Error&) {
            t->evaluable = false;  // a function we lack: keep the file's keys
        }
        bool fits = current || (!t->evaluable && !set->interrupted);
        if (fits && t->evaluable && !t->def.keyTypeKnown) {
            // Another program's tag: its key type from the expression, which
            // must give the length the file has.
            const int stored = t->def.keyLength;
            try {
                fixKeyShape(*t, table);
                fits = t->def.keyLength == stored;
            } catch (const Error&) {
                fits = false;
            }
            if (!fits) t->def.keyLength = stored;
        }
        if (fits) {
            try {
                char pad = t->def.keyTypeKnown ? keyPadByte(t->def.keyType) : ' ';
                t->tree =
                    std::make_unique<TagTree>(set->pages, defs.tags[i].headerOffset,
                                              defs.tags[i].root, size_t(t->def.keyLength), pad);
                t->treeCovers = size_t(count);
            } catch (const Error&) {
                if (!t->evaluable) throw;
                fits = false;
            }
        }
        if (!fits && !t->evaluable)
            throw Error(kIndexMismatch, "Index does not match the table.", set->cdxPath);
        if (!fits) {
            fixKeyShape(*t, table);
            t->build(table);
            // Our own file, stale or damaged, is mended at once; another
            // program's is left as it is until the table changes.
            if (defs.ownMark || set->interrupted) set->dirty = true;
        }
        set->tags.push_back(std::move(t));
    }
    bool paged = false;
    for (auto& t : set->tags) paged = paged || t->paged();
    if (!paged) set->pages.reset();
    return set;
}

size_t indexCacheSize() {
    return cache().size();
}
void clearIndexCache() {
    auto& c = cache();
    c.remove_if([](const CacheEntry& e) { return e.set->open == 0; });
}
void closeIndexFiles() {
    for (CacheEntry& e : cache())
        if (e.set->open == 0 && e.set->pages) e.set->pages->close();
}

}  // namespace xbase
