#include "common/ui/vcxfrmtierce.h"

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/fenetrehote.h"
#include "common/ui/vcxfrmprincipale.h"

namespace zd {

VcxFrmTierce::VcxFrmTierce(QWidget* parent) : VcxFrmDialogP(parent) {
    // Load: the host frame frozen and unthemed too.
    if (HostFrame* h = cadreHote()) {
        h->setDrawingFrozen(true);
        h->setThemed(false);
    }
    setReactivationMenu(false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromUtf8("Fenêtre tertiaire"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
}

void VcxFrmTierce::init() {
    initFond();
}

void VcxFrmTierce::mretaille() {
    const Globals& g = globals();
    QRect r = geometrieCourante(this);
    if (productIs("K") || productIs("J")) {
        r = QRect(r.left(), r.top() + 40, int(g.gFormWidth), int(g.gFormHeight));
    } else if (productIs("PW")) {
        r = QRect(r.left(), int(g.gFormTop), int(g.gFormWidth), int(g.gFormHeight));
    }
    restaurerA(this, r.left(), r.top(), r.width(), r.height());
}

void VcxFrmTierce::setVisible(bool visible) {
    if (visible && pinit()) {
        runInit();
        maximiserSousBandeau(this);
    }
    VcxFrmDialogP::setVisible(visible);
}

void VcxFrmTierce::activate() {
    if (!pinit()) return;
    bandeauBas();
    if (pretaille_) mretaille();
    mgestionboutons();
    if (HostFrame* h = cadreHote()) {
        h->setDrawingFrozen(false);
        h->setThemed(true);
    }
    VcxFrmDialogP::activate();
}

}  // namespace zd
