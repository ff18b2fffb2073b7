/*
 * Keeps the numbered areas of the session: opens tables and cursors into them, finds them by alias
 * or number, and closes them. areas_ holds the used areas in number order and byAlias_ is a lookup
 * derived from it, so a change to areas_ must be followed by reindex() for the alias concerned.
 * use() and useCursor() both pick a target area, close what it holds, fill a new WorkArea and
 * store it. The queries go through findConst(), where an empty alias means the current area, which
 * may itself be empty.
 */
#include "platform/xbase/workarea.h"

#include <sys/stat.h>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/index.h"
#include "platform/xbase/names.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"

namespace xbase {

namespace {

// Holds no function until setStructuralIndexOpener() is called; use() tests for that and then
// leaves the indexes slot null.
StructuralIndexOpener& opener() {
    static StructuralIndexOpener o;
    return o;
}

// Position of the last separator, npos when none.
size_t lastSeparator(std::string_view p) {
    for (size_t i = p.size(); i-- > 0;)
        if (p[i] == '/' || p[i] == '\\') return i;
    return std::string_view::npos;
}

std::string withExtension(std::string_view path) {
    const size_t slash = lastSeparator(path);
    const size_t from = slash == std::string_view::npos ? 0 : slash + 1;
    // Only the part after the last separator is searched, so "data.d/cust" becomes
    // "data.d/cust.dbf" while "cust.tmp" stays as it is.
    if (path.substr(from).find('.') != std::string_view::npos) return std::string(path);
    std::string p;
    p.reserve(path.size() + 4);
    p.append(path).append(".dbf");
    return p;
}

}  // namespace

void setStructuralIndexOpener(StructuralIndexOpener o) {
    opener() = std::move(o);
}

std::string aliasFromPath(std::string_view path) {
    const size_t slash = lastSeparator(path);
    std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension is cut: "a.b.dbf" leaves "a.b", whose dot is refused below, so the
    // result is empty. A leading dot is not taken as an extension and is refused there as well.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return {};
    std::string a(name.size(), ' ');
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = upperAscii(name[i]);
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are accepted, so names with accented cp1252 letters remain valid
        // aliases.
        bool ok = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
        if (!ok) return {};
        a[i] = c;
    }
    return a;
}

std::string areaAlias(int area) {
    if (area <= 10) return std::string(1, char('A' + area - 1));
    return "W" + std::to_string(area);
}

WorkAreas& workAreas() {
    static WorkAreas w;
    return w;
}

int WorkAreas::lowestFree() const {
    int n = 1;
    // The map runs in number order, so the first mismatch is the gap: with 1, 2 and 4 in use, n
    // stops at 3. The number is not reserved; the area counts as used only once it is stored in
    // areas_.
    for (const auto& [num, a] : areas_) {
        if (num != n) break;
        ++n;
    }
    if (n > kMaxArea) throw Error(kInvalidAreaNumber, "No free work area.");
    return n;
}

int WorkAreas::select(int area) {
    if (area == 0) area = lowestFree();
    if (area < 1 || area > kMaxArea)
        throw Error(kInvalidAreaNumber, "Work area number is invalid.");
    // The area need not hold anything; queries without an alias then give their empty results.
    current_ = area;
    return current_;
}

int WorkAreas::select(std::string_view alias) {
    int n = areaOf(alias);
    if (n == 0) throw Error(kAliasNotFound, "Alias '" + upperAscii(alias) + "' is not found.");
    current_ = n;
    return n;
}

int WorkAreas::areaOf(std::string_view alias) const {
    auto it = byAlias_.find(upperAscii(alias));
    return it == byAlias_.end() ? 0 : it->second;
}

void WorkAreas::reindex(const std::string& alias) {
    // Must run after areas_ has changed, since it looks for the alias among the areas now there.
    // The scan goes upwards, so the lowest number wins; when no area has the alias its entry is
    // dropped.
    for (const auto& [num, w] : areas_)
        if (sameName(alias, w.alias)) {
            byAlias_[upperAscii(alias)] = num;
            return;
        }
    byAlias_.erase(upperAscii(alias));
}

int WorkAreas::targetArea(int requested, const std::string& alias) {
    if (requested == kCurrentArea) return current_;
    if (requested == kFreeArea) return lowestFree();
    if (requested == kAliasArea) {
        int n = areaOf(alias);
        return n ? n : lowestFree();
    }
    if (requested < 1 || requested > kMaxArea)
        throw Error(kInvalidAreaNumber, "Work area number is invalid.");
    return requested;
}

