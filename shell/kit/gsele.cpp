#include "shell/kit/gsele.h"

#include <cctype>
#include <string>

#include "common/data/globals.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "shell/kit/scope.h"
#include "shell/kit/texte.h"

namespace zd {

namespace {

// Opens folder + alias shared in a free area. The host path is resolved
// here, so the open does not depend on the engine's path mapping.
void openShared(const std::string& folder, const std::string& alias) {
    std::string path = folder + alias;
    if (plat::winpath::justExt(alias).empty()) path += ".dbf";
    xbase::UseOptions o;
    o.alias = alias;
    o.exclusive = false;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(plat::winpath::toHost(path), o);
}

xbase::WorkArea& selectWithOrder(const std::string& alias, std::string_view order) {
    xbase::WorkAreas& w = xbase::workAreas();
    w.select(alias);
    setOrderText(order, alias);
    return *w.area();
}

// The trimmed rep of the first prp row whose key begins with "002D".
std::string folder002() {
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    xbase::WorkArea& prp = gsele("prp", "code");
    SwapGuard prefix(xbase::settings().exact, false);  // SET EXACT OFF for the prefix search
    bool found = xbase::seek(xbase::Value::text("002D"), "prp", false);
    return found ? alltrim(prp.cursor->get("rep").str()) : std::string();
}

}  // namespace

void setOrderText(std::string_view order, std::string_view alias) {
    std::string o = alltrim(order);
    if (o.empty()) return;
    bool digits = true;
    for (unsigned char c : o) digits = digits && std::isdigit(c);
    if (digits)
        xbase::setOrder(std::stoi(o), alias);
    else
        xbase::setOrder(o, alias);
}

xbase::WorkArea& gsele(std::string_view table, std::string_view order) {
    std::string alias = alltrim(table);
    if (xbase::workAreas().areaOf(alias) == 0) openShared(globals().gcrepexec + "data\\", alias);
    return selectWithOrder(alias, order);
}

xbase::WorkArea& gseleel(std::string_view table, std::string_view order) {
    std::string alias = alltrim(table);
    // No folder: the current one (a relative name).
    if (xbase::workAreas().areaOf(alias) == 0) openShared(plat::winpath::addBs(folder002()), alias);
    return selectWithOrder(alias, order);
}

void gclose(std::string_view alias) {
    xbase::WorkAreas& w = xbase::workAreas();
    std::string a = alltrim(alias);
    if (w.areaOf(a) == 0) return;
    std::string before = w.alias();
    w.close(a);
    if (!before.empty() && w.areaOf(before) != 0) w.select(before);
}

}  // namespace zd
