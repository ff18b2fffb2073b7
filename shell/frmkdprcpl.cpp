#include "shell/frmkdprcpl.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "common/data/bdsele.h"
#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/scope.h"

namespace zd {

namespace {

FrmKdPrcpl*& courante() {
    static FrmKdPrcpl* w = nullptr;
    return w;
}

struct Bouton {
    const char* nom;
    const char* image;
    const char* libelle;
};
constexpr Bouton kBoutons[4] = {
    {"btnsele", "BTN_selectionbiens.png", "Sélection des biens à envoyer"},
    {"vcximgbtn2", "BTN_transfertbiens.png", "Transfert des biens"},
    {"vcximgbtn3", "BTN_parametres.png", "Paramètres"},
    {"vcximgbtn4", "Quitter32.png", "Quitter"},
};

void appeler(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

const std::string& messageSourcesManquantes() {
    return plat::text::cp(
        "Vous allez devoir définir pour chaque type de transaction (location, location "
        "saisonnière et vente) le logiciel que vous utilisez pour la saisie.\r\n"
        "Cliquez sur Ok pour continuer.");
}

bool ptrADesSources() {
    xbase::WorkAreas& w = xbase::workAreas();
    bdsele("ptr", "", globals().gcrepexec + "DATA\\");
    xbase::Cursor& c = w.cursor();
    const int f = c.fieldIndex("source");
    if (f < 0) return false;
    for (c.goTop(); !c.eof(); c.skip())
        if (c.get(f).str().find_first_not_of(' ') != std::string::npos) return true;
    return false;
}

void FrmKdPrcplLogique::activation() {
    if (enCours_) return;
    SwapGuard enCours(enCours_, true);
    // Each step is its own unit: after OK on an error of the intake the
    // check still runs, as the statements after a failed one do.
    if (!mlentree) {
        RecoveryUnit("frmkdprcpl.activate").run([&] { appeler(hooks_.pentree); });
        mlentree = true;
    }
    if (!mlwarn) {
        mlwarn = true;
        bool sources = false;
        RecoveryUnit("frmkdprcpl.activate").run([&] {
            sources = hooks_.ptrHasSource ? hooks_.ptrHasSource() : ptrADesSources();
        });
        if (!sources) {
            plat::ui::boxes().bell();
            plat::ui::messageBox(messageSourcesManquantes(), 64, globals().gcapp);
            RecoveryUnit("frmkdprcpl.activate").run([&] { appeler(hooks_.pssource); });
        }
    }
}

FrmKdPrcpl::FrmKdPrcpl(QMainWindow* host, FrmKdPrcplHooks hooks)
    : VcxFrmPrincipale(host ? std::make_shared<WidgetHostFrame>(host) : nullptr, nullptr),
      host_(host),
      logique_(std::move(hooks)) {
    setObjectName(QStringLiteral("frmkdprcpl"));
    courante() = this;
    // The base class's status bar is not used here.
    oBarreetat()->hide();
    Line1()->hide();
    Line2()->hide();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colourThroughComponents(textNumber(globals().gintfondecran)));
    setPalette(p);
    for (int i = 0; i < 4; ++i) {
        const Bouton& b = kBoutons[i];
        auto* btn = new VcxImgBtn(this);
        btn->setObjectName(QString::fromLatin1(b.nom));
        btn->setEnabledPicture(QString::fromLatin1(b.image));
        btn->setPicture(QString::fromLatin1(b.image));
        const QPixmap pm = loadPicture(QString::fromLatin1(b.image));
        btn->resize(pm.isNull() ? QSize(220, 90) : pm.size());
        btn->setToolTipText(QString::fromUtf8(b.libelle));
        auto* lbl = new VcxLabel(this);
        lbl->setObjectName(QStringLiteral("vcxlabel%1").arg(i + 1));
        lbl->setText(QString::fromUtf8(b.libelle));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(20);
        f.setBold(true);
        lbl->setFont(f);
        lbl->adjustSize();
        btn_[size_t(i)] = btn;
        lbl_[size_t(i)] = lbl;
    }
    // Every click is an entry point of its own: after OK on an error of its
    // treatment the window stays and its buttons work.
    connect(btn_[0], &VcxImgBtn::Click, this,
            entryPoint("frmkdprcpl.btnsele.click", [this] { appeler(logique_.hooks().pssel); }));
    connect(btn_[1], &VcxImgBtn::Click, this, entryPoint("frmkdprcpl.vcximgbtn2.click", [this] {
                appeler(logique_.hooks().ptransf);
            }));
    connect(btn_[2], &VcxImgBtn::Click, this, entryPoint("frmkdprcpl.vcximgbtn3.click", [this] {
                appeler(logique_.hooks().psparam);
            }));
    connect(btn_[3], &VcxImgBtn::Click, this,
            entryPoint("frmkdprcpl.vcximgbtn4.click", [this] { quitter(); }));
    for (VcxImgBtn* b : btn_) b->init();
    for (VcxLabel* l : lbl_) l->init();
    if (host_) {
        host_->setCentralWidget(this);
        host_->installEventFilter(this);
    }
}

FrmKdPrcpl::~FrmKdPrcpl() {
    if (host_) host_->removeEventFilter(this);
    if (courante() == this) courante() = nullptr;
}

FrmKdPrcpl* goapp() {
    return courante();
}

void FrmKdPrcpl::m_initbandeau() {
    VcxBandeauZelbor* b = CntBandeau();
    b->setPbandeau("2");
    b->setPlogiciel("ZELBOR Diffusion");
    b->setPsociete("ZELBOR");
    b->setPversion("Version 3");
}

void FrmKdPrcpl::Init() {
    // Replaces the base's: no status bar, no date panel.
    Globals& g = globals();
    g.gHauteur = host().height();
    g.gLargeur = host().width();
    m_initbandeau();
    QWidget* frame = host_ ? static_cast<QWidget*>(host_) : this;
    frame->setWindowTitle(QStringLiteral("Zelbor Diffusion"));
    frame->setMinimumSize(1016, 742);
    frame->resize(1000, 710);
    frame->setWindowIcon(QIcon(loadPicture(fromCp1252(g.gcicone))));
    // Fixed border: embedded, the window only ever takes the host's size;
    // as its own frame it gets no resizable edges.
    borderFixed_ = true;
    if (!host_) setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    frame->showMaximized();
    // Asked again once the window manager has the window: a manager that
    // placed it first (at its centred position) keeps it maximised then.
    QTimer::singleShot(100, frame, [frame] {
        if (frame->isVisible() && !(frame->windowState() & Qt::WindowMinimized))
            frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    });
}

void FrmKdPrcpl::Activate() {
    // Called from the event loop (the host's activation, the first-run
    // timer): an entry point.
    RecoveryUnit("frmkdprcpl.activate").entry([this] {
        VcxFrmPrincipale::Activate();
        logique_.activation();
    });
}

void FrmKdPrcpl::quitter() {
    appeler(finBoucle_);
    deleteLater();
}

bool FrmKdPrcpl::eventFilter(QObject* o, QEvent* e) {
    if (o == host_) {
        if (e->type() == QEvent::Close) appeler(finBoucle_);
        if (e->type() == QEvent::WindowActivate) Activate();
    }
    return VcxFrmPrincipale::eventFilter(o, e);
}

void FrmKdPrcpl::resizeEvent(QResizeEvent* e) {
    VcxFrmPrincipale::resizeEvent(e);
    placer();
}

void FrmKdPrcpl::placer() {
    // Four rows centred below the banner: picture on the left, caption on its
    // right, the small quit picture centred in the pictures' column.
    const int colonne = 220, ecart = 24, rangee = 110;
    const int top = CntBandeau()->height() + std::max(20, (height() - 48 - 4 * rangee) / 2);
    int largeurLibelles = 0;
    for (VcxLabel* l : lbl_) largeurLibelles = std::max(largeurLibelles, l->width());
    const int left = std::max(20, (width() - colonne - ecart - largeurLibelles) / 2);
    for (int i = 0; i < 4; ++i) {
        VcxImgBtn* b = btn_[size_t(i)];
        const int y = top + i * rangee;
        b->move(left + (colonne - b->width()) / 2, y + (rangee - 10 - b->height()) / 2);
        VcxLabel* l = lbl_[size_t(i)];
        l->move(left + colonne + ecart, y + (rangee - 10 - l->height()) / 2);
    }
}

void runFrmkdprcpl(QMainWindow* host, FrmKdPrcplHooks hooks) {
    QEventLoop loop;
    QPointer<FrmKdPrcpl> w = new FrmKdPrcpl(host, std::move(hooks));
    w->setFinBoucle([&loop] { loop.quit(); });
    w->runInit();
    w->show();
    // Should the window system not activate it, the first activation still
    // happens once the loop runs.
    QTimer::singleShot(0, w, [w] {
        if (w && w->activations() == 0) w->Activate();
    });
    loop.exec();
    delete w.data();
}

}  // namespace zd
