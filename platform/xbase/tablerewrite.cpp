// Tables written whole: a new table, and the rewrites of an open one (zap,
// pack, a new field), each to a file under a temporary name renamed over the
// old one.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/xbase/error.h"
#include "platform/xbase/names.h"
#include "platform/xbase/table.h"
#include "platform/xbase/tablefile.h"

namespace xbase {

namespace detail {

std::string tempNameFor(const std::string& path, const char* tag) {
    return path + "." + tag + std::to_string(::getpid()) + ".tmp";
}

TempFiles::~TempFiles() {
    for (const std::string& p : paths_) {
        try {
            removeFile(p);
        } catch (...) {
        }
    }
}

std::string TempFiles::add(std::string path) {
    paths_.push_back(path);
    return path;
}

NewTableWriter::NewTableWriter(const std::string& tmp, const TableLayout& L) : L_(L) {
    removeFile(tmp);
    file_ = File::open(tmp, O_RDWR | O_CREAT | O_EXCL);
    if (!lock::tryLock(file_.fd(), lock::kShareByte, 1, lock::Mode::Write))
        throw Error(kFileInUse, "File access is denied.", tmp);
    buf_.reserve(1 << 20);
    pos_ = L.headerLength;
}

void NewTableWriter::emit(const uint8_t* rec) {
    buf_.insert(buf_.end(), rec, rec + L_.recordLength);
    ++count_;
    if (buf_.size() >= (1u << 20)) flush();
}

File NewTableWriter::finish() {
    buf_.push_back(dbf::kEndOfFile);
    flush();
    std::vector<uint8_t> h = L_.header;
    stampToday(&h[dbf::Header::kUpdateYear]);
    dbf::putLe32(&h[dbf::Header::kRecordCount], static_cast<uint32_t>(count_));
    file_.writeAt(h.data(), h.size(), 0);
    file_.sync();
    return std::move(file_);
}

void NewTableWriter::flush() {
    if (buf_.empty()) return;
    file_.writeAt(buf_.data(), buf_.size(), pos_);
    pos_ += buf_.size();
    buf_.clear();
}

}  // namespace detail

using namespace detail;

namespace {

// An empty memo file, synced, under path.
void writeEmptyMemo(const std::string& path, uint16_t blockSize) {
    MemoFile m = MemoFile::create(path, blockSize);
    m.sync();
    m.close();
}

// Every record stored in tf as laid out by L, read a megabyte at a time.
template <class Each>
void eachStoredRecord(TableFile& tf, const TableLayout& L, Each&& each) {
    const size_t rl = L.recordLength;
    std::vector<uint8_t> chunk;
    const int64_t per = std::max<int64_t>(1, int64_t((1 << 20) / rl));
    for (int64_t first = 1; first <= tf.count; first += per) {
        int64_t n = std::min(per, tf.count - first + 1);
        chunk.resize(size_t(n) * rl);
        size_t got =
            tf.dbf.readAt(chunk.data(), chunk.size(), L.headerLength + uint64_t(first - 1) * rl);
        if (got < chunk.size()) notATable(tf.path, "records missing at the end of the file");
        for (int64_t i = 0; i < n; ++i) each(chunk.data() + size_t(i) * rl);
    }
}

}  // namespace

void Table::create(std::string_view path, const std::vector<FieldDef>& fields, CreateOptions opt) {
    std::string host = mapPath(path);
    // .dbt memos are read only: a new table with memos gets an .fpt.
    uint8_t version = opt.version == dbf::kVersionDbase3Memo ? dbf::kVersionFoxMemo : opt.version;
    auto L = buildLayout(fields, version, opt.codePage, opt.memoBlockSize, nullptr);
    // Replacing a table that someone has open would cut them off from it:
    // refused, as an exclusive open would be, and held until the rename.
    File existing;
    if (fileExists(host)) {
        existing = File::open(host, O_RDWR);
        if (!lock::lockForExclusiveOpen(existing.fd()))
            throw Error(kFileInUse, "File access is denied.", host, EAGAIN, true);
    }
    TempFiles temps;
    const std::string tmp = temps.add(tempNameFor(host, "new"));
    NewTableWriter w(tmp, *L);
    File done = w.finish();
    if (L->memo) {
        std::string memoPath = memoPathOrNew(host, MemoFile::Kind::Fpt);
        const std::string memoTmp = temps.add(tempNameFor(memoPath, "new"));
        writeEmptyMemo(memoTmp, L->memoBlockSize);
        renameFile(memoTmp, memoPath);
    }
    done.close();
    renameFile(tmp, host);
    syncFolder(host);
    temps.done();
}

template <class Fill>
void Table::rewrite(const std::shared_ptr<const TableLayout>& given, bool freshMemo, Fill fill) {
    ensureOpen();
    // The flags byte as it is on disk now: the index layer sets the
    // structural-index bit there itself.
    std::shared_ptr<const TableLayout> L = given;
    uint8_t onDisk = 0;
    if (file_->dbf.readAt(&onDisk, 1, dbf::Header::kTableFlags) == 1) {
        auto copy = std::make_shared<TableLayout>(*given);
        copy->flags = uint8_t((onDisk & ~dbf::kFlagMemo) | (given->flags & dbf::kFlagMemo));
        copy->header[dbf::Header::kTableFlags] = copy->flags;
        L = copy;
    }
    if (!file_->exclusive)
        throw Error(kExclusiveRequired, "File must be opened exclusively.", file_->path);
    ensureWritable();
    rawCommit();
    TableFile& tf = *file_;
    bool hadMemo = memo().isOpen();
    std::string memoPath = L->memo ? memoPathOrNew(tf.path, L->memoKind) : std::string();
    std::string memoTmp;
    TempFiles temps;
    const std::string tmp = temps.add(tempNameFor(tf.path, "rw"));
    NewTableWriter w(tmp, *L);
    fill(w);
    const int64_t count = w.count();
    File fresh = w.finish();
    if (freshMemo && L->memo) {
        memoTmp = temps.add(tempNameFor(memoPath, "rw"));
        writeEmptyMemo(memoTmp, hadMemo ? tf.memo.blockSize() : L->memoBlockSize);
    }
    io::rewritePoint("written");
    // Order of the renames: whatever a crash between them leaves must be a
    // table whose memo pointers are valid. A table that had a memo is
    // renamed first (its rows then point nowhere into the old memo only
    // when zapped, and there are none); a first memo goes first.
    if (!memoTmp.empty() && !hadMemo) renameFile(memoTmp, memoPath);
    renameFile(tmp, tf.path);
    temps.done();
    // The new table is in place: adopt it whatever happens to the memo.
    tf.dbf = std::move(fresh);
    tf.wrote = true;
    tf.layout = L;
    tf.places = placesFor(*L, L->flags);
    tf.count = count;
    ++tf.generation;
    {
        FileStamp ns = statStamp(tf.dbf.fd(), 0);
        FileKey key{ns.device, ns.inode};
        layoutCache().erase(key);
        tf.writes = &writeCounters()[key];
        ++*tf.writes;
    }
    io::rewritePoint("renamed");
    if (!memoTmp.empty() && hadMemo) renameFile(memoTmp, memoPath);
    syncFolder(tf.path);
    if (L->memo && (!memoTmp.empty() || !tf.memo.isOpen())) {
        tf.memo = MemoFile::open(memoPath, L->memoKind, true);
        tf.memo.hold();  // a rewrite holds the table alone
    }
    if (!L->memo && tf.memo.isOpen()) tf.memo.close();
    tf.memoPath = L->memo ? memoPath : std::string();
    tf.lockedRecords.clear();
    tf.tableLocked = false;
    syncLayout();
    notifyRewrite();
}

void Table::zap() {
    ensureOpen();
    auto L = file_->layout;
    rewrite(L, L->memo && L->memoKind == MemoFile::Kind::Fpt, [](NewTableWriter&) {});
}

void Table::pack() {
    ensureOpen();
    auto L = file_->layout;
    TableFile& tf = *file_;
    rewrite(L, false, [&](NewTableWriter& w) {
        eachStoredRecord(tf, *L, [&](const uint8_t* r) {
            if (r[0] != uint8_t(dbf::kDeleted)) w.emit(r);
        });
    });
}

void Table::addField(const FieldDef& field) {
    ensureOpen();
    auto old = file_->layout;
    if (fieldIndex(field.name) >= 0)
        throw Error(kFieldExists, "Field '" + upperAscii(field.name) + "' already exists.");
    std::vector<FieldDef> defs = old->fields;
    defs.push_back(field);
    auto L =
        buildLayout(defs, old->version, old->codePage,
                    memo().isOpen() ? file_->memo.blockSize() : dbf::kDefaultBlockSize, old.get());
    // Keep the letters of fields we only read through (G, V ...).
    for (size_t i = 0; i + 1 < defs.size(); ++i) L->letters[i] = old->letters[i];
    // Re-lay the descriptors' letters in the header.
    for (size_t i = 0; i + 1 < defs.size(); ++i)
        L->header[dbf::Header::kSize + i * dbf::FieldDescriptor::kSize +
                  dbf::FieldDescriptor::kType] = static_cast<uint8_t>(L->letters[i]);
    for (size_t i = 0; i + 1 < defs.size(); ++i)
        if (L->fields[i].width != old->fields[i].width && old->fields[i].type != Type::Memo)
            throw Error(kInvalidArgument,
                        "Field " + old->fields[i].name + " cannot keep its layout.", file_->path);
    if (old->memo && old->memoKind == MemoFile::Kind::Dbt && L->version != old->version)
        throw Error(kReadOnly, "A table with a .dbt memo cannot change its layout.", file_->path);
    bool firstMemo = L->memo && !file_->memo.isOpen();
    TableFile& tf = *file_;
    rewrite(L, firstMemo, [&](NewTableWriter& w) {
        std::vector<uint8_t> out(L->recordLength);
        eachStoredRecord(tf, *old, [&](const uint8_t* r) {
            blankRecord(*L, out.data());
            out[0] = r[0];
            for (size_t f = 0; f < old->fields.size(); ++f) {
                if (old->fields[f].width != L->fields[f].width) {
                    // A memo pointer changing form with the version.
                    putMemoPointer(*L, out.data() + L->offsets[f], L->fields[f].width,
                                   memoPointer(*old, r + old->offsets[f], old->fields[f].width));
                } else {
                    std::memcpy(out.data() + L->offsets[f], r + old->offsets[f],
                                size_t(old->fields[f].width));
                }
                int ob = old->nullBits[f], nb = L->nullBits[f];
                if (ob >= 0 && nb >= 0 && ((r[old->nullOffset + size_t(ob / 8)] >> (ob % 8)) & 1))
                    out[L->nullOffset + size_t(nb / 8)] |= uint8_t(1u << (nb % 8));
            }
            w.emit(out.data());
        });
    });
}

void copyStructure(const Cursor& src, std::string_view path) {
    CreateOptions opt;
    if (auto* t = dynamic_cast<const Table*>(&src)) {
        opt.version = t->version();
        opt.codePage = t->codePage();
        if (t->memoBlockSize()) opt.memoBlockSize = t->memoBlockSize();
        if (opt.version == dbf::kVersionDbase3Memo) opt.version = dbf::kVersionFoxMemo;
    }
    Table::create(path, src.fields(), opt);
}

}  // namespace xbase
