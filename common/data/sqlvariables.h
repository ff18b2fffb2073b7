// What the named markers of a statement refer to: the caller's variables
// ("?lcnumero") and scatter objects ("?loRow.no_lot"), each found by its
// name. A scatter object holds one row's fields by name, in column order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

class ScatterObject {
  public:
    struct Field {
        std::string name;
        xbase::Value value;
    };

    // SCATTER NAME: the current record's fields of a cursor.
    static ScatterObject fromCursor(const xbase::Cursor& c);

    bool has(std::string_view name) const { return find(name) != nullptr; }
    const xbase::Value* find(std::string_view name) const;  // case-insensitive
    xbase::Value* find(std::string_view name);
    // Sets the field, adding it at the end when the object lacks it.
    void set(std::string_view name, xbase::Value v);
    const std::vector<Field>& fields() const { return fields_; }

  private:
    std::vector<Field> fields_;
};

class SqlVariables {
  public:
    void set(std::string_view name, xbase::Value v);
    const xbase::Value* variable(std::string_view name) const;
    // The object of that name, created empty when missing.
    ScatterObject& object(std::string_view name);
    ScatterObject* findObject(std::string_view name);
    const ScatterObject* findObject(std::string_view name) const;
    // Value a marker names: "variable" or "object.field"; nullopt when unknown.
    std::optional<xbase::Value> resolve(std::string_view marker) const;

  private:
    static std::string key(std::string_view name);
    std::map<std::string, xbase::Value> variables_;
    std::map<std::string, ScatterObject> objects_;
};

}  // namespace zd