WorkArea& WorkAreas::use(std::string_view path, UseOptions opt) {
    std::string dbf = withExtension(path);
    std::string host = mapPath(dbf);
    std::string alias = opt.alias.empty() ? aliasFromPath(dbf) : upperAscii(opt.alias);
    // Chosen while alias may still be empty, because the fallback alias is made from the area
    // number.
    int n = targetArea(opt.area, alias);
    // A file name that is no valid name gives the area's own alias.
    if (alias.empty()) alias = areaAlias(n);
    // Closing comes before the alias check and the open, so an error in either leaves this area
    // empty. It also frees the area's own alias and file, which lets the same table be opened here
    // again.
    closeArea(n);
    // The same file in another area is found by its identity. For USE AGAIN
    // (the open is the other area's) and before an alias error it is looked
    // up first; otherwise the open itself gives the identity, and only a
    // refused open needs a look.
    bool othersOpen = false;
    for (auto& [num, w] : areas_)
        if (w.table) othersOpen = true;
    auto openHere = [&](uint64_t device, uint64_t inode) -> Table* {
        for (auto& [num, w] : areas_)
            if (w.table && w.device == device && w.inode == inode) return w.table;
        return nullptr;
    };
    auto identity = [&](struct stat& st) {
        if (::stat(host.c_str(), &st) != 0)
            throw Error(kFileNotFound, "File '" + dbf + "' does not exist.", host, errno);
    };
    auto inUseHere = [&] { return Error(kFileInUseHere, "File is in use.", host); };
    const int other = areaOf(alias);
    const bool aliasTaken = other != 0 && other != n;
    Table* same = nullptr;
    if (othersOpen && (opt.again || aliasTaken)) {
        struct stat st {};
        identity(st);
        same = openHere(uint64_t(st.st_dev), uint64_t(st.st_ino));
        // Comes before the alias error, so a file already open elsewhere is reported as in use
        // even when its alias clashes too.
        if (same && !opt.again) throw inUseHere();
    }
    if (aliasTaken) throw Error(kAliasInUse, "Alias name '" + alias + "' is already in use.");
    std::unique_ptr<Table> t;
    if (same) t = same->openAgain();
    // Reached with no table both when the file is not open here and when openAgain() returned
    // none; either way it is opened in the ordinary way.
    if (!t) {
        bool exclusive = opt.exclusive.value_or(settings().exclusive);
        try {
            t = Table::open(host, Table::OpenOptions{exclusive, opt.readOnly, true});
        } catch (const Error& e) {
            if (e.number() == kFileNotFound)
                throw Error(kFileNotFound, "File '" + dbf + "' does not exist.", host, e.osError());
            // Refused because one of our own areas holds it.
            if (e.number() == kFileInUse && othersOpen) {
                struct stat st {};
                identity(st);
                if (openHere(uint64_t(st.st_dev), uint64_t(st.st_ino))) throw inUseHere();
            }
            throw;
        }
        // The open can succeed although another area has the file, so the identity is checked
        // again on the opened table, which is closed before the error is thrown.
        if (othersOpen && !opt.again && openHere(t->openStamp().device, t->openStamp().inode)) {
            t->close();
            throw inUseHere();
        }
    }
    const FileStamp& id = t->openStamp();
    WorkArea w;
    w.number = n;
    w.alias = std::move(alias);
    w.dbf = std::move(dbf);
    w.hostPath = std::move(host);
    // The raw pointer and the identity are taken before t is moved into cursor; the cursor then
    // owns the table and keeps the pointer valid.
    w.table = t.get();
    w.device = id.device;
    w.inode = id.inode;
    w.cursor = std::shared_ptr<Cursor>(std::move(t));
    // Runs before the area is stored, so an error from the opener leaves area n unused and the
    // selection as it was.
    if (opener()) w.indexes = opener()(*w.cursor, w.hostPath);
    // References into a std::map survive changes to other entries, so the returned area stays
    // valid until area n itself is closed.
    auto& slot = areas_[n] = std::move(w);
    reindex(slot.alias);
    if (opt.select) current_ = n;
    return slot;
}

WorkArea& WorkAreas::useCursor(std::shared_ptr<Cursor> cursor, std::string_view aliasIn) {
    std::string alias = upperAscii(aliasIn);
    int n = targetArea(kAliasArea, alias);
    closeArea(n);
    WorkArea w;
    w.number = n;
    w.alias = alias;
    // The cast has to come before the move, which empties the parameter. It gives null for a
    // cursor that is not a Table.
    w.table = dynamic_cast<Table*>(cursor.get());
    w.cursor = std::move(cursor);
    auto& slot = areas_[n] = std::move(w);
    reindex(slot.alias);
    current_ = n;
    return slot;
}

