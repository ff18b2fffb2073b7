// Named cursors of the SQL access classes: a statement's result replaces the
// cursor open under its name and becomes current; tags built on a cursor
// give it orders like a local table's. Stands in for the engine's work
// areas until the access classes move onto them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

// Key of the current record for one index expression.
using KeyFunction = std::function<std::string(const xbase::Cursor&)>;
// Reads an index key expression over a cursor's fields. The default reads
// field names joined by "+", with UPPER(), the TRIM family, DTOS() and STR(); anything else
// throws xbase::Error (kFunctionSyntax).
using KeyCompiler = std::function<KeyFunction(const xbase::Cursor&, std::string_view expression)>;
void setKeyCompiler(KeyCompiler compiler);  // empty: the default
KeyFunction compileKey(const xbase::Cursor& c, std::string_view expression);

class SqlCursors {
  public:
    // Replaces a cursor open under name (case-insensitive) and makes it current.
    xbase::Cursor& open(std::string_view name, std::unique_ptr<xbase::Cursor> cursor);
    xbase::Cursor* find(std::string_view name) const;
    bool used(std::string_view name) const { return find(name) != nullptr; }
    void close(std::string_view name);
    void closeAll();
    // Makes the cursor current; false when none is open under that name.
    bool select(std::string_view name);
    xbase::Cursor* current() const;
    std::string currentName() const;  // as given at open, empty when none

    // Builds (or rebuilds) a tag from a key expression; the order does not change.
    void buildTag(std::string_view name, std::string_view tag, std::string_view expression);
    bool hasTag(std::string_view name, std::string_view tag) const;
    std::vector<std::string> tags(std::string_view name) const;  // in building order
    std::string tagExpression(std::string_view name, std::string_view tag) const;
    // Sets the active order; an empty tag removes it. Throws xbase::Error
    // (kTagNotFound) for a tag the cursor lacks, kAliasNotFound for no cursor.
    void setOrder(std::string_view name, std::string_view tag);
    std::string order(std::string_view name) const;  // empty: physical order

  private:
    struct Tag {
        std::string name;
        std::string expression;
        std::unique_ptr<xbase::Ordering> ordering;
    };
    struct Entry {
        std::string name;
        std::unique_ptr<xbase::Cursor> cursor;
        std::vector<Tag> tags;
        std::string order;
    };
    static std::string key(std::string_view name);
    Entry* entry(std::string_view name);
    const Entry* entry(std::string_view name) const;
    Entry& need(std::string_view name);

    std::map<std::string, Entry> entries_;
    std::string current_;
};

// The run's named cursors.
SqlCursors& sqlCursors();

}  // namespace zd
