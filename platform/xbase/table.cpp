// Tables: the open of a table file (its share lock, its header's layout
// kept for the next open of the unchanged file), what a table tells of
// itself, the close; values conformed to fields.
#include "platform/xbase/table.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/memo.h"
#include "platform/xbase/numbertext.h"
#include "platform/xbase/stale.h"
#include "platform/xbase/tablefile.h"

namespace xbase {

namespace detail {

std::map<FileKey, LayoutEntry>& layoutCache() {
    static std::map<FileKey, LayoutEntry> c;
    return c;
}

std::map<FileKey, uint64_t>& writeCounters() {
    static std::map<FileKey, uint64_t> c;
    return c;
}

FileStamp stampOf(const struct stat& st, uint32_t count) {
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = static_cast<uint64_t>(st.st_size);
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.recordCount = count;
    auto it = writeCounters().find(FileKey{s.device, s.inode});
    if (it != writeCounters().end()) s.localWrites = it->second;
    return s;
}

FileStamp statStamp(int fd, uint32_t count) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) st = {};
    return stampOf(st, count);
}

uint32_t headerCount(const File& f) {
    uint8_t c[4] = {};
    f.readAt(c, 4, dbf::Header::kRecordCount);
    return dbf::le32(c);
}

}  // namespace detail

using namespace detail;

namespace {

// ---- the steps of an open

// The descriptor: one kept from the last close of this path serves when the
// path still names that file (the lock and the header read after it see the
// file as any open would). A file we may not write is opened to read.
void openDescriptor(TableFile& tf, struct stat& sb) {
    try {
        tf.dbf = File::reopen(tf.path, tf.readOnly ? O_RDONLY : O_RDWR, sb);
    } catch (const Error& e) {
        if (tf.readOnly || e.number() != kFileInUse) throw;
        tf.dbf = File::reopen(tf.path, O_RDONLY, sb);
        tf.readOnly = true;
    }
}

// The share mode's lock; held exclusively, what a killed rewrite of this
// table left behind is stale.
void takeShareLock(TableFile& tf) {
    const int fd = tf.dbf.fd();
    const bool locked =
        tf.exclusive && !tf.readOnly
            ? lock::lockForExclusiveOpen(fd)
            : !tf.exclusive && lock::tryLock(fd, lock::kShareByte, 1, lock::Mode::Read);
    if (!locked) throw Error(kFileInUse, "File access is denied.", tf.path, EAGAIN, true);
    if (tf.exclusive && !tf.readOnly) removeStaleTemporaries(tf.path);
}

// The first bytes of the file in one read: for a file whose layout is
// cached while its size and time are unchanged, the whole header (which
// must still be the same bytes) and the first record, the one the open
// positions on.
struct FirstBytes {
    std::vector<uint8_t>& bytes;
    size_t got = 0;
    LayoutEntry* entry = nullptr;  // the file's entry in the layout cache
    bool known = false;            // and its layout serves
};

FirstBytes readFirstBytes(TableFile& tf, const FileStamp& st) {
    thread_local std::vector<uint8_t> head;  // grown once, not per open
    FirstBytes r{head};
    auto& cache = layoutCache();
    auto it = cache.find(FileKey{st.device, st.inode});
    if (it != cache.end()) r.entry = &it->second;
    const TableLayout* known = r.entry && r.entry->size == st.size && r.entry->mtimeNs == st.mtimeNs
                                   ? r.entry->layout.get()
                                   : nullptr;
    if (known && st.size >= known->headerLength) {
        head.resize(size_t(known->headerLength) + known->recordLength);
        r.got = tf.dbf.readAt(head.data(), head.size(), 0);
        r.known = r.got >= known->headerLength &&
                  std::memcmp(head.data(), known->header.data(), known->headerLength) == 0;
    } else {
        head.resize(dbf::Header::kSize);
        r.got = st.size >= dbf::Header::kSize ? tf.dbf.readAt(head.data(), head.size(), 0) : 0;
    }
    if (r.got < dbf::Header::kSize) notATable(tf.path, "file shorter than a header");
    return r;
}

// The layout: the cached one, else parsed from the header and cached.
LayoutEntry& adoptLayout(TableFile& tf, const FileStamp& st, const FirstBytes& first) {
    const FileKey key{st.device, st.inode};
    tf.writes = &writeCounters()[key];
    if (first.known) {
        tf.layout = first.entry->layout;
        tf.memoPath = first.entry->memoPath;
        return *first.entry;
    }
    tf.layout = parseLayout(tf.dbf, first.bytes.data(), st.size);
    return layoutCache()
        .insert_or_assign(key, LayoutEntry{st.size, st.mtimeNs, tf.layout, {}})
        .first->second;
}

// The count and the lock places from the header, and the stamp the open
// found. A header count beyond the file (a writer that died between the
// record and the header, or a cut copy) is read as the records really there.
void takeCount(TableFile& tf, FileStamp st, const std::vector<uint8_t>& head) {
    const TableLayout& L = *tf.layout;
    const uint32_t onDisk = dbf::le32(head.data() + dbf::Header::kRecordCount);
    tf.places = placesFor(L, head[dbf::Header::kTableFlags]);
    const uint64_t present = (st.size - L.headerLength) / L.recordLength;
    tf.count = std::min<int64_t>(onDisk, static_cast<int64_t>(present));
    st.recordCount = onDisk;
    st.localWrites = *tf.writes;
    tf.opened = st;
}

// At an open, the look that the memo file is still there: a descriptor
// kept for it is taken at once (the same one stat), for its first use.
bool takeMemoFile(TableFile& tf) {
    const bool rw = !tf.readOnly && tf.layout->memoKind == MemoFile::Kind::Fpt;
    bool exists = false;
    tf.memoFile = File::takeKept(tf.memoPath, rw ? O_RDWR : O_RDONLY, tf.memoStat, exists);
    return exists;
}

// The memo file beside a table with memo fields, which must be there.
void findMemoFile(TableFile& tf, LayoutEntry& entry) {
    const TableLayout& L = *tf.layout;
    if (!L.memo) return;
    if (tf.memoPath.empty() || !takeMemoFile(tf)) {
        tf.memoPath = memoPathFor(tf.path, L.memoKind);
        entry.memoPath = tf.memoPath;
    }
    if (tf.memoPath.empty()) {
        std::string want = memoPathOrNew(tf.path, L.memoKind);
        throw Error(kMemoFileMissing, "Memo file '" + want + "' is missing or is invalid.", want,
                    ENOENT);
    }
}

}  // namespace

