#include "shell/kit/scope.h"

#include "platform/xbase/cursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/gsele.h"

namespace zd {

namespace {

long long recordOf(const xbase::Cursor& c) {
    return c.eof() ? 0 : c.recno();
}

void goBackTo(xbase::Cursor& c, long long recno) {
    if (recno > 0 && recno <= c.recordCount()) {
        c.go(recno);
        return;
    }
    c.goBottom();
    if (!c.eof()) c.skip();
}

}  // namespace

RecordScope::RecordScope(xbase::Cursor& c)
    : c_(c), recno_(recordOf(c)), unwinding_(std::uncaught_exceptions()) {}

RecordScope::~RecordScope() noexcept(false) {
    plat::endOfScope(unwinding_, [this] { goBackTo(c_, recno_); });
}

AreaScope::AreaScope(std::string_view alias)
    : alias_(alias),
      open_(xbase::workAreas().areaOf(alias) != 0),
      unwinding_(std::uncaught_exceptions()) {
    if (!open_) return;
    order_ = xbase::orderName(alias_);
    recno_ = recordOf(xbase::workAreas().cursor(alias_));
}

AreaScope::~AreaScope() noexcept(false) {
    plat::endOfScope(unwinding_, [this] { putBack(); });
}

void AreaScope::putBack() {
    if (!open_) {
        gclose(alias_);
        return;
    }
    xbase::setOrder(order_, alias_);
    goBackTo(xbase::workAreas().cursor(alias_), recno_);
}

ClosedAtEnd::~ClosedAtEnd() {
    try {
        xbase::workAreas().close(alias_);
    } catch (...) {
        // Closing is all that is left to do; a failure there has nothing to add.
    }
}

}  // namespace zd
