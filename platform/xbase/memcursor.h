// In-memory cursor: SQL results, Paradox files, query results and work
// cursors. Same navigation rules as a table; values are kept conformed to
// their field (text padded to its width, numbers checked for width).
#pragma once

#include <vector>

#include "platform/xbase/cursor.h"

namespace xbase {

class MemCursor : public Cursor {
  public:
    explicit MemCursor(std::vector<FieldDef> fields);
    // Rows in field order; each is conformed like a put.
    MemCursor(std::vector<FieldDef> fields, std::vector<std::vector<Value>> rows);

    const std::vector<FieldDef>& fields() const override { return fields_; }
    int64_t recordCount() const override { return static_cast<int64_t>(rows_.size()); }

    void zap();   // no records left
    void pack();  // deleted records removed

    // Direct access for bulk readers (reporting, grids): row r (1-based).
    const std::vector<Value>& row(int64_t recno) const {
        return rows_.at(size_t(recno - 1)).values;
    }

  protected:
    void rawGo(int64_t recno) override;
    Value rawGet(int field) const override;
    void rawPut(int field, const Value& v) override;
    bool rawDeleted() const override;
    void rawSetDeleted(bool d) override;
    int64_t rawAppend() override;
    int64_t rawAppendValues(const std::vector<Value>& values) override;

  private:
    struct Row {
        std::vector<Value> values;
        bool deleted = false;
    };
    Value conform(int field, const Value& v) const;
    std::vector<Value> blankRow() const;

    std::vector<FieldDef> fields_;
    std::vector<Row> rows_;
    size_t cur_ = 0;  // index of the buffer row
};

}  // namespace xbase