uint64_t tableHeaderParses() {
    return headerParses();
}

FileStamp fileStamp(std::string_view path) {
    std::string host = mapPath(path);
    File f = File::open(host, O_RDONLY);
    return statStamp(f.fd(), headerCount(f));
}

// ---- conversion of values to fields ----

Value conformValue(const FieldDef& def, const Value& v) {
    if (v.isNull()) return Value::null(def.type);
    switch (def.type) {
        case Type::Character:
            if (!v.isText()) typeMismatch(def);
            return Value::text(padRight(v.str(), size_t(def.width)));
        case Type::Memo:
            if (!v.isText()) typeMismatch(def);
            return Value::text(v.str(), true);
        case Type::Numeric:
        case Type::Float: {
            if (!v.isNumber()) typeMismatch(def);
            char buf[32];
            if (def.width > 30 || !formatNumber(v.num(), def.width, def.decimals, buf))
                numericOverflow(def);
            return Value::number(parseNumber(reinterpret_cast<uint8_t*>(buf), size_t(def.width)),
                                 def.width, def.decimals, def.type);
        }
        case Type::Integer: {
            if (!v.isNumber()) typeMismatch(def);
            double r = std::round(v.num());
            if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) numericOverflow(def);
            return Value::integer(static_cast<int32_t>(r));
        }
        case Type::Currency: {
            if (!v.isNumber()) typeMismatch(def);
            if (v.type() == Type::Currency) return v;
            double r = std::round(v.num() * 10000.0);
            if (!std::isfinite(r) || std::fabs(r) >= 9.2e18) numericOverflow(def);
            return Value::currency(static_cast<int64_t>(r));
        }
        case Type::Double:
            if (!v.isNumber()) typeMismatch(def);
            return Value::doubleValue(v.num(), def.decimals);
        case Type::Date:
            if (v.type() == Type::Date) return v;
            if (v.type() == Type::DateTime) return Value::date(v.julian());
            typeMismatch(def);
        case Type::DateTime:
            if (v.type() == Type::DateTime) return v;
            if (v.type() == Type::Date) return Value::dateTime(v.julian(), 0);
            typeMismatch(def);
        case Type::Logical:
            if (v.type() != Type::Logical) typeMismatch(def);
            return v;
        case Type::Null:
            break;
    }
    typeMismatch(def);
}

// ---- Table ----

Table::Table(std::shared_ptr<TableFile> file) : file_(std::move(file)) {
    syncLayout();
}

Table::~Table() {
    try {
        if (file_ && !file_->closed && dirty_) writeRecord();
    } catch (...) {
        // A destructor must not throw; close() reports write errors.
    }
    if (file_ && !file_->closed) notifyClosing();
}

std::unique_ptr<Table> Table::open(std::string_view path, OpenOptions opt) {
    auto tf = std::make_shared<TableFile>();
    tf->path = opt.hostPath ? std::string(path) : mapPath(path);
    tf->readOnly = opt.readOnly;
    tf->exclusive = opt.exclusive;
    struct stat sb {};
    openDescriptor(*tf, sb);
    takeShareLock(*tf);
    const FileStamp st = stampOf(sb, 0);
    FirstBytes first = readFirstBytes(*tf, st);
    LayoutEntry& entry = adoptLayout(*tf, st, first);
    takeCount(*tf, st, first.bytes);
    findMemoFile(*tf, entry);
    std::unique_ptr<Table> t(new Table(tf));
    if (first.known) t->keepFirstRecord(first.bytes, first.got);
    t->countFresh_ = true;  // just read: the first top need not read it again
    t->goTop();
    return t;
}

