#include "platform/report/areascontext.h"

#include "platform/xbase/format.h"

namespace plat::report {

void AreasContext::setVariable(std::string_view name, xbase::Value v) {
    variables_[xbase::upperText(name)] = std::move(v);
}

const xbase::Cursor* AreasContext::cursor(std::string_view alias) const {
    xbase::WorkArea* a = areas_.area(alias);
    return a ? a->cursor.get() : nullptr;
}

const xbase::Cursor* AreasContext::currentCursor() const {
    xbase::WorkArea* a = areas_.area();
    return a ? a->cursor.get() : nullptr;
}

std::optional<xbase::Value> AreasContext::variable(std::string_view name) const {
    auto it = variables_.find(xbase::upperText(name));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
}

}  // namespace plat::report
