// Local queries over one cursor, without an SQL parser: filter, projection
// with field, constant and computed columns, distinct, order, count, and
// update/delete where. Rows are visited in physical order; SET DELETED and
// the cursor's filter apply, comparisons follow value.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/memcursor.h"

namespace xbase {

using Predicate = std::function<bool(Cursor&)>;
using Expression = std::function<Value(Cursor&)>;

struct Column {
    std::string name;
    Expression value;
    // Type and width of the result field; when absent they come from the
    // values (text: the longest one).
    std::optional<FieldDef> def;

    static Column field(std::string_view sourceField, std::string_view as = {});
    static Column constant(std::string_view name, Value v);
    static Column computed(std::string_view name, Expression e,
                           std::optional<FieldDef> def = std::nullopt);
};

class Query {
  public:
    explicit Query(Cursor& from) : from_(from) {}

    Query& where(Predicate p);                   // several where() calls must all hold
    Query& select(std::vector<Column> columns);  // default: every field
    Query& distinct(bool on = true);
    // By result column name; several calls give further keys.
    Query& orderBy(std::string_view column, bool descending = false);

    std::shared_ptr<MemCursor> intoCursor();
    // INTO TABLE: a new DBF at path with the result (replaced when present).
    void intoTable(std::string_view path);
    std::vector<std::vector<Value>> intoArray();
    int64_t count();

  private:
    struct Result {
        std::vector<FieldDef> fields;
        std::vector<std::vector<Value>> rows;
    };
    Result run();

    Cursor& from_;
    std::vector<Predicate> where_;
    std::vector<Column> columns_;
    bool distinct_ = false;
    std::vector<std::pair<std::string, bool>> order_;
};

// UPDATE ... SET ... WHERE: every set is computed from the record as it was
// before the update. Returns the records changed.
int64_t updateWhere(Cursor& c, const Predicate& where,
                    const std::vector<std::pair<std::string, Expression>>& sets);
// DELETE ... WHERE (marks records deleted); returns the count.
int64_t deleteWhere(Cursor& c, const Predicate& where);
// COUNT FOR where (all visible records when where is empty).
int64_t countWhere(Cursor& c, const Predicate& where = {});

}  // namespace xbase
