// An expression context over the session's work areas, with variables of
// its own: what a report sees when it runs over the current area.
#pragma once

#include <map>
#include <string>

#include "platform/xbase/expr.h"
#include "platform/xbase/workarea.h"

namespace plat::report {

class AreasContext : public xbase::Context {
  public:
    explicit AreasContext(xbase::WorkAreas& areas) : areas_(areas) {}
    void setVariable(std::string_view name, xbase::Value v);

    const xbase::Cursor* cursor(std::string_view alias) const override;
    const xbase::Cursor* currentCursor() const override;
    std::optional<xbase::Value> variable(std::string_view name) const override;

  private:
    xbase::WorkAreas& areas_;
    std::map<std::string, xbase::Value> variables_;
};

}  // namespace plat::report
