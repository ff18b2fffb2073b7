#include "common/ui/vcxfrmdialogp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "common/data/globals.h"
#include "common/ui/barlayout.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxliste.h"

namespace zd {

namespace {
struct ButtonDef {
    const char* caption;
    const char* picture;
    const char* disabled;
};
constexpr ButtonDef kButtons[3] = {
    {"\\<Fermer", "..\\..\\vekcommun\\image\\Fermer40.bmp",
     "..\\..\\vekcommun\\image\\FermerDisable40.bmp"},
    {"\\<Annuler", "..\\..\\vekcommun\\image\\Annuler40.bmp",
     "..\\..\\vekcommun\\image\\AnnulerDisable40.bmp"},
    {"\\<Valider", "..\\..\\vekcommun\\image\\Valider40.bmp",
     "..\\..\\vekcommun\\image\\ValiderDisable40.bmp"},
};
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
    for (int i = 0; i < 3; ++i) {
        VcxBtnCaption* b = bar_->button(i);
        b->setCaption(QString::fromUtf8(kButtons[i].caption));
        b->setPictures(QString::fromLatin1(kButtons[i].picture),
                       QString::fromLatin1(kButtons[i].disabled));
    }
}

VcxFrmDialogP::~VcxFrmDialogP() {
    // A window released by code does not pass through the close request.
    queryUnload();
    if (productIs("K") && menuReactivation()) {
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
    const Globals& g = globals();
    setWindowIcon(QIcon(loadPicture(fromCp1252(g.grepimage) + QStringLiteral("qul.ico"))));
    const std::string& setting = productIs("K") ? g.gintecranfond : g.gintfondecran;
    QPalette p = palette();
    p.setColor(QPalette::Window, colourThroughComponents(textNumber(setting)));
    setPalette(p);
    setAutoFillBackground(true);
    mgestionboutons();
}

QColor VcxFrmDialogP::backgroundColour() const {
    return palette().color(QPalette::Window);
}

void VcxFrmDialogP::mgestionboutons() {
    DialogButtons current;
    for (int i = 0; i < 3; ++i) {
        current.lefts[size_t(i)] = bar_->button(i)->x();
        current.visible[size_t(i)] = !bar_->button(i)->isHidden();
    }
    const DialogButtons next = dialogButtonsLayout(paffichageboutons_, current);
    for (int i = 0; i < 3; ++i) {
        VcxBtnCaption* b = bar_->button(i);
        b->move(next.lefts[size_t(i)], b->y());
        b->setVisible(next.visible[size_t(i)]);
    }
}

void VcxFrmDialogP::queryUnload() {
    for (VcxCboStd* c : findChildren<VcxCboStd*>()) c->setRowSource(std::string());
    for (VcxListe* l : findChildren<VcxListe*>()) l->setRowSource(std::string());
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
    if (e->type() == QEvent::WindowActivate && pinit_) activate();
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