// The first record as the open read it with the header: the read-ahead
// block its top takes it from.
void Table::keepFirstRecord(const std::vector<uint8_t>& head, size_t got) {
    const TableLayout& L = *layout_;
    if (file_->count < 1 || got < size_t(L.headerLength) + L.recordLength) return;
    block_.assign(head.begin() + L.headerLength, head.begin() + L.headerLength + L.recordLength);
    blockFirst_ = 1;
    blockCount_ = 1;
    blockGeneration_ = file_->generation;
}

std::unique_ptr<Table> Table::openAgain() const {
    ensureOpen();
    file_->opened = stamp();  // what a layer opening its files now must compare
    std::unique_ptr<Table> t(new Table(file_));
    t->goTop();
    return t;
}

void Table::ensureOpen() const {
    if (!file_ || file_->closed) throw Error(kNoTableInUse, "No table is open.");
}

void Table::syncLayout() {
    if (layout_ == file_->layout) return;
    layout_ = file_->layout;
    rec_.assign(layout_->recordLength, ' ');
    bufRecno_ = 0;
    dirty_ = false;
    blockCount_ = 0;
}

const std::vector<FieldDef>& Table::fields() const {
    return layout_->fields;
}
int64_t Table::recordCount() const {
    return file_ ? file_->count : 0;
}
const std::string& Table::path() const {
    static const std::string none;
    return file_ ? file_->path : none;
}
bool Table::exclusive() const {
    return file_ && file_->exclusive;
}
bool Table::readOnly() const {
    return file_ && file_->readOnly;
}
uint8_t Table::version() const {
    return layout_->version;
}
uint8_t Table::codePage() const {
    return layout_->codePage;
}
MemoFile& Table::memo() const {
    TableFile& tf = *file_;
    if (!tf.memo.isOpen() && !tf.memoPath.empty() && !tf.closed) {
        if (tf.memoFile.isOpen())
            tf.memo = MemoFile::adopt(std::move(tf.memoFile), tf.memoStat, layout_->memoKind,
                                      !tf.readOnly);
        else
            tf.memo = MemoFile::open(tf.memoPath, layout_->memoKind, !tf.readOnly);
        if (tf.exclusive && !tf.readOnly) tf.memo.hold();
    }
    return tf.memo;
}
uint16_t Table::memoBlockSize() const {
    return hasMemoFile() ? file_->memo.blockSize() : 0;
}
bool Table::hasMemoFile() const {
    if (!file_) return false;
    try {
        return memo().isOpen();
    } catch (const Error&) {
        return false;
    }
}

const FileStamp& Table::openStamp() const {
    ensureOpen();
    return file_->opened;
}

FileStamp Table::stamp() const {
    ensureOpen();
    return statStamp(file_->dbf.fd(), headerCount(file_->dbf));
}

void Table::close() {
    if (!file_ || file_->closed) return;
    std::shared_ptr<TableFile> tf = file_;
    if (dirty_) writeRecord();
    notifyClosing();  // an index held alone ends its hold on the open file
    file_.reset();
    // Only the last cursor over the file closes it (USE AGAIN shares it).
    if (tf.use_count() == 1) {
        if (tf->modified && !tf->readOnly) {
            uint8_t d[3];
            stampToday(d);
            tf->dbf.writeAt(d, sizeof d, dbf::Header::kUpdateYear);
        }
        tf->closed = true;
        // A file written through this open is closed for real, so that a
        // late write error shows here; one only read is kept for the next
        // open of the same path (its locks released now).
        tf->memoFile.release(true);  // never used
        if (tf->wrote) {
            tf->memo.close();
            tf->dbf.close();
        } else {
            tf->memo.release();
            tf->dbf.release();
        }
    }
}

// ---- utilities ----

int64_t appendFrom(Cursor& dst, Cursor& src) {
    std::vector<int> map;
    for (const auto& f : dst.fields()) map.push_back(src.fieldIndex(f.name));
    int64_t keep = src.eof() ? 0 : src.recno();
    int64_t n = 0;
    std::vector<Value> row(dst.fields().size());
    for (src.goTop(); !src.eof(); src.skip()) {
        for (size_t i = 0; i < map.size(); ++i) {
            const FieldDef& d = dst.field(int(i));
            if (map[i] < 0) {
                row[i] = Value::blank(d.type, d.width, d.decimals);
                continue;
            }
            Value v = src.get(map[i]);
            if (v.isNull() && !d.nullable) v = Value::blank(d.type, d.width, d.decimals);
            row[i] = v;
        }
        dst.appendRecord(row);
        ++n;
    }
    if (keep > 0) src.position(keep);
    return n;
}

}  // namespace xbase
