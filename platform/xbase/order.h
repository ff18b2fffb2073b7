// Index orders of the work areas, for callers: SET ORDER, SEEK, FOUND(),
// ORDER(), TAG(), INDEX ON and DELETE TAG on the current area or an alias.
// Tables get their structural index when opened; cursors get an in-memory
// tag set on their first INDEX ON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/index.h"

namespace xbase {

// Makes use() open each table's structural index. Linking this layer does
// it already; calling it again is harmless.
void installIndexes();

// The tag set of the current area or of an alias; nullptr when it has none.
// Errors: kAliasNotFound, kNoTableInUse.
Indexes* indexesOf(std::string_view alias = {});

// SET ORDER TO TAG name / TO n [ASCENDING | DESCENDING]; "" or 0: none.
// Errors: kTagNotFound, kAliasNotFound, kNoTableInUse.
void setOrder(std::string_view tag, std::string_view alias = {},
              std::optional<bool> descending = {});
void setOrder(int number, std::string_view alias = {}, std::optional<bool> descending = {});

// SEEK value [IN alias]; soft defaults to SET NEAR. Returns FOUND().
bool seek(const Value& key, std::string_view alias = {}, std::optional<bool> soft = {});
bool found(std::string_view alias = {});

std::string orderName(std::string_view alias = {});  // ORDER(): "" without order
int tagCount(std::string_view alias = {});
std::string tagName(int number, std::string_view alias = {});  // TAG(n): "" outside

// INDEX ON key TAG name [FOR cond] [DESCENDING] [UNIQUE]: the new tag
// becomes the order.
void indexOn(const TagSpec& spec, std::string_view alias = {});
void deleteTag(std::string_view tag, std::string_view alias = {});

}  // namespace xbase
