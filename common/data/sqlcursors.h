// The access classes' view of the session's work areas: a statement's
// result replaces the cursor open under its name and becomes current; tags
// built on a cursor give it orders like a local table's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

class SqlCursors {
  public:
    // Replaces a cursor open under name (case-insensitive) and selects it.
    xbase::Cursor& open(std::string_view name, std::unique_ptr<xbase::Cursor> cursor);
    xbase::Cursor* find(std::string_view name) const;  // nullptr when not open
    bool used(std::string_view name) const { return find(name) != nullptr; }
    void close(std::string_view name);  // no-op when not open
    void closeAll();
    // Makes the cursor current; false when none is open under that name.
    bool select(std::string_view name);
    std::string currentName() const;  // alias of the current area, upper case

    // INDEX ON expression TAG tag: the tag becomes the order. Errors of the
    // expression layer (a key it cannot read) are the engine's.
    void buildTag(std::string_view name, std::string_view tag, std::string_view expression);
    bool hasTag(std::string_view name, std::string_view tag) const;
    std::vector<std::string> tags(std::string_view name) const;  // in building order
    std::string tagExpression(std::string_view name, std::string_view tag) const;
    // Sets the active order; an empty tag removes it (kTagNotFound for a
    // tag the cursor lacks).
    void setOrder(std::string_view name, std::string_view tag);
    std::string order(std::string_view name) const;  // empty: physical order
};

SqlCursors& sqlCursors();

}  // namespace zd