void WorkAreas::closeArea(int n) {
    auto it = areas_.find(n);
    if (it == areas_.end()) return;
    // The area is taken out of the map and the alias lookup first, so an error from close() cannot
    // leave a half-closed area behind. closeAll() relies on this: its loop ends only because each
    // pass removes an entry. The indexes are released while the table is still open.
    WorkArea w = std::move(it->second);
    areas_.erase(it);
    reindex(w.alias);
    w.indexes.reset();
    if (w.table) w.table->close();
}

void WorkAreas::close() {
    closeArea(current_);
}

void WorkAreas::close(std::string_view alias) {
    int n = areaOf(alias);
    if (n) closeArea(n);
}

void WorkAreas::closeAll() {
    std::exception_ptr first;
    while (!areas_.empty()) {
        try {
            closeArea(areas_.begin()->first);
        } catch (...) {
            // The first error is kept and the remaining areas are still closed; it is thrown again
            // at the very end, after the kept files and index files are closed.
            if (!first) first = std::current_exception();
        }
    }
    current_ = 1;
    closeKeptFiles();  // nothing of this session stays open
    closeIndexFiles();
    if (first) std::rethrow_exception(first);
}

const WorkArea* WorkAreas::findConst(std::string_view alias) const {
    if (alias.empty()) {
        auto it = areas_.find(current_);
        return it == areas_.end() ? nullptr : &it->second;
    }
    int n = areaOf(alias);
    return n ? &areas_.at(n) : nullptr;
}

const WorkArea& WorkAreas::byAlias(std::string_view alias) const {
    const WorkArea* w = findConst(alias);
    if (!w) {
        if (alias.empty()) throw Error(kNoTableInUse, "No table is open in the current work area.");
        throw Error(kAliasNotFound, "Alias '" + upperAscii(alias) + "' is not found.");
    }
    return *w;
}

bool WorkAreas::used(std::string_view alias) const {
    return findConst(alias) != nullptr;
}

std::string WorkAreas::alias() const {
    const WorkArea* w = findConst({});
    return w ? w->alias : std::string();
}

std::string WorkAreas::dbf(std::string_view alias) const {
    const WorkArea* w = findConst(alias);
    // Called only for its exception: an unknown alias throws, while an empty current area gives
    // the empty result. The queries below do the same.
    if (!w && !alias.empty()) byAlias(alias);
    return w ? w->dbf : std::string();
}

int64_t WorkAreas::recno(std::string_view alias) const {
    const WorkArea* w = findConst(alias);
    if (!w && !alias.empty()) byAlias(alias);
    return w ? w->cursor->recno() : 0;
}

int64_t WorkAreas::reccount(std::string_view alias) const {
    const WorkArea* w = findConst(alias);
    if (!w && !alias.empty()) byAlias(alias);
    if (!w) return 0;
    return w->table ? w->table->reccount() : w->cursor->recordCount();
}

bool WorkAreas::eof(std::string_view alias) const {
    const WorkArea* w = findConst(alias);
    if (!w && !alias.empty()) byAlias(alias);
    return w && w->cursor->eof();
}

bool WorkAreas::bof(std::string_view alias) const {
    const WorkArea* w = findConst(alias);
    if (!w && !alias.empty()) byAlias(alias);
    return w && w->cursor->bof();
}

Cursor& WorkAreas::cursor(std::string_view alias) {
    return *byAlias(alias).cursor;
}

Table* WorkAreas::table(std::string_view alias) {
    return byAlias(alias).table;
}

WorkArea* WorkAreas::area(std::string_view alias) {
    // The cast only removes the const added by findConst(); this method is not const, so the areas
    // may be changed.
    return const_cast<WorkArea*>(findConst(alias));
}

WorkArea* WorkAreas::areaNumber(int n) {
    auto it = areas_.find(n);
    return it == areas_.end() ? nullptr : &it->second;
}

WorkAreas::Saved::Saved(WorkAreas& w) : w_(w), area_(w.selected()), alias_(w.alias()) {}

WorkAreas::Saved::~Saved() {
    restore();
}

void WorkAreas::Saved::restore() {
    if (done_) return;
    done_ = true;
    // The alias is tried first because its cursor may now be in another area. Checking areaOf()
    // keeps select() from throwing on a closed alias, which matters as the destructor comes
    // through here.
    if (!alias_.empty() && w_.areaOf(alias_))
        w_.select(alias_);
    else
        w_.select(area_);
}

}  // namespace xbase
