// Record I/O of an open table: reads with a read-ahead block for scans,
// fields decoded and encoded, changes made under the record's lock and
// read afresh first, appends under the header's, and the record and table
// locks callers take.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/numbertext.h"
#include "platform/xbase/table.h"
#include "platform/xbase/tablefile.h"

namespace xbase {

using namespace detail;

void Table::refreshCount() {
    if (file_->exclusive || file_->closed) return;
    uint8_t c[4] = {};
    if (file_->dbf.readAt(c, 4, dbf::Header::kRecordCount) != 4) return;
    const int64_t onDisk = dbf::le32(c);
    if (onDisk == file_->count) return;
    uint64_t size = file_->dbf.size();
    int64_t present =
        size >= layout_->headerLength
            ? static_cast<int64_t>((size - layout_->headerLength) / layout_->recordLength)
            : 0;
    file_->count = std::min(onDisk, present);
    ++file_->generation;
}

void Table::rawRefresh() {
    ensureOpen();
    syncLayout();
    if (countFresh_) {  // the open has just read the count and the first record
        countFresh_ = false;
        return;
    }
    refreshCount();
    blockCount_ = 0;  // shared files: records read afresh after a reposition
}

int64_t Table::reccount() {
    ensureOpen();
    refreshCount();
    return file_->count;
}

void Table::rawGo(int64_t recno) {
    ensureOpen();
    if (dirty_) writeRecord();
    if (prepared_ && !inChange_) releaseAutoLock();  // prepared for a change that never came
    syncLayout();
    const size_t rl = layout_->recordLength;
    if (blockCount_ > 0 && blockGeneration_ == file_->generation && recno >= blockFirst_ &&
        recno < blockFirst_ + blockCount_) {
        std::memcpy(rec_.data(), block_.data() + size_t(recno - blockFirst_) * rl, rl);
        bufRecno_ = recno;
        return;
    }
    // Read ahead only when walking forward; a random go reads one record.
    bool forward = bufRecno_ > 0 && recno == bufRecno_ + 1;
    int64_t want = forward ? std::max<int64_t>(1, int64_t(65536 / rl)) : 1;
    want = std::min(want, file_->count - recno + 1);
    if (want < 1) want = 1;
    block_.resize(size_t(want) * rl);
    size_t got = file_->dbf.readAt(block_.data(), block_.size(),
                                   layout_->headerLength + uint64_t(recno - 1) * rl);
    int64_t n = int64_t(got / rl);
    if (n < 1)
        notATable(file_->path, "record " + std::to_string(recno) + " beyond the end of the file");
    blockFirst_ = recno;
    blockCount_ = n;
    blockGeneration_ = file_->generation;
    std::memcpy(rec_.data(), block_.data(), rl);
    bufRecno_ = recno;
}

Value Table::rawGet(int field) const {
    const TableLayout& L = *layout_;
    const FieldDef& f = L.fields[size_t(field)];
    const uint8_t* p = rec_.data() + L.offsets[size_t(field)];
    int bit = L.nullBits[size_t(field)];
    if (bit >= 0 && (rec_[L.nullOffset + size_t(bit / 8)] >> (bit % 8)) & 1)
        return Value::null(f.type);
    switch (f.type) {
        case Type::Character:
            return Value::text(std::string(reinterpret_cast<const char*>(p), size_t(f.width)));
        case Type::Numeric:
        case Type::Float:
            return Value::number(parseNumber(p, size_t(f.width)), f.width, f.decimals, f.type);
        case Type::Date:
            return Value::date(parseDate(p));
        case Type::DateTime: {
            int32_t jd = static_cast<int32_t>(dbf::le32(p));
            int32_t ms = static_cast<int32_t>(dbf::le32(p + 4));
            if (jd <= 0) return Value::dateTime(0, 0);
            return Value::dateTime(jd, ms);
        }
        case Type::Logical: {
            char c = char(p[0]);
            return Value::logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
        }
        case Type::Memo: {
            uint32_t block = memoPointer(L, p, f.width);
            if (block == 0) return Value::text({}, true);
            if (!memo().isOpen())
                throw Error(kMemoFileMissing, "Memo file is missing or is invalid.", file_->path);
            return Value::text(file_->memo.read(block), true);
        }
        case Type::Integer:
            return Value::integer(static_cast<int32_t>(dbf::le32(p)));
        case Type::Currency:
            return Value::currency(static_cast<int64_t>(dbf::le64(p)));
        case Type::Double: {
            uint64_t bits = dbf::le64(p);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return Value::doubleValue(d, f.decimals);
        }
        case Type::Null:
            break;
    }
    return Value();
}

void Table::encode(int field, const Value& in, uint8_t* rec) {
    const TableLayout& L = *layout_;
    const FieldDef& f = L.fields[size_t(field)];
    uint8_t* p = rec + L.offsets[size_t(field)];
    int bit = L.nullBits[size_t(field)];
    if (in.isNull()) {
        if (bit < 0)
            throw Error(kNullNotAllowed, "Field " + f.name + " does not accept null values.");
        // Blank bytes too: a reader that ignores the flags must not see the
        // old value (nor build its keys from it). A memo's blocks stay, as
        // with any cleared pointer.
        blankField(L, size_t(field), rec);
        rec[L.nullOffset + size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
        return;
    }
    // Text and numbers, the bulk of every table, go straight to the record.
    if (f.type == Type::Character && in.isText()) {
        size_t n = std::min(in.str().size(), size_t(f.width));
        std::memcpy(p, in.str().data(), n);
        std::memset(p + n, ' ', size_t(f.width) - n);
        if (bit >= 0) rec[L.nullOffset + size_t(bit / 8)] &= uint8_t(~(1u << (bit % 8)));
        return;
    }
    if ((f.type == Type::Numeric || f.type == Type::Float) && in.isNumber() && f.width <= 30) {
        char buf[32];
        if (!formatNumber(in.num(), f.width, f.decimals, buf)) numericOverflow(f);
        std::memcpy(p, buf, size_t(f.width));
        if (bit >= 0) rec[L.nullOffset + size_t(bit / 8)] &= uint8_t(~(1u << (bit % 8)));
        return;
    }
    Value v = conformValue(f, in);
    switch (f.type) {
        case Type::Character:
            std::memcpy(p, v.str().data(), size_t(f.width));
            break;
        case Type::Numeric:
        case Type::Float:
            formatNumber(v.num(), f.width, f.decimals, reinterpret_cast<char*>(p));
            break;
        case Type::Date: {
            std::string s = v.dtos();
            std::memcpy(p, s.data(), 8);
            break;
        }
        case Type::DateTime:
            dbf::putLe32(p, static_cast<uint32_t>(v.julian()));
            dbf::putLe32(p + 4, static_cast<uint32_t>(v.julian() ? v.msOfDay() : 0));
            break;
        case Type::Logical:
            p[0] = v.boolean() ? 'T' : 'F';
            break;
        case Type::Memo: {
            if (!memo().isOpen())
                throw Error(kMemoFileMissing, "Memo file is missing or is invalid.", file_->path);
            uint32_t old = memoPointer(L, p, f.width);
            lock::Range allocation = lockHeader();  // for the new blocks
            putMemoPointer(L, p, f.width, file_->memo.write(old, v.str()));
            break;
        }
        case Type::Integer:
            dbf::putLe32(p, static_cast<uint32_t>(static_cast<int32_t>(v.num())));
            break;
        case Type::Currency:
            dbf::putLe64(p, static_cast<uint64_t>(v.currencyRaw()));
            break;
        case Type::Double: {
            double d = v.num();
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof d);
            dbf::putLe64(p, bits);
            break;
        }
        case Type::Null:
            break;
    }
    if (bit >= 0) rec[L.nullOffset + size_t(bit / 8)] &= uint8_t(~(1u << (bit % 8)));
}

// Lock (in shared mode) and re-read the record before its first change, so
// a write never puts back another program's older copy of the record.
void Table::prepareChange() {
    ensureOpen();
    ensureWritable();
    if (prepared_ || dirty_) return;
    if (!file_->exclusive && bufRecno_ > 0) {
        bool held = file_->tableLocked || file_->lockedRecords.count(bufRecno_);
        if (!held) {
            autoLock_ = lock::Range::take(file_->dbf.fd(), file_->places.record(bufRecno_), 1,
                                          lock::Mode::Write);
            if (!autoLock_.held())
                throw Error(kRecordInUse, "Record is in use by another user.", file_->path, EAGAIN,
                            true);
        }
        file_->dbf.readAt(rec_.data(), rec_.size(),
                          layout_->headerLength + uint64_t(bufRecno_ - 1) * rec_.size());
    }
    prepared_ = true;
}

void Table::rawPrepare() {
    prepareChange();
    inChange_ = true;
}

// The change is over, made or not: its record lock goes now, after the
// listeners wrote its keys.
void Table::rawRelease() {
    inChange_ = false;
    if (!dirty_) releaseAutoLock();
}

void Table::rawPut(int field, const Value& v) {
    ensureOpen();
    ensureWritable();
    prepareChange();
    if (dirty_) {
        encode(field, v, rec_.data());
        return;
    }
    // The first edit of the record: a failed one ends the change, and its
    // record lock goes with it.
    lock::Range held = std::move(autoLock_);
    prepared_ = false;
    encode(field, v, rec_.data());
    autoLock_ = std::move(held);
    prepared_ = true;
    dirty_ = true;
}

bool Table::rawDeleted() const {
    return rec_[0] == uint8_t(dbf::kDeleted);
}

void Table::rawSetDeleted(bool d) {
    ensureOpen();
    ensureWritable();
    prepareChange();
    rec_[0] = uint8_t(d ? dbf::kDeleted : dbf::kLive);
    dirty_ = true;
}

void Table::ensureWritable() const {
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
}

void Table::releaseAutoLock() {
    prepared_ = false;
    autoLock_.release();
}

// The header's lock while a write appends records or memo blocks, when no
// other lock of ours excludes other writers already.
lock::Range Table::lockHeader() {
    TableFile& tf = *file_;
    if (tf.exclusive || tf.tableLocked) return {};
    lock::Range held = lock::Range::take(tf.dbf.fd(), tf.places.header(), 1, lock::Mode::Write);
    if (!held.held())
        throw Error(kFileInUseByOther, "File is in use by another user.", tf.path, EAGAIN, true);
    return held;
}

void Table::writeRecord() {
    if (!dirty_ || bufRecno_ < 1) {
        dirty_ = false;
        if (prepared_ && !inChange_) releaseAutoLock();
        return;
    }
    const size_t rl = rec_.size();
    uint64_t off = layout_->headerLength + uint64_t(bufRecno_ - 1) * rl;
    dirty_ = false;
    // The record's lock ends with a failed write; it stays for the keys of
    // a change under way, else it goes once the record is written.
    lock::Range held = std::move(autoLock_);
    const bool wasPrepared = prepared_;
    prepared_ = false;
    file_->dbf.writeAt(rec_.data(), rl, off);
    if (inChange_) {
        autoLock_ = std::move(held);
        prepared_ = wasPrepared;
    }
    ++file_->generation;
    ++*file_->writes;
    file_->modified = true;
    file_->wrote = true;
    if (blockCount_ > 0 && bufRecno_ >= blockFirst_ && bufRecno_ < blockFirst_ + blockCount_) {
        std::memcpy(block_.data() + size_t(bufRecno_ - blockFirst_) * rl, rec_.data(), rl);
        blockGeneration_ = file_->generation;
    }
}

void Table::rawCommit() {
    if (!file_ || file_->closed) return;
    syncLayout();
    if (dirty_) writeRecord();
}

int64_t Table::appendBuffer() {
    if (prepared_) releaseAutoLock();
    TableFile& tf = *file_;
    lock::Range appending = lockHeader();
    refreshCount();
    const int64_t recno = tf.count + 1;
    const size_t rl = rec_.size();
    std::vector<uint8_t> out(rec_);
    out.push_back(dbf::kEndOfFile);
    // Record first, header after: a reader never sees a count that runs
    // past the records.
    tf.dbf.writeAt(out.data(), out.size(), layout_->headerLength + uint64_t(recno - 1) * rl);
    uint8_t h[7];
    stampToday(h);
    dbf::putLe32(h + 3, static_cast<uint32_t>(recno));
    tf.dbf.writeAt(h, sizeof h, dbf::Header::kUpdateYear);
    appending.release();
    tf.wrote = true;
    tf.count = recno;
    ++tf.generation;
    ++*tf.writes;
    bufRecno_ = recno;
    dirty_ = false;
    return recno;
}

int64_t Table::rawAppend() {
    return rawAppendValues({});
}

int64_t Table::rawAppendValues(const std::vector<Value>& values) {
    ensureOpen();
    if (dirty_) writeRecord();
    syncLayout();
    ensureWritable();
    blankRecord(*layout_, rec_.data());
    size_t n = std::min(values.size(), layout_->fields.size());
    for (size_t i = 0; i < n; ++i) encode(static_cast<int>(i), values[i], rec_.data());
    return appendBuffer();
}

void Table::refreshLockPlaces() {
    ensureOpen();
    TableFile& tf = *file_;
    if (tf.tableLocked || !tf.lockedRecords.empty() || autoLock_.held()) return;
    uint8_t flags = 0;
    if (tf.dbf.readAt(&flags, 1, dbf::Header::kTableFlags) == 1)
        tf.places = placesFor(*tf.layout, flags);
}

bool Table::lockRecord(int64_t recno) {
    ensureOpen();
    if (file_->exclusive || file_->tableLocked || file_->lockedRecords.count(recno)) return true;
    if (!lock::lockWithRetry(file_->dbf.fd(), file_->places.record(recno), 1, lock::Mode::Write))
        return false;
    file_->lockedRecords.insert(recno);
    return true;
}

bool Table::lockTable() {
    ensureOpen();
    if (file_->exclusive || file_->tableLocked) return true;
    int fd = file_->dbf.fd();
    // Every record and the header: no other program edits or appends.
    if (!lock::lockFile(fd, file_->places)) {
        // A refused header lock gave back the range, and our records with it.
        for (int64_t r : file_->lockedRecords)
            lock::tryLock(fd, file_->places.record(r), 1, lock::Mode::Write);
        return false;
    }
    file_->tableLocked = true;
    return true;
}

void Table::unlockRecord(int64_t recno) {
    ensureOpen();
    rawCommit();
    if (file_->lockedRecords.erase(recno) && !file_->tableLocked)
        lock::unlock(file_->dbf.fd(), file_->places.record(recno), 1);
}

void Table::unlockAll() {
    ensureOpen();
    rawCommit();
    int fd = file_->dbf.fd();
    if (file_->tableLocked) {
        lock::unlockFile(fd, file_->places);
    } else
        for (int64_t r : file_->lockedRecords) lock::unlock(fd, file_->places.record(r), 1);
    file_->tableLocked = false;
    file_->lockedRecords.clear();
}

}  // namespace xbase
