#include "common/ui/vcxfrmtierce.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/fenetrehote.h"
#include "common/ui/pictures.h"
#include "common/ui/vcxfrmprincipale.h"

namespace zd {

VcxFrmTierce::VcxFrmTierce(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    // Load: hidden, frozen and unthemed until the first activation.
    pinit_ = true;
    setUpdatesEnabled(false);
    if (HostFrame* h = cadreHote()) {
        h->setDrawingFrozen(true);
        h->setThemed(false);
    }
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowTitle(QString::fromUtf8("Fenêtre tertiaire"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);

    bar_ = new VcxCtrTroisCmdVal(this);
    bar_->setObjectName(QStringLiteral("Vcxctrtroiscmdval1"));
    bar_->setStandardButtons();
}

VcxFrmTierce::~VcxFrmTierce() {
    // A window released by code does not pass through the close request.
    queryUnload();
}

void VcxFrmTierce::runInit() {
    if (initDone_) return;
    initDone_ = true;
    for (int i = 0; i < 3; ++i) bar_->button(i)->init();
    bar_->init();
    init();
}

void VcxFrmTierce::init() {
    setWindowIcon(
        QIcon(loadPicture(fromCp1252(globals().grepimage) + QStringLiteral("qul.ico"))));
    QPalette p = palette();
    p.setColor(QPalette::Window, fondFenetreModule());
    setPalette(p);
    setAutoFillBackground(true);
}

QColor VcxFrmTierce::backgroundColour() const {
    return palette().color(QPalette::Window);
}

void VcxFrmTierce::mgestionboutons() {
    bar_->layoutButtons(paffichageboutons_);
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

void VcxFrmTierce::queryUnload() {
    detacherListes(this);
}

void VcxFrmTierce::setVisible(bool visible) {
    if (visible) {
        runInit();
        if (pinit_) maximiserSousBandeau(this);
    }
    QDialog::setVisible(visible);
    if (visible && pinit_) {
        // Should the window system never activate it, it still appears.
        QTimer::singleShot(0, this, [this] {
            if (pinit_ && isVisible()) activate();
        });
    }
}

void VcxFrmTierce::activate() {
    if (!pinit_) return;
    bandeauBas();
    if (pretaille_) mretaille();
    mgestionboutons();
    setUpdatesEnabled(true);
    if (HostFrame* h = cadreHote()) {
        h->setDrawingFrozen(false);
        h->setThemed(true);
    }
    pinit_ = false;
    update();
}

bool VcxFrmTierce::event(QEvent* e) {
    // Run once the show in progress is complete, so that the maximised
    // state it applies does not undo the sizing.
    if (e->type() == QEvent::WindowActivate && pinit_)
        QTimer::singleShot(0, this, [this] { activate(); });
    return QDialog::event(e);
}

void VcxFrmTierce::closeEvent(QCloseEvent* e) {
    queryUnload();
    QDialog::closeEvent(e);
}

void VcxFrmTierce::done(int r) {
    queryUnload();
    QDialog::done(r);
}

}  // namespace zd
