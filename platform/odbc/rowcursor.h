// A result set held in memory: the rows a statement returned, navigable and
// editable through the common cursor interface after the connection closed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/xbase/cursor.h"

namespace plat::odbc {

class RowCursor : public xbase::Cursor {
  public:
    explicit RowCursor(std::vector<xbase::FieldDef> fields);

    const std::vector<xbase::FieldDef>& fields() const override { return fields_; }
    int64_t recordCount() const override { return static_cast<int64_t>(rows_.size()); }

    // Filling from a fetch: one row in field order, no navigation.
    void addRow(std::vector<xbase::Value> row);

  protected:
    void rawGo(int64_t recno) override;
    xbase::Value rawGet(int field) const override;
    void rawPut(int field, const xbase::Value& v) override;
    bool rawDeleted() const override;
    void rawSetDeleted(bool d) override;
    int64_t rawAppend() override;

  private:
    struct Row {
        std::vector<xbase::Value> values;
        bool deleted = false;
    };
    std::vector<xbase::FieldDef> fields_;
    std::vector<Row> rows_;
    int64_t at_ = 0;  // buffer record, 0 none
};

}  // namespace plat::odbc
