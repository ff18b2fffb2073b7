// One cursor interface for every kind of table: DBF files, in-memory cursors,
// SQL result sets, Paradox files. Navigation rules (deleted records, filter,
// active order, BOF/EOF) are written once here; a kind only supplies raw
// access to physical records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xbase {

struct FieldDef {
    std::string name;  // upper case, at most 10 bytes in a DBF
    Type type = Type::Character;
    int width = 0;
    int decimals = 0;
    bool nullable = false;
    bool binary = false;  // NOCPTRANS
};

class Cursor;

// An active index order over a cursor: record numbers in key order, 0 when
// there is none further. Implemented by the index layer.
class Ordering {
  public:
    virtual ~Ordering() = default;
    virtual int64_t first() = 0;
    virtual int64_t last() = 0;
    virtual int64_t next(int64_t recno) = 0;
    virtual int64_t prev(int64_t recno) = 0;
};

// Told of every change to a cursor's records, so that indexes stay current:
// keys are saved before a record is edited and compared when it is written.
class RecordListener {
  public:
    virtual ~RecordListener() = default;
    virtual void beforeChange(Cursor& c, int64_t recno) = 0;
    // Before a record is added: throwing refuses the append, nothing written.
    virtual void beforeAppend(Cursor&) {}
    // A change announced by beforeChange or beforeAppend failed before it
    // was written: no afterChange or afterAppend follows.
    virtual void changeAborted(Cursor&) {}
    virtual void afterChange(Cursor& c, int64_t recno) = 0;
    virtual void afterAppend(Cursor& c, int64_t recno) = 0;
    // The record set was rewritten (zap, pack): rebuild from scratch.
    virtual void afterRewrite(Cursor& c) = 0;
    // The cursor is closing or going away, still whole: what a listener
    // must finish with it is done now, and it hears nothing more.
    virtual void closing(Cursor&) {}
};

class Cursor {
  public:
    virtual ~Cursor();

    // Structure.
    virtual const std::vector<FieldDef>& fields() const = 0;
    int fieldIndex(std::string_view name) const;  // case-insensitive, -1 when absent
    const FieldDef& field(int i) const { return fields().at(static_cast<size_t>(i)); }

    // Physical record count (RECCOUNT), deleted records included.
    virtual int64_t recordCount() const = 0;

    // Logical navigation: skips deleted records when SET DELETED is on,
    // honours the filter and the active order.
    void goTop();
    void goBottom();
    void skip(int64_t n = 1);
    void go(int64_t recno);  // physical; throws kRecordOutOfRange outside 1..count
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Current record number; recordCount() + 1 at end of file.
    int64_t recno() const { return recno_; }

    // Current record; at end of file fields read as blank values.
    Value get(int field) const;
    Value get(std::string_view name) const;  // throws kFieldNotFound
    void put(int field, const Value& v);
    void put(std::string_view name, const Value& v);
    bool deleted() const;

    void appendBlank();  // new current record
    // Appends one record with these values (in field order; fewer values
    // leave the last fields blank) and makes it current: one write for the
    // whole record where the kind allows it.
    void appendRecord(const std::vector<Value>& values);
    void remove();  // DELETE
    void recall();  // RECALL

    void setFilter(std::function<bool(Cursor&)> filter) { filter_ = std::move(filter); }
    void clearFilter() { filter_ = nullptr; }

    // The order layer sets the active order; nullptr is physical order.
    void setOrdering(Ordering* o) { ordering_ = o; }
    Ordering* ordering() const { return ordering_; }

    void addListener(RecordListener* l);
    void removeListener(RecordListener* l);

    // Positions on a record without the visibility rules (seek results).
    void position(int64_t recno);

  protected:
    // Raw access to physical records, 1-based.
    virtual void rawGo(int64_t recno) = 0;  // load record recno into the buffer
    virtual Value rawGet(int field) const = 0;
    virtual void rawPut(int field, const Value& v) = 0;
    virtual bool rawDeleted() const = 0;
    virtual void rawSetDeleted(bool d) = 0;
    virtual int64_t rawAppend() = 0;  // returns the new record number, buffer on it
    virtual void rawCommit() {}       // write the buffer out if it changed
    // Before the listeners hear of a change to the current record: a kind
    // shared with other programs locks the record and reads it afresh, so
    // that they see the record as it is. rawRelease ends the change, made
    // or not, once the listeners have heard of it.
    virtual void rawPrepare() {}
    virtual void rawRelease() {}
    // Called before goTop, goBottom and go: a kind shared with other
    // programs re-reads its record count here.
    virtual void rawRefresh() {}
    // Appends a record holding values; the default is rawAppend + rawPut.
    virtual int64_t rawAppendValues(const std::vector<Value>& values);

    // Kinds call this after rewriting all records (zap, pack, reload).
    void notifyRewrite();
    // And this before they close or go; the listeners are let go. Never throws.
    void notifyClosing() noexcept;
    void setEofPosition();

  private:
    bool visible();
    bool probe(int64_t recno);
    void settle(int64_t recno, int direction);  // move to the nearest visible record
    void notifyBefore();
    void notifyAfter();
    void notifyAborted();
    // A change of the current record: prepared, announced, made, reported.
    template <class Change>
    void change(Change&& make);

    int64_t recno_ = 1;
    bool eof_ = true;
    bool bof_ = true;
    std::function<bool(Cursor&)> filter_;
    Ordering* ordering_ = nullptr;
    std::vector<RecordListener*> listeners_;
};

}  // namespace xbase
