#include "common/data/sqlcursors.h"

#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace

xbase::Cursor& SqlCursors::open(std::string_view name, std::unique_ptr<xbase::Cursor> cursor) {
    std::shared_ptr<xbase::Cursor> c(std::move(cursor));
    return *xbase::workAreas().useCursor(std::move(c), trim(name)).cursor;
}

xbase::Cursor* SqlCursors::find(std::string_view name) const {
    std::string n = trim(name);
    if (n.empty() || xbase::workAreas().areaOf(n) == 0) return nullptr;
    return &xbase::workAreas().cursor(n);
}

void SqlCursors::close(std::string_view name) {
    xbase::workAreas().close(trim(name));
}

void SqlCursors::closeAll() {
    xbase::workAreas().closeAll();
}

bool SqlCursors::select(std::string_view name) {
    std::string n = trim(name);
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
    spec.name = trim(tag);
    spec.keyExpr = std::string(expression);
    xbase::indexOn(spec, trim(name));
}

bool SqlCursors::hasTag(std::string_view name, std::string_view tag) const {
    if (!find(name)) return false;
    xbase::Indexes* ix = xbase::indexesOf(trim(name));
    return ix && ix->tagNumber(trim(tag)) > 0;
}

std::vector<std::string> SqlCursors::tags(std::string_view name) const {
    std::vector<std::string> out;
    if (!find(name)) return out;
    if (xbase::Indexes* ix = xbase::indexesOf(trim(name)))
        for (int i = 1; i <= ix->tagCount(); ++i) out.push_back(ix->tagName(i));
    return out;
}

std::string SqlCursors::tagExpression(std::string_view name, std::string_view tag) const {
    if (!find(name)) return {};
    xbase::Indexes* ix = xbase::indexesOf(trim(name));
    int n = ix ? ix->tagNumber(trim(tag)) : 0;
    return n > 0 ? ix->tagDef(n).keyExpr : std::string();
}

void SqlCursors::setOrder(std::string_view name, std::string_view tag) {
    xbase::setOrder(trim(tag), trim(name));
}

std::string SqlCursors::order(std::string_view name) const {
    if (!find(name)) return {};
    return xbase::orderName(trim(name));
}

SqlCursors& sqlCursors() {
    static SqlCursors s;
    return s;
}

}  // namespace zd
