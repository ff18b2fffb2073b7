#include "common/ui/vcxfrmprincipale.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"

namespace zd {

int WidgetHostFrame::width() const {
    return w_->width();
}
int WidgetHostFrame::height() const {
    return w_->height();
}
void WidgetHostFrame::setDrawingFrozen(bool frozen) {
    w_->setUpdatesEnabled(!frozen);
}
void WidgetHostFrame::setThemed(bool) {}  // Qt styles the window either way

void WidgetHostFrame::setFrame(bool closable, bool maximiseButton, bool minimiseButton, bool) {
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closable) f |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (maximiseButton) f |= Qt::WindowMaximizeButtonHint;
    if (minimiseButton) f |= Qt::WindowMinimizeButtonHint;
    if (w_->windowFlags() == f) return;
    // Changing the flags hides a shown window; show it again as it was.
    const bool shown = w_->isVisible();
    const Qt::WindowStates states = w_->windowState();
    w_->setWindowFlags(f);
    if (shown) {
        w_->setWindowState(states);
        w_->show();
    }
}

RechargementParametres& rechargementParametres() {
    static RechargementParametres r;
    return r;
}

bool principaleKeyPress(int nKeyCode, int) {
    if (nKeyCode != kToucheF5 || globals().gcsql != "O") return false;
    const RechargementParametres& r = rechargementParametres();
    if (r.StopTimer) r.StopTimer();
    plat::ui::boxes().notice(plat::text::cp("Réactualisation des données ..."), 0);
    {
        // The message goes whatever the reload does.
        struct Efface {
            ~Efface() { plat::ui::boxes().clearNotice(); }
        } efface;
        if (r.mCloseTables) r.mCloseTables();
        if (r.mOpenTables) r.mOpenTables();
    }
    if (r.StartTimer) r.StartTimer();
    return true;
}

std::vector<PanneauEtat> panneauxEtat(int hostWidth, const QDate& today) {
    return {
        {0, true, 0, hostWidth - 220, QString()},
        {0, false, 1, 20, QString()},
        {0, true, 1, 80, today.toString(QStringLiteral("dd/MM/yyyy"))},
        {2, true, 1, 40, QStringLiteral("NUM")},
        {3, true, 1, 40, QStringLiteral("INS")},
        {1, true, 1, 40, QStringLiteral("MAJ")},
    };
}

VcxFrmPrincipale::VcxFrmPrincipale(std::shared_ptr<HostFrame> host, QWidget* parent)
    : QWidget(parent) {
    ownFrame_ = !host;
    host_ = host ? std::move(host) : std::make_shared<WidgetHostFrame>(this);
    // Load.
    host_->setDrawingFrozen(true);
    host_->setThemed(false);
    setWindowTitle(QString());
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::StrongFocus);
    if (!parent) setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    bandeau_ = new VcxBandeauZelbor(this);
    barre_ = new QStatusBar(this);
    barre_->setObjectName(QStringLiteral("oBarreetat"));
    barre_->setSizeGripEnabled(false);
    line1_ = new QFrame(this);
    line1_->setObjectName(QStringLiteral("Line1"));
    line2_ = new QFrame(this);
    line2_->setObjectName(QStringLiteral("Line2"));
    for (QFrame* l : {line1_, line2_}) {
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
    }
    // The members' own initialisation.
    line1_->setGeometry(0, 0, width(), 2);
    line2_->setGeometry(0, barre_->y() - 1, width(), 2);
}

VcxFrmPrincipale::~VcxFrmPrincipale() {
    // A window that is its own frame has nothing to give back as it goes.
    if (!unloaded_ && !ownFrame_) Unload();
}

void VcxFrmPrincipale::runInit() {
    if (initDone_) return;
    initDone_ = true;
    Init();
}

void VcxFrmPrincipale::m_initbandeau() {
    bandeau_->setPbandeau("2");
    bandeau_->setPlogiciel("APPLICATION");
    bandeau_->setPsociete("ZELBOR");
    bandeau_->setPversion("Version 1.1");
}

void VcxFrmPrincipale::Init() {
    Globals& g = globals();
    const int w = host_->width(), h = host_->height();
    g.gHauteur = h;
    g.gLargeur = w;
    barre_->setGeometry(0, h - barre_->sizeHint().height(), w, barre_->sizeHint().height());
    line2_->setGeometry(0, barre_->y() - 2, w, 2);
    line1_->setGeometry(line1_->x(), line1_->y(), w, 2);
    for (const PanneauEtat& p : panneauxEtat(w, QDate::currentDate())) {
        auto* l = new QLabel(p.text, barre_);
        l->setFixedWidth(p.width);
        l->setAlignment(p.alignment == 1 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        l->setFrameStyle(p.bevel ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
        l->setProperty("panelStyle", p.style);
        barre_->addWidget(l);
    }
    m_initbandeau();
}

void VcxFrmPrincipale::Activate() {
    ++activations_;
    m_initbandeau();
    if (activations_ == 1) host_->setFrame(false, true, false, false);
    host_->setDrawingFrozen(false);
    host_->setThemed(true);
}

void VcxFrmPrincipale::Unload() {
    unloaded_ = true;
    host_->setFrame(true, true, true, true);
}

void VcxFrmPrincipale::KeyPress(int nKeyCode, int nShiftAltCtrl) {
    principaleKeyPress(nKeyCode, nShiftAltCtrl);
}

void VcxFrmPrincipale::setVisible(bool visible) {
    if (visible) runInit();
    QWidget::setVisible(visible);
}

bool VcxFrmPrincipale::event(QEvent* e) {
    // Embedded in a host window, the owner forwards the host's activations;
    // children receive a copy of each, which must not count twice.
    if (e->type() == QEvent::WindowActivate && isWindow()) Activate();
    return QWidget::event(e);
}

void VcxFrmPrincipale::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        KeyPress(kToucheF5, 0);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void VcxFrmPrincipale::resizeEvent(QResizeEvent* e) {
    bandeau_->setGeometry(0, 0, width(), bandeau_->height());
    QWidget::resizeEvent(e);
}

void VcxFrmPrincipale::closeEvent(QCloseEvent* e) {
    if (!unloaded_) Unload();
    QWidget::closeEvent(e);
}

}  // namespace zd
