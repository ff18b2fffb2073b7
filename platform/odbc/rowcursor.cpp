#include "platform/odbc/rowcursor.h"

#include "platform/xbase/error.h"

namespace plat::odbc {

using xbase::Value;

RowCursor::RowCursor(std::vector<xbase::FieldDef> fields) : fields_(std::move(fields)) {}

void RowCursor::addRow(std::vector<Value> row) {
    row.resize(fields_.size());
    rows_.push_back(Row{std::move(row), false});
}

void RowCursor::rawGo(int64_t recno) {
    if (recno < 1 || recno > recordCount())
        throw xbase::Error(xbase::kRecordOutOfRange, "Record is out of range.");
    at_ = recno;
}

Value RowCursor::rawGet(int field) const {
    const auto& f = fields_.at(static_cast<size_t>(field));
    if (at_ < 1 || at_ > recordCount()) return Value::blank(f.type, f.width, f.decimals);
    return rows_[static_cast<size_t>(at_ - 1)].values[static_cast<size_t>(field)];
}

void RowCursor::rawPut(int field, const Value& v) {
    if (at_ < 1 || at_ > recordCount()) return;
    const auto& f = fields_.at(static_cast<size_t>(field));
    if (v.isNull() && !f.nullable)
        throw xbase::Error(xbase::kNullNotAllowed,
                           "Field " + f.name + " does not accept null values.");
    rows_[static_cast<size_t>(at_ - 1)].values[static_cast<size_t>(field)] = v;
}

bool RowCursor::rawDeleted() const {
    return at_ >= 1 && at_ <= recordCount() && rows_[static_cast<size_t>(at_ - 1)].deleted;
}

void RowCursor::rawSetDeleted(bool d) {
    if (at_ >= 1 && at_ <= recordCount()) rows_[static_cast<size_t>(at_ - 1)].deleted = d;
}

int64_t RowCursor::rawAppend() {
    std::vector<Value> blank;
    blank.reserve(fields_.size());
    for (const auto& f : fields_) blank.push_back(Value::blank(f.type, f.width, f.decimals));
    rows_.push_back(Row{std::move(blank), false});
    at_ = recordCount();
    return at_;
}

}  // namespace plat::odbc
