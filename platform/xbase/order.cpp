#include "platform/xbase/order.h"

#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"

namespace xbase {

void installIndexes() {
    // use() calls it right after opening the table.
    setStructuralIndexOpener([](Cursor& table, const std::string& host) {
        return Indexes::openStructural(table, host, {}, true);
    });
}

namespace {

// Installed as soon as this layer is part of the program.
const bool gInstalled = (installIndexes(), true);

WorkArea& areaOf(std::string_view alias) {
    WorkArea* w = workAreas().area(alias);
    if (!w) {
        if (!alias.empty()) workAreas().cursor(alias);  // throws the alias error
        throw Error(kNoTableInUse, "No table is open in the current work area.");
    }
    return *w;
}

Indexes& need(std::string_view alias) {
    WorkArea& w = areaOf(alias);
    if (!w.indexes) throw Error(kTagNotFound, "Index tag is not found.");
    return *w.indexes;
}

}  // namespace

Indexes* indexesOf(std::string_view alias) {
    return areaOf(alias).indexes.get();
}

void setOrder(std::string_view tag, std::string_view alias, std::optional<bool> descending) {
    WorkArea& w = areaOf(alias);
    if (!w.indexes) {
        if (trimRight(tag).empty()) return;
        throw Error(kTagNotFound, "Index tag '" + std::string(trimRight(tag)) + "' is not found.");
    }
    w.indexes->setOrder(tag, descending);
}

void setOrder(int number, std::string_view alias, std::optional<bool> descending) {
    WorkArea& w = areaOf(alias);
    if (!w.indexes) {
        if (number == 0) return;
        throw Error(kTagNotFound, "Index tag is not found.");
    }
    w.indexes->setOrder(number, descending);
}

bool seek(const Value& key, std::string_view alias, std::optional<bool> soft) {
    return need(alias).seek(key, soft);
}

bool found(std::string_view alias) {
    Indexes* i = indexesOf(alias);
    return i && i->found();
}

std::string orderName(std::string_view alias) {
    Indexes* i = indexesOf(alias);
    return i ? i->orderName() : std::string();
}

int tagCount(std::string_view alias) {
    Indexes* i = indexesOf(alias);
    return i ? i->tagCount() : 0;
}

std::string tagName(int number, std::string_view alias) {
    Indexes* i = indexesOf(alias);
    return i ? i->tagName(number) : std::string();
}

void indexOn(const TagSpec& spec, std::string_view alias) {
    WorkArea& w = areaOf(alias);
    if (!w.indexes) {
        // Tables opened before the layer was installed get theirs now.
        if (w.table)
            w.indexes = Indexes::openStructural(*w.cursor, w.hostPath, w.alias);
        else
            w.indexes = Indexes::inMemory(*w.cursor, w.alias);
    }
    w.indexes->createTag(spec);
}

void deleteTag(std::string_view tag, std::string_view alias) {
    need(alias).deleteTag(tag);
}

}  // namespace xbase
