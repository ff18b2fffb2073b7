// Named parameter markers: "?name" and "?object.field" in a statement are
// turned into positional "?" markers whose values are bound, never spliced
// into the text. Quoted literals, quoted and bracketed names and comments
// are left alone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace plat::odbc {

struct MarkedText {
    std::string text;                // with positional markers
    std::vector<std::string> names;  // one per marker, in order of appearance
};

MarkedText rewriteMarkers(std::string_view statement);

// The statement with each named marker replaced by what literal gives for
// its name (for logs that show the values a statement was run with).
std::string substituteMarkers(std::string_view statement,
                              const std::function<std::string(std::string_view name)>& literal);

// Value of a named marker; nullopt when the name is unknown.
using Resolver = std::function<std::optional<xbase::Value>(std::string_view name)>;

struct BoundText {
    std::string text;
    std::vector<xbase::Value> params;
    std::string missing;  // first name the resolver did not know, empty when all bound
};

BoundText bindMarkers(std::string_view statement, const Resolver& resolve);

}  // namespace plat::odbc
