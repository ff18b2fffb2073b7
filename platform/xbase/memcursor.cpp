#include "platform/xbase/memcursor.h"

#include <algorithm>

#include "platform/xbase/error.h"
#include "platform/xbase/table.h"

namespace xbase {

MemCursor::MemCursor(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
    for (auto& f : fields_)
        for (auto& c : f.name)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
}

MemCursor::MemCursor(std::vector<FieldDef> fields, std::vector<std::vector<Value>> rows)
    : MemCursor(std::move(fields)) {
    rows_.reserve(rows.size());
    for (auto& r : rows) {
        Row row{blankRow(), false};
        size_t n = std::min(r.size(), fields_.size());
        for (size_t i = 0; i < n; ++i) row.values[i] = conform(int(i), r[i]);
        rows_.push_back(std::move(row));
    }
    goTop();
}

std::vector<Value> MemCursor::blankRow() const {
    std::vector<Value> v;
    v.reserve(fields_.size());
    for (const auto& f : fields_) v.push_back(Value::blank(f.type, f.width, f.decimals));
    return v;
}

Value MemCursor::conform(int field, const Value& v) const {
    const FieldDef& f = fields_[size_t(field)];
    if (v.isNull()) return Value::null(f.type);
    // Widthless definitions (computed columns) keep the value as it is.
    if ((f.type == Type::Character || f.type == Type::Numeric || f.type == Type::Float) &&
        f.width <= 0)
        return v;
    return conformValue(f, v);
}

void MemCursor::rawGo(int64_t recno) {
    cur_ = size_t(recno - 1);
}

Value MemCursor::rawGet(int field) const {
    return rows_[cur_].values[size_t(field)];
}

void MemCursor::rawPut(int field, const Value& v) {
    rows_[cur_].values[size_t(field)] = conform(field, v);
}

bool MemCursor::rawDeleted() const {
    return cur_ < rows_.size() && rows_[cur_].deleted;
}

void MemCursor::rawSetDeleted(bool d) {
    rows_[cur_].deleted = d;
}

int64_t MemCursor::rawAppend() {
    rows_.push_back(Row{blankRow(), false});
    cur_ = rows_.size() - 1;
    return static_cast<int64_t>(rows_.size());
}

int64_t MemCursor::rawAppendValues(const std::vector<Value>& values) {
    Row row{blankRow(), false};
    size_t n = std::min(values.size(), fields_.size());
    for (size_t i = 0; i < n; ++i) row.values[i] = conform(int(i), values[i]);
    rows_.push_back(std::move(row));
    cur_ = rows_.size() - 1;
    return static_cast<int64_t>(rows_.size());
}

void MemCursor::zap() {
    rows_.clear();
    notifyRewrite();
}

void MemCursor::pack() {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.deleted; }),
                rows_.end());
    notifyRewrite();
}

}  // namespace xbase
