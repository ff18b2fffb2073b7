// Paradox tables (.db, memos in the .mb beside them) read through pxlib
// into read-only in-memory cursors: the stand-in for the Paradox ODBC
// driver. Field names keep their full length (upper case), nulls stay null,
// text comes back as the file's bytes (the packages write the Windows code
// page).
#pragma once

#include <memory>
#include <string>

#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"

namespace plat::paradox {

// Engine errors, so callers treat a Paradox file like any table: 1 file
// not found, 15 not a table, 111 a change refused.
class ParadoxError : public xbase::Error {
  public:
    using xbase::Error::Error;
};

// A cursor that refuses every change: views over a copy of another
// program's data.
class ReadOnlyCursor : public xbase::MemCursor {
  public:
    using xbase::MemCursor::MemCursor;

  protected:
    void rawPut(int field, const xbase::Value& v) override;
    void rawSetDeleted(bool d) override;
    int64_t rawAppend() override;
    int64_t rawAppendValues(const std::vector<xbase::Value>& values) override;
};

// Loads every record of the table at hostPath. The memo file is the same
// name with ".mb" when it exists. Throws ParadoxError when the file is
// missing or not a Paradox table.
std::shared_ptr<ReadOnlyCursor> loadTable(const std::string& hostPath);

}  // namespace plat::paradox
