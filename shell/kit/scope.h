// Scope types for what a treatment changes for a while and must put back,
// also when it is left by an exception.
#pragma once

#include <string>
#include <string_view>

#include "platform/scope/scope.h"

namespace xbase {
class Cursor;
}

namespace zd {

// The swap guard every layer uses (a setting or a hook lent to a run).
using plat::SwapGuard;

// The record pointer of a cursor for the scope: at the end it is on the
// record it was on again, or at end of file when it was there (or when that
// record is no longer in the table).
class RecordScope {
  public:
    explicit RecordScope(xbase::Cursor& c);
    // A failure to put the pointer back is raised, unless the scope is left
    // by an exception already.
    ~RecordScope() noexcept(false);
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

  private:
    xbase::Cursor& c_;
    long long recno_;  // 0: end of file
    int unwinding_;
};

// A table a treatment uses under its alias for the scope. Opened by the
// scope: closed at the end (gclose). Already open: left at the end with the
// order and the record pointer (a record, or end of file) it had.
class AreaScope {
  public:
    explicit AreaScope(std::string_view alias);
    // A failure to put the table back is raised, unless the scope is left by
    // an exception already.
    ~AreaScope() noexcept(false);
    bool wasOpen() const { return open_; }
    AreaScope(const AreaScope&) = delete;
    AreaScope& operator=(const AreaScope&) = delete;

  private:
    void putBack();
    std::string alias_;
    bool open_;
    std::string order_;
    long long recno_ = 0;  // 0: end of file
    int unwinding_;
};

// A table a query makes under alias for the scope: closed at the end,
// whatever was open under that name (a no-op when none is).
class ClosedAtEnd {
  public:
    explicit ClosedAtEnd(std::string_view alias) : alias_(alias) {}
    ~ClosedAtEnd();
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

  private:
    std::string alias_;
};

}  // namespace zd
