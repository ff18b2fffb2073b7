#include "platform/xbase/cursor.h"

#include <algorithm>

#include "platform/xbase/error.h"
#include "platform/xbase/names.h"
#include "platform/xbase/settings.h"

namespace xbase {

Settings& settings() {
    static Settings s;
    return s;
}

namespace {

}  // namespace

Cursor::~Cursor() = default;

int Cursor::fieldIndex(std::string_view name) const {
    const auto& f = fields();
    for (size_t i = 0; i < f.size(); ++i)
        if (sameName(f[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool Cursor::visible() {
    if (settings().deleted && rawDeleted()) return false;
    if (filter_ && !filter_(*this)) return false;
    return true;
}

// Loads recno as the current record before testing it, so that a filter
// reading fields or RECNO() sees that record rather than end-of-file blanks.
bool Cursor::probe(int64_t recno) {
    rawGo(recno);
    recno_ = recno;
    eof_ = false;
    return visible();
}

void Cursor::setEofPosition() {
    rawCommit();
    recno_ = recordCount() + 1;
    eof_ = true;
}

// From recno (0 = none) walk in direction (+1/-1) to the first visible record.
void Cursor::settle(int64_t recno, int direction) {
    while (recno > 0) {
        if (probe(recno)) {
            eof_ = bof_ = false;
            return;
        }
        if (ordering_)
            recno = direction > 0 ? ordering_->next(recno) : ordering_->prev(recno);
        else
            recno = direction > 0 ? (recno < recordCount() ? recno + 1 : 0) : recno - 1;
    }
    setEofPosition();
    bof_ = direction < 0;
    eof_ = true;
}

void Cursor::goTop() {
    rawCommit();
    rawRefresh();
    int64_t first = ordering_ ? ordering_->first() : (recordCount() > 0 ? 1 : 0);
    settle(first, +1);
    if (eof_) bof_ = true;
}

void Cursor::goBottom() {
    rawCommit();
    rawRefresh();
    int64_t last = ordering_ ? ordering_->last() : recordCount();
    settle(last, -1);
    if (eof_) bof_ = true;
}

void Cursor::skip(int64_t n) {
    rawCommit();
    if (n == 0) {
        if (!eof_) rawGo(recno_);
        return;
    }
    int dir = n > 0 ? 1 : -1;
    for (int64_t step = 0; step < (n > 0 ? n : -n); ++step) {
        if (dir > 0) {
            if (eof_) return;
            int64_t next =
                ordering_ ? ordering_->next(recno_) : (recno_ < recordCount() ? recno_ + 1 : 0);
            // Walk to the next visible record; none left means end of file.
            bool found = false;
            while (next > 0) {
                if (probe(next)) {
                    found = true;
                    break;
                }
                next = ordering_ ? ordering_->next(next) : (next < recordCount() ? next + 1 : 0);
            }
            if (!found) {
                setEofPosition();
                bof_ = false;
                return;
            }
            recno_ = next;
            bof_ = false;
        } else {
            const int64_t fromRecno = recno_;
            const bool fromEof = eof_;
            int64_t prev;
            if (eof_)
                prev = ordering_ ? ordering_->last() : recordCount();
            else
                prev = ordering_ ? ordering_->prev(recno_) : recno_ - 1;
            bool found = false;
            while (prev > 0) {
                if (probe(prev)) {
                    found = true;
                    break;
                }
                prev = ordering_ ? ordering_->prev(prev) : prev - 1;
            }
            if (!found) {
                // Beginning of file: stay on the first visible record.
                if (!fromEof) {
                    probe(fromRecno);
                    bof_ = true;
                } else {
                    goTop();
                    bof_ = true;
                }
                return;
            }
            recno_ = prev;
            eof_ = false;
            bof_ = false;
        }
    }
}

void Cursor::go(int64_t recno) {
    rawCommit();
    rawRefresh();
    if (recno < 1 || recno > recordCount())
        throw Error(kRecordOutOfRange, "Record is out of range.");
    position(recno);
}

void Cursor::position(int64_t recno) {
    rawCommit();
    if (recno > recordCount()) rawRefresh();
    if (recno < 1 || recno > recordCount()) {
        setEofPosition();
        bof_ = false;
        return;
    }
    rawGo(recno);
    recno_ = recno;
    eof_ = bof_ = false;
}

Value Cursor::get(int field) const {
    const auto& f = fields();
    if (field < 0 || static_cast<size_t>(field) >= f.size())
        throw Error(kFieldNotFound, "Variable is not found.");
    if (eof_) {
        const FieldDef& d = f[static_cast<size_t>(field)];
        return Value::blank(d.type, d.width, d.decimals);
    }
    return rawGet(field);
}

Value Cursor::get(std::string_view name) const {
    int i = fieldIndex(name);
    if (i < 0) throw Error(kFieldNotFound, "Variable '" + std::string(name) + "' is not found.");
    return get(i);
}

void Cursor::put(int field, const Value& v) {
    if (eof_) throw Error(kRecordOutOfRange, "Record is out of range.");
    if (field < 0 || static_cast<size_t>(field) >= fields().size())
        throw Error(kFieldNotFound, "Variable is not found.");
    change([&] { rawPut(field, v); });
}

void Cursor::put(std::string_view name, const Value& v) {
    int i = fieldIndex(name);
    if (i < 0) throw Error(kFieldNotFound, "Variable '" + std::string(name) + "' is not found.");
    put(i, v);
}

bool Cursor::deleted() const {
    return !eof_ && rawDeleted();
}

void Cursor::appendBlank() {
    rawCommit();
    int64_t r = 0;
    try {
        for (auto* l : listeners_) l->beforeAppend(*this);
        r = rawAppend();
    } catch (...) {
        notifyAborted();
        throw;
    }
    recno_ = r;
    eof_ = bof_ = false;
    for (auto* l : listeners_) l->afterAppend(*this, r);
}

void Cursor::appendRecord(const std::vector<Value>& values) {
    rawCommit();
    int64_t r = 0;
    try {
        for (auto* l : listeners_) l->beforeAppend(*this);
        r = rawAppendValues(values);
    } catch (...) {
        notifyAborted();
        throw;
    }
    recno_ = r;
    eof_ = bof_ = false;
    for (auto* l : listeners_) l->afterAppend(*this, r);
}

int64_t Cursor::rawAppendValues(const std::vector<Value>& values) {
    int64_t r = rawAppend();
    size_t n = std::min(values.size(), fields().size());
    for (size_t i = 0; i < n; ++i) rawPut(static_cast<int>(i), values[i]);
    rawCommit();
    return r;
}

void Cursor::remove() {
    if (eof_) return;
    change([&] { rawSetDeleted(true); });
}

void Cursor::recall() {
    if (eof_) return;
    change([&] { rawSetDeleted(false); });
}

template <class Change>
void Cursor::change(Change&& make) {
    rawPrepare();
    try {
        notifyBefore();
    } catch (...) {
        rawRelease();
        notifyAborted();
        throw;
    }
    try {
        make();
        rawCommit();
    } catch (...) {
        rawRelease();
        notifyAborted();
        throw;
    }
    try {
        notifyAfter();
    } catch (...) {
        rawRelease();
        throw;
    }
    rawRelease();
}

void Cursor::addListener(RecordListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
        listeners_.push_back(l);
}

void Cursor::removeListener(RecordListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void Cursor::notifyClosing() noexcept {
    std::vector<RecordListener*> going;
    going.swap(listeners_);
    for (auto* l : going) {
        try {
            l->closing(*this);
        } catch (...) {
            // A listener finishes what it can; the cursor closes anyway.
        }
    }
}

void Cursor::notifyBefore() {
    for (auto* l : listeners_) l->beforeChange(*this, recno_);
}

void Cursor::notifyAborted() {
    for (auto* l : listeners_) {
        try {
            l->changeAborted(*this);
        } catch (...) {
            // The first failure is the one reported.
        }
    }
}

void Cursor::notifyAfter() {
    for (auto* l : listeners_) l->afterChange(*this, recno_);
}

void Cursor::notifyRewrite() {
    for (auto* l : listeners_) l->afterRewrite(*this);
    goTop();
}

}  // namespace xbase
