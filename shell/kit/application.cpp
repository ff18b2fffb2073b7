#include "shell/kit/application.h"

#include <exception>

#include "shell/kit/erreur.h"

namespace zd {

bool notifyInUnit(QApplication& app, QObject* o, QEvent* e) {
    // No unit is set up on the way in: events are many, errors rare.
    try {
        return app.QApplication::notify(o, e);
    } catch (...) {
        std::exception_ptr raised = std::current_exception();
        RecoveryUnit("evenement").entry([&] { std::rethrow_exception(raised); });
        return true;
    }
}

}  // namespace zd
