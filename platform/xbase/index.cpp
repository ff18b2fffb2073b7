#include "platform/xbase/index.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "platform/scope/scope.h"
#include "platform/xbase/cdxformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"
#include "platform/xbase/pages.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/tagorder.h"
#include "platform/xbase/tagset.h"

namespace xbase {

namespace {

bool validTagName(std::string_view n) {
    if (n.empty() || n.size() > 10) return false;
    for (size_t i = 0; i < n.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(n[i]);
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!(alpha || (i > 0 && c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

// --------------------------------------------------------------- Indexes

Indexes::Indexes(Made, Cursor& c, std::shared_ptr<TagSet> set) : cursor_(c), set_(std::move(set)) {
    ++set_->open;
    cursor_.addListener(this);
}

Indexes::~Indexes() {
    if (!cursorGone_) {
        cursor_.removeListener(this);
        if (cursor_.ordering() == this) cursor_.setOrdering(nullptr);
    }
    // Unchanged: the cache already holds the stamps it was opened with.
    if (--set_->open == 0 && !set_->dbfPath.empty() && (set_->dirty || set_->restamp)) {
        try {
            auto* tb = cursorGone_ ? nullptr : dynamic_cast<Table*>(&cursor_);
            if (tb) endHold(*set_, *tb);
            if (set_->dirty) writeSet(*set_);
            set_->restamp = false;
            rememberSet(set_);
        } catch (...) {
            forgetSet(set_);  // the next open reads the files again
        }
    }
}

std::shared_ptr<Indexes> Indexes::openStructural(Cursor& table, const std::string& dbfHostPath,
                                                 std::string alias, bool justOpened) {
    auto* tb = dynamic_cast<Table*>(&table);
    const FileState dbf = fileStateOf(tb, dbfHostPath, justOpened);
    std::shared_ptr<TagSet> set = cachedSet(dbf);
    if (!set) {
        if (alias.empty()) {
            std::string_view name = dbfHostPath;
            auto slash = name.rfind('/');
            if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
            auto dot = name.rfind('.');
            alias = name.substr(0, dot == std::string_view::npos || dot == 0 ? name.size() : dot);
        }
        set = loadSet(table, dbfHostPath, upperAscii(alias));
        // Our stale or damaged file is mended at once when the table may be
        // written; otherwise (read-only table or share) the orders serve
        // from memory and the next writable open mends it.
        // A change killed half-way is mended by the next open that holds the
        // table alone; a shared one keeps its orders in memory meanwhile.
        if (set->dirty && tb && (tb->readOnly() || (set->interrupted && !tb->exclusive())))
            set->dirty = false;
        if (set->dirty) {
            try {
                writeSet(*set);
                if (tb) tb->refreshLockPlaces();
            } catch (const Error&) {
                set->dirty = false;
            }
        }
        rememberSet(set);
    }
    const bool alone = tb && tb->exclusive();
    if (set->pages) set->pages->forgetOwnBumps();
    for (auto& t : set->tags)
        if (t->tree) t->tree->setStable(alone);
    return std::make_shared<Indexes>(Made{}, table, std::move(set));
}

std::shared_ptr<Indexes> Indexes::inMemory(Cursor& cursor, std::string alias) {
    auto set = std::make_shared<TagSet>();
    set->alias = upperAscii(alias);
    return std::make_shared<Indexes>(Made{}, cursor, std::move(set));
}

const std::string& Indexes::cdxPath() const {
    return set_->cdxPath;
}

int Indexes::tagCount() const {
    return int(set_->tags.size());
}

std::string Indexes::tagName(int n) const {
    if (n < 1 || n > tagCount()) return {};
    return set_->tags[size_t(n - 1)]->def.name;
}

int Indexes::tagNumber(std::string_view name) const {
    std::string u = upperAscii(trimRight(name));
    for (size_t i = 0; i < set_->tags.size(); ++i)
        if (set_->tags[i]->def.name == u) return int(i + 1);
    return 0;
}

const CdxTagDef& Indexes::tagDef(int n) const {
    if (n < 1 || n > tagCount()) throw Error(kTagNotFound, "Index tag is not found.");
    return set_->tags[size_t(n - 1)]->def;
}

int Indexes::order() const {
    for (size_t i = 0; i < set_->tags.size(); ++i)
        if (set_->tags[i] == active_) return int(i + 1);
    return 0;
}

// Another area on the same file may have deleted or replaced our tag.
void Indexes::checkActive() {
    if (generation_ == set_->generation) return;
    generation_ = set_->generation;
    if (active_ && std::find(set_->tags.begin(), set_->tags.end(), active_) == set_->tags.end())
        activate(nullptr, {});
}

void Indexes::activate(std::shared_ptr<TagOrder> tag, std::optional<bool> descending) {
    generation_ = set_->generation;
    active_ = std::move(tag);
    direction_ = descending;
    if (active_)
        cursor_.setOrdering(this);
    else if (cursor_.ordering() == this)
        cursor_.setOrdering(nullptr);
}

void Indexes::setOrder(int n, std::optional<bool> descending) {
    if (n == 0) return activate(nullptr, {});
    if (n < 0 || n > tagCount()) throw Error(kTagNotFound, "Index tag is not found.");
    activate(set_->tags[size_t(n - 1)], descending);
}

void Indexes::setOrder(std::string_view tag, std::optional<bool> descending) {
    if (trimRight(tag).empty()) return activate(nullptr, {});
    int n = tagNumber(tag);
    if (n == 0)
        throw Error(kTagNotFound, "Index tag '" + upperAscii(trimRight(tag)) + "' is not found.");
    setOrder(n, descending);
}

bool Indexes::descending() const {
    if (!active_) return false;
    return direction_ ? *direction_ : active_->def.descending;
}

// ---------------------------------------------------------------- walks

// Records another program appended to a shared table since we last looked
// (the cursor re-reads the count before a top or bottom) join the tags.
void Indexes::catchUp() {
    if (set_->dbfPath.empty() || set_->tags.empty()) return;
    const int64_t n = cursor_.recordCount();
    if (int64_t(set_->tags.front()->covered()) >= n) return;
    // Another writer of the index has put their keys in already.
    if (set_->pages) {
        const int64_t kept = set_->pages->writtenForRecords();
        for (auto& t : set_->tags)
            if (t->paged() && int64_t(t->treeCovers) < n && kept >= n) t->treeCovers = size_t(n);
        if (int64_t(set_->tags.front()->covered()) >= n) return;
    }
    KeepPosition keep(cursor_);
    eachTag([&](TagOrder& t) {
        int64_t from = int64_t(t.covered()) + 1;
        if (from > n) return;
        t.unpage(cursor_);
        t.resize(size_t(n));
        for (int64_t r = from; r <= n; ++r) {
            cursor_.position(r);
            t.set(uint32_t(r), t.compute(cursor_), t.member(cursor_));
        }
    });
    set_->dirty = true;
}

int64_t Indexes::first() {
    checkActive();
    if (seekStart_) return seekStart_;
    catchUp();
    if (!active_) return cursor_.recordCount() > 0 ? 1 : 0;
    return descending() ? active_->lastAsc() : active_->firstAsc();
}

int64_t Indexes::last() {
    checkActive();
    catchUp();
    if (!active_) return cursor_.recordCount();
    return descending() ? active_->firstAsc() : active_->lastAsc();
}

int64_t Indexes::next(int64_t recno) {
    checkActive();
    if (!active_) return recno < cursor_.recordCount() ? recno + 1 : 0;
    if (recno < 1) return 0;
    return descending() ? active_->prevAsc(uint32_t(recno), cursor_)
                        : active_->nextAsc(uint32_t(recno), cursor_);
}

int64_t Indexes::prev(int64_t recno) {
    checkActive();
    if (!active_) return recno - 1 > 0 ? recno - 1 : 0;
    if (recno < 1) return 0;
    return descending() ? active_->nextAsc(uint32_t(recno), cursor_)
                        : active_->prevAsc(uint32_t(recno), cursor_);
}

// ----------------------------------------------------------------- seek

// The count has just been read again and the tags lack records another
// program appended since they last looked.
bool Indexes::behind() const {
    return !reseeking_ && !set_->dbfPath.empty() && !set_->tags.empty() &&
           int64_t(set_->tags.front()->covered()) < cursor_.recordCount();
}

// The seek made over those records too (once: a writer that never stops
// cannot keep it going).
bool Indexes::seekAgain(const Value& key, std::optional<bool> soft) {
    plat::SwapGuard again(reseeking_, true);
    return seek(key, soft);
}

bool Indexes::seek(const Value& key, std::optional<bool> softIn) {
    found_ = false;
    checkActive();
    catchUp();
    if (!active_) throw Error(kTagNotFound, "No index order is set.");
    const TagOrder& t = *active_;
    const bool soft = softIn ? *softIn : settings().near;
    std::string probe;
    bool tooLong = false;     // text beyond the key's length: matches nothing
    bool exactShort = false;  // SET EXACT on: a shorter value is no prefix
    if (t.def.keyType == KeyType::Character) {
        if (!key.isText()) throw Error(kTypeMismatch, "Data type mismatch.");
        probe = key.str();
        if (probe.size() > t.kl()) {
            tooLong = !trimRight(std::string_view(probe).substr(t.kl())).empty();
            probe.resize(t.kl());
        }
        exactShort = settings().exact && probe.size() < t.kl();
    } else {
        probe = encodeKey(t.def.keyType, t.def.keyLength, key);
    }
    const bool canMatch = !tooLong && !exactShort;

    // Candidate: the first entry in walk order at or after the probe.
    TagOrder::Probe p{probe};
    int64_t cand = 0;
    if (t.paged()) {
        // Shared: under the index lock, so that no writer is half-way.
        PageFile* pf = set_->pages && !t.tree->stable() ? set_->pages.get() : nullptr;
        PageFile::ReadLock held(pf && !set_->locked ? pf : nullptr);
        cand = t.pagedCandidate(probe, tooLong, descending());
    } else if (!descending()) {
        auto it = tooLong ? t.order.upper_bound(p) : t.order.lower_bound(p);
        if (it != t.order.end()) cand = t.reached(t.def.unique ? t.groupStart(it) : it);
    } else {
        auto it = t.order.upper_bound(p);
        if (it != t.order.begin()) {
            --it;
            cand = t.reached(t.def.unique ? t.groupStart(it) : it);
        }
    }
    if (cand == 0) {
        // Past every key: records another program appended may hold it.
        if (auto* tb = dynamic_cast<Table*>(&cursor_); tb && !reseeking_) {
            tb->reccount();
            if (behind()) return seekAgain(key, softIn);
        }
        cursor_.position(cursor_.recordCount() + 1);
        return false;
    }
    // Land on the first visible record from the candidate on, through the
    // cursor's own rules for deleted records and the filter: a top of file
    // whose first record is the candidate.
    // From end of file the cursor would judge the filter on blank fields.
    if (cursor_.eof()) cursor_.position(cand);
    {
        plat::SwapGuard start(seekStart_, cand);
        cursor_.goTop();
    }
    if (behind()) return seekAgain(key, softIn);
    bool match = false;
    if (!cursor_.eof() && canMatch) {
        uint32_t r = uint32_t(cursor_.recno());
        if (t.paged()) {
            const std::string* k = t.pagedKey(r);
            match = k && std::memcmp(k->data(), probe.data(), probe.size()) == 0;
        } else {
            match = t.in[r - 1] && std::memcmp(t.keyPtr(r), probe.data(), probe.size()) == 0;
        }
    }
    found_ = match;
    if (!match && !soft) cursor_.position(cursor_.recordCount() + 1);
    return match;
}

// ------------------------------------------------------- keeping current

// A tag whose key we cannot compute would be left behind by any change:
// refused before the record is touched, so table and index still agree.
void Indexes::refuseUnkept() const {
    for (auto& t : set_->tags)
        if (!t->evaluable)
            throw Error(kIndexMismatch,
                        "Index key '" + t->def.keyExpr + "' cannot be kept current.");
}

// Before the record of a change is written: tags kept on their pages get
// the index lock (shared tables) and the "being changed" mark, so that a
// death before the change is all written leaves a file no one trusts; tags
// whose changes wait in memory put the mark on until the file is written
// whole.
void Indexes::beginChange() {
    TagSet& s = *set_;
    if (s.dbfPath.empty() || s.tags.empty() || s.changing) return;
    bool pagesToo = false, memory = false;
    for (auto& t : s.tags) (inPlace(*t, s) ? pagesToo : memory) = true;
    if (memory && !s.markedStale && s.writable && fileExists(s.cdxPath)) {
        File f = File::open(s.cdxPath, O_RDWR);
        uint8_t on = 1;
        f.writeAt(&on, 1, cdx::TagHeader::kOwnChanging);
        s.markedStale = true;
    }
    if (!pagesToo) return;
    auto* tb = dynamic_cast<Table*>(&cursor_);
    if (!(tb && tb->exclusive())) {
        if (!s.pages->lock(true))
            throw Error(kFileInUseByOther, "File is in use by another user.", s.cdxPath, EAGAIN,
                        true);
        s.locked = true;
    }
    // The lock goes again unless the change could begin.
    struct Begun {
        TagSet& s;
        bool done = false;
        ~Begun() {
            if (done || !s.locked) return;
            s.pages->unlock();
            s.locked = false;
        }
    } begun{s};
    for (auto& t : s.tags)
        if (t->paged()) t->tree->refresh();  // another writer's pages, read again
    if (!s.held) s.pages->setChanging(true);
    begun.done = true;
    s.changing = true;
    if (!s.held && tb && tb->exclusive()) {
        // The mark is on the file: until the hold ends, pages changed in
        // the cache are written out when they must be, not at every change.
        s.held = true;
        s.pages->deferWrites();
    }
}

// After the last page: the changed tags' counters move on (what readers
// trust their cached pages by), the file says which table it is current
// for, and the mark goes, unless a change went wrong (then it stays for the
// next open to see).
void Indexes::endChange(bool done) {
    TagSet& s = *set_;
    if (!s.changing) return;
    std::sort(s.touched.begin(), s.touched.end());
    s.touched.erase(std::unique(s.touched.begin(), s.touched.end()), s.touched.end());
    if (s.held) {  // written once, at the end of the hold
        s.heldFailed = s.heldFailed || !done;
        s.changing = false;
        s.restamp = true;
        return;
    }
    std::exception_ptr failure;
    try {
        auto* held = dynamic_cast<Table*>(&cursor_);
        const bool alone = held && held->exclusive();
        for (uint32_t h : s.touched) s.pages->bumpVersion(h, alone);
        const bool clear = done && !s.markedStale;
        if (auto* tb = dynamic_cast<Table*>(&cursor_)) {
            FileStamp st = tb->stamp();
            s.pages->setWrittenFor(st.recordCount, st.size, clear);
        } else if (clear) {
            s.pages->setChanging(false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (s.locked) s.pages->unlock();
    s.locked = false;
    s.changing = false;
    s.touched.clear();
    s.restamp = true;
    if (failure) std::rethrow_exception(failure);
}

void Indexes::changeAborted(Cursor&) {
    endChange(true);  // nothing was written under the mark
}

void Indexes::beforeChange(Cursor& c, int64_t) {
    refuseUnkept();
    beginChange();
    // Tags in memory hold the keys before the edit; for tags on pages they
    // are taken now, so that an edit that leaves a key as it was loads nothing.
    before_.resize(set_->tags.size());
    for (size_t i = 0; i < set_->tags.size(); ++i) {
        TagOrder& t = *set_->tags[i];
        before_[i].valid = false;
        if (!t.paged() || c.eof()) continue;
        before_[i] = {t.compute(c), t.member(c), true};
    }
}

void Indexes::beforeAppend(Cursor&) {
    refuseUnkept();
    beginChange();
}

// Each tag is brought up to date even when another one fails; a tag left
// behind marks the set stale, so its file is never written as current.
template <class Update>
void Indexes::eachTag(Update&& update) {
    std::exception_ptr failure;
    for (auto& t : set_->tags) {
        try {
            if (!t->evaluable)
                throw Error(kIndexMismatch,
                            "Index key '" + t->def.keyExpr + "' cannot be kept current.");
            update(*t);
        } catch (...) {
            set_->stale = true;
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void Indexes::afterChange(Cursor& c, int64_t recno) {
    if (recno < 1 || set_->tags.empty()) return;
    size_t i = 0;
    std::exception_ptr failure;
    try {
    eachTag([&](TagOrder& t) {
        const Before* b = i < before_.size() && before_[i].valid ? &before_[i] : nullptr;
        ++i;
        std::string k = t.compute(c);
        bool m = t.member(c);
        if (t.paged()) {
            if (b && b->member == m && b->key == k) return;  // this tag is untouched
            if (b && inPlace(t, *set_) && set_->changing) {
                if (b->member) t.tree->remove(b->key, uint32_t(recno));
                if (m) t.tree->insert(k, uint32_t(recno));
                set_->touched.push_back(t.tree->headerOffset());
                t.pos = {};
                return;
            }
            t.unpage(c);
        }
        if (size_t(recno) > t.in.size()) t.resize(size_t(c.recordCount()));
        bool was = t.in[size_t(recno - 1)] != 0;
        if (was == m && t.keyOf(uint32_t(recno)) == k) return;  // this tag is untouched
        t.set(uint32_t(recno), k, m);
        set_->dirty = true;
    });
    } catch (...) {
        failure = std::current_exception();
    }
    endChange(failure == nullptr);
    if (failure) std::rethrow_exception(failure);
}

void Indexes::afterAppend(Cursor& c, int64_t recno) {
    if (set_->tags.empty()) return;
    std::exception_ptr failure;
    try {
        eachTag([&](TagOrder& t) {
            if (inPlace(t, *set_) && set_->changing) {
                // Records between (appended by a program that left the
                // index alone) join it too.
                for (int64_t r = int64_t(t.treeCovers) + 1; r < recno; ++r) {
                    KeepPosition keep(c);
                    c.position(r);
                    if (t.member(c)) t.tree->insert(t.compute(c), uint32_t(r));
                }
                if (t.member(c)) t.tree->insert(t.compute(c), uint32_t(recno));
                t.treeCovers = std::max<size_t>(t.treeCovers, size_t(recno));
                set_->touched.push_back(t.tree->headerOffset());
                t.pos = {};
                return;
            }
            set_->dirty = true;
            t.unpage(c);
            t.resize(size_t(std::max<int64_t>(recno, c.recordCount())));
            t.set(uint32_t(recno), t.compute(c), t.member(c));
        });
    } catch (...) {
        failure = std::current_exception();
    }
    endChange(failure == nullptr);
    if (failure) std::rethrow_exception(failure);
}

void Indexes::rebuildAll() {
    set_->dirty = true;
    eachTag([&](TagOrder& t) {
        fixKeyShape(t, cursor_);
        t.build(cursor_, !set_->dbfPath.empty());  // written whole at once
    });
    set_->stale = false;  // every tag was rebuilt from the table
}

void Indexes::afterRewrite(Cursor&) {
    rebuildAll();
    try {
        changed();
    } catch (...) {
        for (auto& t : set_->tags) t->finishOrder();
        throw;
    }
}

// The table closes, or goes, before its orders: a hold that no other area
// shares ends now, while the table's file is open, and the cursor is left
// alone from here on.
void Indexes::closing(Cursor& c) {
    if (cursor_.ordering() == this) cursor_.setOrdering(nullptr);
    cursorGone_ = true;
    if (auto* tb = dynamic_cast<Table*>(&c); tb && set_->open == 1) endHold(*set_, *tb);
}

void Indexes::changed() {
    if (set_->dbfPath.empty()) return;
    writeSet(*set_);
    // The header's index flag may have changed, and with it where the
    // table's locks lie.
    if (auto* tb = dynamic_cast<Table*>(&cursor_)) {
        tb->refreshLockPlaces();
        // The tags now on the new file's pages: a table held alone has no
        // other writer whose changes they must look for.
        for (auto& t : set_->tags)
            if (t->tree) t->tree->setStable(tb->exclusive());
    }
}

void Indexes::flush() {
    if (auto* tb = dynamic_cast<Table*>(&cursor_)) endHold(*set_, *tb);
    if ((set_->dirty || set_->stale) && !set_->dbfPath.empty()) writeSet(*set_);
}

// ------------------------------------------------------------ tag edits

void Indexes::createTag(const TagSpec& spec) {
    auto t = std::make_shared<TagOrder>();
    t->def.keyExpr = spec.keyExpr;
    t->def.forExpr = spec.forExpr;
    attachExpressions(*t, set_->alias);
    createTag(spec, t->key, t->cond);
}

void Indexes::createTag(const TagSpec& spec, KeyFunction key, ForFunction cond) {
    if (!validTagName(trimRight(spec.name)))
        throw Error(kInvalidArgument, "Invalid tag name '" + spec.name + "'.");
    if (trimRight(spec.keyExpr).empty())
        throw Error(kInvalidArgument, "Missing index key expression.");
    auto t = std::make_shared<TagOrder>();
    t->def.name = upperAscii(trimRight(spec.name));
    t->def.keyExpr = std::string(trimRight(spec.keyExpr));
    t->def.forExpr = std::string(trimRight(spec.forExpr));
    t->def.descending = spec.descending;
    t->def.unique = spec.unique;
    t->key = std::move(key);
    t->cond = t->def.forExpr.empty() ? ForFunction{} : std::move(cond);
    fixKeyShape(*t, cursor_);
    t->build(cursor_, !set_->dbfPath.empty());  // written whole at once
    int n = tagNumber(t->def.name);
    if (n > 0) {
        if (active_ == set_->tags[size_t(n - 1)]) activate(nullptr, {});
        set_->tags[size_t(n - 1)] = t;
    } else {
        set_->tags.push_back(t);
    }
    ++set_->generation;
    set_->dirty = true;
    try {
        changed();
    } catch (...) {
        t->finishOrder();
        throw;
    }
    // INDEX ON makes the new tag the order.
    activate(t, {});
}

void Indexes::deleteTag(std::string_view name) {
    int n = tagNumber(name);
    if (n == 0)
        throw Error(kTagNotFound, "Index tag '" + upperAscii(trimRight(name)) + "' is not found.");
    if (active_ == set_->tags[size_t(n - 1)]) activate(nullptr, {});
    set_->tags.erase(set_->tags.begin() + (n - 1));
    ++set_->generation;
    set_->dirty = true;
    changed();
}

void Indexes::deleteAllTags() {
    activate(nullptr, {});
    set_->tags.clear();
    ++set_->generation;
    set_->dirty = true;
    changed();
}

std::vector<std::pair<std::string, int64_t>> Indexes::walk(int n) const {
    const CdxTagDef& d = tagDef(n);
    const TagOrder& t = *set_->tags[size_t(n - 1)];
    std::vector<std::pair<std::string, int64_t>> out;
    bool desc = (active_.get() == &t) ? descending() : d.descending;
    if (t.paged()) {
        t.tree->refresh();
        t.tree->each([&](std::string_view k, uint32_t r) { out.emplace_back(keyText(d.keyType, k), r); });
        if (desc) std::reverse(out.begin(), out.end());
        return out;
    }
    for (int64_t r = desc ? t.lastAsc() : t.firstAsc(); r > 0;
         r = desc ? t.prevAsc(uint32_t(r), cursor_) : t.nextAsc(uint32_t(r), cursor_))
        out.emplace_back(keyText(d.keyType, t.keyOf(uint32_t(r))), r);
    return out;
}

}  // namespace xbase
