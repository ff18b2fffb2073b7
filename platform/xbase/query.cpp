#include "platform/xbase/query.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/xbase/error.h"
#include "platform/xbase/names.h"
#include "platform/xbase/table.h"

namespace xbase {

namespace {

// Walks the visible records in physical order and puts the cursor back
// where it stood (and its order back) afterwards.
template <class F>
void scan(Cursor& c, F&& f) {
    Ordering* ord = c.ordering();
    int64_t keep = c.eof() ? 0 : c.recno();
    c.setOrdering(nullptr);
    try {
        for (c.goTop(); !c.eof(); c.skip()) f();
    } catch (...) {
        c.setOrdering(ord);
        throw;
    }
    c.setOrdering(ord);
    if (keep > 0)
        c.position(keep);
    else
        c.goBottom(), c.skip();
}

void appendKey(std::string& k, const Value& v) {
    k.push_back(static_cast<char>(v.type()));
    if (v.isNull()) {
        k.push_back('N');
        return;
    }
    k.push_back('V');
    switch (v.type()) {
        case Type::Character:
        case Type::Memo: {
            uint32_t n = static_cast<uint32_t>(v.str().size());
            k.append(reinterpret_cast<const char*>(&n), sizeof n);
            k += v.str();
            break;
        }
        case Type::Date:
        case Type::DateTime: {
            int64_t t = int64_t(v.julian()) * 86400000 + v.msOfDay();
            k.append(reinterpret_cast<const char*>(&t), sizeof t);
            break;
        }
        case Type::Logical:
            k.push_back(v.boolean() ? 'T' : 'F');
            break;
        default: {
            double d = v.num();
            if (d == 0) d = 0;  // -0 and 0 are one value
            k.append(reinterpret_cast<const char*>(&d), sizeof d);
            break;
        }
    }
}

FieldDef inferDef(const std::string& name, const std::vector<std::vector<Value>>& rows,
                  size_t col) {
    FieldDef d;
    d.name = name;
    bool typed = false;
    int width = 0, decimals = 0;
    for (const auto& r : rows) {
        const Value& v = r[col];
        if (!typed && v.type() != Type::Null) {
            d.type = v.type();
            typed = true;
        }
        if (v.isNull()) {
            d.nullable = true;
            continue;
        }
        if (v.isText()) width = std::max(width, static_cast<int>(v.str().size()));
        if (v.type() == Type::Numeric || v.type() == Type::Float) {
            width = std::max(width, v.width());
            decimals = std::max(decimals, v.decimals());
        }
        if (v.type() == Type::Double) decimals = std::max(decimals, v.decimals());
    }
    if (!typed) d.type = Type::Character;
    switch (d.type) {
        case Type::Character:
            d.width = std::clamp(width, 1, 254);
            break;
        case Type::Numeric:
        case Type::Float:
            decimals = std::max(decimals, 0);
            d.width = std::max(width > 0 ? width : 10, decimals + 2);
            d.decimals = decimals;
            if (d.width > 20) d.width = 20;
            break;
        case Type::Double:
            d.width = 8;
            d.decimals = std::max(decimals, 0);
            break;
        default:
            d.width = 0;
            break;
    }
    return d;
}

}  // namespace

Column Column::field(std::string_view sourceField, std::string_view as) {
    Column c;
    std::string src = upperAscii(sourceField);
    c.name = as.empty() ? src : upperAscii(as);
    c.value = [src](Cursor& cur) { return cur.get(src); };
    return c;
}

Column Column::constant(std::string_view name, Value v) {
    Column c;
    c.name = upperAscii(name);
    c.value = [v](Cursor&) { return v; };
    return c;
}

Column Column::computed(std::string_view name, Expression e, std::optional<FieldDef> def) {
    Column c;
    c.name = upperAscii(name);
    c.value = std::move(e);
    if (def) {
        c.def = def;
        c.def->name = c.name;
    }
    return c;
}

Query& Query::where(Predicate p) {
    where_.push_back(std::move(p));
    return *this;
}

Query& Query::select(std::vector<Column> columns) {
    columns_ = std::move(columns);
    return *this;
}

Query& Query::distinct(bool on) {
    distinct_ = on;
    return *this;
}

Query& Query::orderBy(std::string_view column, bool descending) {
    order_.emplace_back(upperAscii(column), descending);
    return *this;
}

Query::Result Query::run() {
    std::vector<Column> cols = columns_;
    if (cols.empty())
        for (const auto& f : from_.fields()) cols.push_back(Column::field(f.name));
    std::vector<std::optional<FieldDef>> defs(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) defs[i] = cols[i].def;

    Result r;
    std::unordered_set<std::string> seen;
    std::string key;
    scan(from_, [&] {
        for (const auto& p : where_)
            if (!p(from_)) return;
        std::vector<Value> row;
        row.reserve(cols.size());
        for (const auto& c : cols) row.push_back(c.value(from_));
        if (distinct_) {
            key.clear();
            for (const auto& v : row) appendKey(key, v);
            if (!seen.insert(key).second) return;
        }
        r.rows.push_back(std::move(row));
    });
    for (size_t i = 0; i < cols.size(); ++i) {
        if (defs[i]) {
            r.fields.push_back(*defs[i]);
            continue;
        }
        int src = from_.fieldIndex(cols[i].name);
        FieldDef inferred = inferDef(cols[i].name, r.rows, i);
        if (src >= 0 && (r.rows.empty() || inferred.type == from_.field(src).type)) {
            // Same name and kind as a source field: its definition.
            FieldDef d = from_.field(src);
            d.name = cols[i].name;
            d.nullable = d.nullable || inferred.nullable;
            if (d.type == Type::Character) d.width = std::max(d.width, inferred.width);
            r.fields.push_back(d);
        } else {
            r.fields.push_back(inferred);
        }
    }
    if (!order_.empty()) {
        std::vector<std::pair<size_t, bool>> keys;
        for (const auto& [name, desc] : order_) {
            size_t k = 0;
            while (k < r.fields.size() && r.fields[k].name != name) ++k;
            if (k == r.fields.size())
                throw Error(kFieldNotFound, "Column '" + name + "' is not found.");
            keys.emplace_back(k, desc);
        }
        std::stable_sort(r.rows.begin(), r.rows.end(), [&](const auto& a, const auto& b) {
            for (const auto& [k, desc] : keys) {
                const Value& x = a[k];
                const Value& y = b[k];
                int c;
                if (x.isNull() || y.isNull())
                    c = int(!x.isNull()) - int(!y.isNull());  // nulls first
                else
                    c = compare(x, y, true);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    return r;
}

std::shared_ptr<MemCursor> Query::intoCursor() {
    Result r = run();
    return std::make_shared<MemCursor>(std::move(r.fields), std::move(r.rows));
}

std::vector<std::vector<Value>> Query::intoArray() {
    return run().rows;
}

void Query::intoTable(std::string_view path) {
    Result r = run();
    Table::create(path, r.fields);
    auto t = Table::open(path, true);
    for (const auto& row : r.rows) t->appendRecord(row);
    t->close();
}

int64_t Query::count() {
    if (!distinct_ && order_.empty()) {
        int64_t n = 0;
        scan(from_, [&] {
            for (const auto& p : where_)
                if (!p(from_)) return;
            ++n;
        });
        return n;
    }
    return static_cast<int64_t>(run().rows.size());
}

int64_t updateWhere(Cursor& c, const Predicate& where,
                    const std::vector<std::pair<std::string, Expression>>& sets) {
    std::vector<int> idx;
    for (const auto& s : sets) {
        int i = c.fieldIndex(s.first);
        if (i < 0) throw Error(kFieldNotFound, "Variable '" + s.first + "' is not found.");
        idx.push_back(i);
    }
    int64_t n = 0;
    std::vector<Value> vals(sets.size());
    scan(c, [&] {
        if (where && !where(c)) return;
        for (size_t i = 0; i < sets.size(); ++i) vals[i] = sets[i].second(c);
        for (size_t i = 0; i < sets.size(); ++i) c.put(idx[i], vals[i]);
        ++n;
    });
    return n;
}

int64_t deleteWhere(Cursor& c, const Predicate& where) {
    int64_t n = 0;
    scan(c, [&] {
        if (where && !where(c)) return;
        c.remove();
        ++n;
    });
    return n;
}

int64_t countWhere(Cursor& c, const Predicate& where) {
    int64_t n = 0;
    scan(c, [&] {
        if (!where || where(c)) ++n;
    });
    return n;
}

}  // namespace xbase
