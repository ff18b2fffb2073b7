#include "common/ui/vcxfrmdialogp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/fenetrehote.h"
#include "common/ui/pictures.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxliste.h"

namespace zd {

namespace {
std::function<void()>& menuReactivation() {
    static std::function<void()> f;
    return f;
}

}  // namespace

void VcxFrmDialogP::setMenuReactivation(std::function<void()> reactivate) {
    menuReactivation() = std::move(reactivate);
}

VcxFrmDialogP::VcxFrmDialogP(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    // Load: hidden and frozen until the first activation.
    pinit_ = true;
    setUpdatesEnabled(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);
    setWindowTitle(QString());
    resize(420, 220);

    bar_ = new VcxCtrTroisCmdVal(this);
    bar_->setObjectName(QStringLiteral("Vcxctrtroiscmdval1"));
    bar_->setStandardButtons();
}

VcxFrmDialogP::~VcxFrmDialogP() {
    // A window released by code does not pass through the close request.
    queryUnload();
    if (reactivationMenu_ && productIs("K") && menuReactivation()) {
        int open = 1;  // this one, still counted while it goes
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible()) ++open;
        if (open < 3) menuReactivation()();
    }
}

void VcxFrmDialogP::runInit() {
    if (initDone_) return;
    initDone_ = true;
    // Members are initialised before the window, at the window's size.
    for (int i = 0; i < 3; ++i) bar_->button(i)->init();
    bar_->init();
    init();
}

void VcxFrmDialogP::init() {
    initFond();
    mgestionboutons();
}

void VcxFrmDialogP::initFond() {
    const Globals& g = globals();
    setWindowIcon(QIcon(loadPicture(fromCp1252(g.grepimage) + QStringLiteral("qul.ico"))));
    QPalette p = palette();
    p.setColor(QPalette::Window, fondFenetreModule());
    setPalette(p);
    setAutoFillBackground(true);
}

QColor VcxFrmDialogP::backgroundColour() const {
    return palette().color(QPalette::Window);
}

void VcxFrmDialogP::mgestionboutons() {
    bar_->layoutButtons(paffichageboutons_);
}

void VcxFrmDialogP::queryUnload() {
    detacherListes(this);
}

void VcxFrmDialogP::setVisible(bool visible) {
    if (visible) runInit();
    QDialog::setVisible(visible);
    if (visible && pinit_) {
        // Should the window system never activate it, it still appears.
        QTimer::singleShot(0, this, [this] {
            if (pinit_ && isVisible()) activate();
        });
    }
}

void VcxFrmDialogP::activate() {
    if (!pinit_) return;
    pinit_ = false;
    setUpdatesEnabled(true);
    update();
}

bool VcxFrmDialogP::event(QEvent* e) {
    // Run once the show in progress is complete, so that what it applies
    // (a maximised state) does not undo what the activation sets.
    if (e->type() == QEvent::WindowActivate && pinit_)
        QTimer::singleShot(0, this, [this] {
            if (pinit_) activate();
        });
    return QDialog::event(e);
}

void VcxFrmDialogP::closeEvent(QCloseEvent* e) {
    queryUnload();
    QDialog::closeEvent(e);
}

void VcxFrmDialogP::done(int r) {
    queryUnload();
    QDialog::done(r);
}

}  // namespace zd
