#include "shell/kit/scope.h"

#include <exception>

#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/gsele.h"

namespace zd {

AreaScope::AreaScope(std::string_view alias)
    : alias_(alias),
      open_(xbase::workAreas().areaOf(alias) != 0),
      unwinding_(std::uncaught_exceptions()) {
    if (!open_) return;
    order_ = xbase::orderName(alias_);
    xbase::Cursor& c = xbase::workAreas().cursor(alias_);
    atEnd_ = c.eof();
    recno_ = c.recno();
}

AreaScope::~AreaScope() noexcept(false) {
    if (std::uncaught_exceptions() == unwinding_) {
        putBack();
        return;
    }
    try {
        putBack();
    } catch (...) {
        // The exception that leaves the scope is the one to tell.
    }
}

void AreaScope::putBack() {
    if (!open_) {
        gclose(alias_);
        return;
    }
    xbase::setOrder(order_, alias_);
    xbase::Cursor& c = xbase::workAreas().cursor(alias_);
    if (atEnd_) {
        c.goBottom();
        if (!c.eof()) c.skip();
    } else {
        c.go(recno_);
    }
}

ClosedAtEnd::~ClosedAtEnd() {
    try {
        xbase::workAreas().close(alias_);
    } catch (...) {
        // Closing is all that is left to do; a failure there has nothing to add.
    }
}

}  // namespace zd
