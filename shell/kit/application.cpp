#include "shell/kit/application.h"

#include "shell/kit/erreur.h"

namespace zd {

bool notifyInUnit(QApplication& app, QObject* o, QEvent* e) {
    // No unit is set up on the way in: events are many, errors rare.
    try {
        return app.QApplication::notify(o, e);
    } catch (...) {
        RecoveryUnit("evenement", RecoveryUnit::Kind::Entry).caught();
        return true;
    }
}

}  // namespace zd
