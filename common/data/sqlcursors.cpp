#include "common/data/sqlcursors.h"

#include "common/data/texte.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

xbase::Cursor& SqlCursors::open(std::string_view name, std::unique_ptr<xbase::Cursor> cursor) {
    std::shared_ptr<xbase::Cursor> c(std::move(cursor));
    return *xbase::workAreas().useCursor(std::move(c), alltrim(name)).cursor;
}

xbase::Cursor* SqlCursors::find(std::string_view name) const {
    std::string n = alltrim(name);
    if (n.empty() || xbase::workAreas().areaOf(n) == 0) return nullptr;
    return &xbase::workAreas().cursor(n);
}

void SqlCursors::close(std::string_view name) {
    xbase::workAreas().close(alltrim(name));
}

void SqlCursors::closeAll() {
    xbase::workAreas().closeAll();
}

bool SqlCursors::select(std::string_view name) {
    std::string n = alltrim(name);
    if (n.empty() || xbase::workAreas().areaOf(n) == 0) return false;
    xbase::workAreas().select(n);
    return true;
}

std::string SqlCursors::currentName() const {
    return xbase::workAreas().alias();
}

void SqlCursors::buildTag(std::string_view name, std::string_view tag,
                          std::string_view expression) {
    xbase::TagSpec spec;
    spec.name = alltrim(tag);
    spec.keyExpr = std::string(expression);
    xbase::indexOn(spec, alltrim(name));
}

bool SqlCursors::hasTag(std::string_view name, std::string_view tag) const {
    if (!find(name)) return false;
    xbase::Indexes* ix = xbase::indexesOf(alltrim(name));
    return ix && ix->tagNumber(alltrim(tag)) > 0;
}

std::vector<std::string> SqlCursors::tags(std::string_view name) const {
    std::vector<std::string> out;
    if (!find(name)) return out;
    if (xbase::Indexes* ix = xbase::indexesOf(alltrim(name)))
        for (int i = 1; i <= ix->tagCount(); ++i) out.push_back(ix->tagName(i));
    return out;
}

std::string SqlCursors::tagExpression(std::string_view name, std::string_view tag) const {
    if (!find(name)) return {};
    xbase::Indexes* ix = xbase::indexesOf(alltrim(name));
    int n = ix ? ix->tagNumber(alltrim(tag)) : 0;
    return n > 0 ? ix->tagDef(n).keyExpr : std::string();
}

void SqlCursors::setOrder(std::string_view name, std::string_view tag) {
    xbase::setOrder(alltrim(tag), alltrim(name));
}

std::string SqlCursors::order(std::string_view name) const {
    if (!find(name)) return {};
    return xbase::orderName(alltrim(name));
}

SqlCursors& sqlCursors() {
    static SqlCursors s;
    return s;
}

}  // namespace zd
