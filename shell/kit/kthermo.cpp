#include "shell/kit/kthermo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "platform/ui/cp1252.h"

namespace zd {

namespace {
const QColor kMarine(0, 0, 128);

void centrer(QWidget* w) {
    QWidget* p = w->parentWidget();
    if (!p) p = QApplication::activeWindow();
    if (!p) return;
    const QPoint c = p->mapToGlobal(p->rect().center());
    w->move(c.x() - w->width() / 2, c.y() - w->height() / 2);
}
}  // namespace

AffichageThermo affichageThermo(double mncnt, double mncntmax, int largeur) {
    AffichageThermo a;
    const double ratio = mncntmax > 0 ? mncnt / mncntmax * 100 : 0;
    a.pourcent = std::isfinite(ratio) ? int(std::floor(ratio + 1e-9)) : 0;
    a.blancSurMarine = a.pourcent >= 50;
    if (a.pourcent == 0) return a;
    a.largeurBarre = int(std::floor(double(largeur) * a.pourcent / 100));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3d %%", a.pourcent);
    a.libelle = buf;
    return a;
}

Qt::WindowFlags drapeauxFenetreAttente() {
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

CntThermo::CntThermo(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Cntthermo"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    fond_ = new QFrame(this);
    fond_->setObjectName(QStringLiteral("shpFond"));
    fond_->setAutoFillBackground(true);
    QPalette pf = fond_->palette();
    pf.setColor(QPalette::Window, Qt::white);
    fond_->setPalette(pf);
    barre_ = new QFrame(this);
    barre_->setObjectName(QStringLiteral("shpThermo"));
    barre_->setAutoFillBackground(true);
    QPalette pb = barre_->palette();
    pb.setColor(QPalette::Window, kMarine);
    barre_->setPalette(pb);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblPourcent"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setAutoFillBackground(true);
    resize(300, 22);
}

void CntThermo::resizeEvent(QResizeEvent*) {
    fond_->setGeometry(1, 1, width() - 2, height() - 2);
    barre_->setGeometry(1, 1, std::min(barre_->width(), width() - 2), height() - 2);
    label_->adjustSize();
    label_->move((width() - label_->width()) / 2, (height() - label_->height()) / 2);
}

void CntThermo::affiche() {
    const AffichageThermo a = affichageThermo(mncnt_, mncntmax_, width());
    mnpourcent_ = a.pourcent;
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, a.blancSurMarine ? Qt::white : kMarine);
    p.setColor(QPalette::Window, a.blancSurMarine ? kMarine : Qt::white);
    label_->setPalette(p);
    // Inside the border, also at 100 percent.
    barre_->setGeometry(1, 1, std::min(a.largeurBarre, width() - 2), height() - 2);
    barre_->setVisible(a.largeurBarre > 0);
    label_->setText(QString::fromLatin1(a.libelle.c_str()));
    label_->adjustSize();
    label_->move((width() - label_->width()) / 2, (height() - label_->height()) / 2);
    label_->raise();
    repaint();
}

FrmThermo::FrmThermo(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(), drapeauxFenetreAttente()) {
    setObjectName(QStringLiteral("frmThermo"));
    auto* l = new QVBoxLayout(this);
    info_ = new QLabel(QString::fromUtf8("Veuillez patienter. Traitement en cours..."), this);
    info_->setObjectName(QStringLiteral("lblInfo"));
    info_->setAlignment(Qt::AlignCenter);
    // The longer captions (source set-up) take two lines.
    info_->setWordWrap(true);
    thermo_ = new CntThermo(this);
    thermo_->setFixedSize(300, 22);
    l->addWidget(info_);
    l->addWidget(thermo_);
    // Fixed border: the size is the designed one.
    setFixedSize(340, 90);
    centrer(this);
}

void FrmThermo::setlib(const std::string& text) {
    info_->setText(plat::ui::qstringFromCp1252(text));
}

void FrmThermo::affiche(double) {
    thermo_->affiche();
    laisserPeindre(true);
}

FrmPatientez::FrmPatientez(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(), drapeauxFenetreAttente()) {
    setObjectName(QStringLiteral("frmPatientez"));
    auto* l = new QVBoxLayout(this);
    lbl01_ = new QLabel(QString::fromUtf8("Traitement en cours..."), this);
    lbl01_->setObjectName(QStringLiteral("lbl01"));
    lbl02_ = new QLabel(QString::fromUtf8("Veuillez patienter..."), this);
    lbl02_->setObjectName(QStringLiteral("lbl02"));
    for (QLabel* x : {lbl01_, lbl02_}) {
        x->setAlignment(Qt::AlignCenter);
        l->addWidget(x);
    }
    setFixedSize(300, 80);
    centrer(this);
}

namespace {

// Swallows what the user types or clicks while a treatment holds the
// interface thread, and the window manager's close requests.
class SansSaisie : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
                return true;
            case QEvent::Close:
                return e->spontaneous();
            default:
                return false;
        }
    }
};

}  // namespace

void laisserPeindre(bool maintenant) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    static QElapsedTimer depuis;
    if (!maintenant && depuis.isValid() && depuis.elapsed() < 40) return;
    depuis.start();
    // Every window-system event goes through, input swallowed by the
    // filter: excluding input at the queue instead leaves a window shown
    // right after a closed box unexposed (black) for the whole run.
    static SansSaisie filtre;
    static int profondeur = 0;
    if (profondeur++ == 0) app->installEventFilter(&filtre);
    struct Retrait {
        QApplication* app;
        ~Retrait() {
            if (--profondeur == 0) app->removeEventFilter(&filtre);
        }
    } retrait{app};
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zd
