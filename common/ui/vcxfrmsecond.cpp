#include "common/ui/vcxfrmsecond.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/menus.h"
#include "common/data/texte.h"
#include "common/ui/barlayout.h"
#include "common/ui/conventions.h"
#include "common/ui/fenetrehote.h"
#include "common/ui/pictures.h"
#include "common/ui/vcxcpville.h"
#include "common/ui/vcxfrmprincipale.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"

namespace zd {

namespace {
std::function<void()>& erreurHote() {
    static std::function<void()> f;
    return f;
}
std::function<void(bool, const std::string&)>& initDroits() {
    static std::function<void(bool, const std::string&)> f;
    return f;
}
bool produitModule() {
    return productIs("K") || productIs("J") || productIs("L");
}
}  // namespace

void VcxFrmSecond::setErreurHote(std::function<void()> install) {
    erreurHote() = std::move(install);
}
void VcxFrmSecond::setPrInitDroits(std::function<void(bool, const std::string&)> apply) {
    initDroits() = std::move(apply);
}

VcxFrmSecond::VcxFrmSecond(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()) {
    // Load: the error program, the module count, then hidden and frozen.
    if (!plat::winpath::fileExists("dev.opt") && erreurHote()) erreurHote()();
    if (produitModule()) {
        if (auto& a = globals().goappli) a->setPropn_exist_module(a->propn_exist_module() + 1);
        if (rechargementParametres().StopTimer) rechargementParametres().StopTimer();
    }
    pinit_ = true;
    setUpdatesEnabled(false);
    if (HostFrame* h = cadreHote()) {
        h->setDrawingFrozen(true);
        h->setThemed(false);
    }
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromUtf8("Fenêtre secondaire"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);

    gris_ = new QFrame(this);
    gris_->setObjectName(QStringLiteral("shFondGris"));
    blanc_ = new QFrame(this);
    blanc_->setObjectName(QStringLiteral("ShFondBlanc"));
    gris_->setGeometry(0, kMinHeight - 66, kMinWidth, 66);
    blanc_->setGeometry(4, kMinHeight - 63, kMinWidth - 8, 60);
    gris_->setStyleSheet(QStringLiteral("background: rgb(214,219,226);"));
    blanc_->setStyleSheet(QStringLiteral("background: white; border-radius: 10px;"));
    struct Def {
        VcxBtnCaption** b;
        const char* name;
        const char* caption;
        const char* picture;
        const char* disabled;
        int left;
    } defs[] = {
        {&ok_, "CmdOK", "\\<Valider", "valider40.bmp", "validerDisable40.bmp", 16},
        {&annuler_, "CmdAnnuler", "\\<Annuler", "annuler40.bmp", "annulerDisable40.bmp", 140},
        {&appliquer_, "CmdAppliquer", "A\\<ppliquer", "appliquer40.bmp", "appliquerDisable40.bmp",
         264},
    };
    for (const Def& d : defs) {
        auto* b = new VcxBtnCaption(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setFontName(QStringLiteral("MS Sans Serif"));
        b->setFontSize(8);
        b->setFontBold(false);
        b->setCaption(QString::fromLatin1(d.caption));
        b->setPictures(QString::fromLatin1(d.picture), QString::fromLatin1(d.disabled));
        b->move(d.left, kMinHeight - 58);
        b->setVisible(false);
        *d.b = b;
    }
    images_ = new VcxImagesUtiles(this);
    images_->setObjectName(QStringLiteral("cntImagesUtiles"));
}

VcxFrmSecond::~VcxFrmSecond() {
    Globals& g = globals();
    // Destroy.
    if (productIs("K")) {
        QueryUnload();
        if (pn_num_ecr > 0 && size_t(pn_num_ecr) <= g.gTableauModule.size())
            g.gTableauModule[size_t(pn_num_ecr - 1)] = false;
    }
    // Unload.
    if (productIs("K") && g.goappli) {
        g.goappli->setPropn_exist_module(g.goappli->propn_exist_module() - 1);
        if (g.goappli->propn_exist_module() == 0) {
            g.goappli->omenu().activew_actived();
            if (rechargementParametres().StartTimer) rechargementParametres().StartTimer();
        }
    }
}

void VcxFrmSecond::Init(const xbase::Value&, const xbase::Value& tcNumModule) {
    if (initDone_) return;
    initDone_ = true;
    for (VcxBtnCaption* b : {ok_, annuler_, appliquer_}) b->init();
    QSize ecran = ecran_;
    if (!ecran.isValid())
        if (QScreen* s = QGuiApplication::primaryScreen()) ecran = s->geometry().size();
    mnres_ecr = ecran.width() / 800.0;
    mnres_ecrh = ecran.height() / 600.0;
    const Globals& g = globals();
    if (productIs("K") && g.goappli)
        setWindowIcon(QIcon(loadPicture(fromCp1252(g.grepimage + g.goappli->qulicone()))));
    pn_num_ecr = tcNumModule.isNumber() ? int(tcNumModule.num()) : 0;
    QPalette p = palette();
    p.setColor(QPalette::Window, fondFenetreModule());
    setPalette(p);
    setAutoFillBackground(true);
    if (productIs("K")) dessine_barre = true;
    if (productIs("K") && accessRightsOn() && initDroits())
        initDroits()(true, toCp1252(objectName()));
    setModal(!productIs("K"));
}

QColor VcxFrmSecond::backgroundColour() const {
    return palette().color(QPalette::Window);
}

void VcxFrmSecond::paramobjet() {
    // The bar keeps the window definition's state on an 800-pixel screen.
    if (mnres_ecr != 1) {
        VcxBtnCaption* b[3] = {ok_, annuler_, appliquer_};
        std::array<SecondButton, 3> now;
        for (size_t i = 0; i < 3; ++i) {
            now[i].left = b[i]->x();
            now[i].visible = !b[i]->isHidden();
        }
        const auto next = secondButtonsLayout(nbcmdval, now);
        const QString dossier = fromCp1252(globals().grepimage);
        for (size_t i = 0; i < 3; ++i) {
            b[i]->move(next[i].left, b[i]->y());
            if (next[i].caption) b[i]->setCaption(QString::fromLatin1(next[i].caption));
            if (next[i].picture)
                b[i]->setPictures(dossier + QString::fromLatin1(next[i].picture),
                                  dossier + QString::fromLatin1(next[i].disabled));
            b[i]->setEnabled(b[i]->enabled());  // the picture of its state
            b[i]->setVisible(next[i].visible);
        }
    }
    // Kept as the windows design it, but never without a way to close.
    secours_ = ok_->isHidden() && annuler_->isHidden() && appliquer_->isHidden();
    if (secours_) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowCloseButtonHint, true);
        if (shown) show();
    }
}

void VcxFrmSecond::parampos(const QString& name) {
    QWidget* w = findChild<QWidget*>(name);
    if (!w) return;
    w->move(w->x(), int(w->y() * mnres_ecrh));
    if (auto* cp = qobject_cast<VcxCpVille*>(w))
        if (QWidget* pays = cp->txtPays()) pays->move(pays->x(), int(pays->y() * mnres_ecrh));
}

void VcxFrmSecond::menu_fenetre() {
    MenusHote* h = menusHote();
    if (!h) return;
    const int n = h->fenetresSecondaires();
    LigneMenu ligne{n, toCp1252(windowTitle()), toCp1252(objectName())};
    if (n == 1) {
        ta_menu() = {ligne};
        reconstruire_menu();
    } else {
        ta_menu().push_back(ligne);
    }
    mn_formulaire = n;
    h->definirBarre(n, ligne.caption);
}

void VcxFrmSecond::enlever_barre_menu() {
    MenusHote* h = menusHote();
    if (!h) return;
    if (h->fenetresSecondaires() == 1) {
        h->libererPadDynmenu();
        return;
    }
    h->libererPadDynmenu();
    auto& t = ta_menu();
    const std::string nom = toCp1252(objectName());
    std::vector<LigneMenu> restent;
    for (const LigneMenu& l : t)
        if (l.objet != nom) restent.push_back(l);
    for (size_t i = 0; i < restent.size(); ++i) restent[i].numero = int(i + 1);
    t = restent;
    reconstruire_menu();
    for (const LigneMenu& l : t) h->definirBarre(l.numero, l.caption);
    if (!t.empty()) h->montrerDevant(t.front().objet);
}

void VcxFrmSecond::decochage_barre() {
    MenusHote* h = menusHote();
    if (!h) return;
    const std::string nom = toCp1252(objectName());
    for (const LigneMenu& l : ta_menu())
        if (l.objet == nom) {
            h->decocherBarre(l.numero);
            return;
        }
}

void VcxFrmSecond::reconstruire_menu() {
    if (!productIs("K")) return;
    if (MenusHote* h = menusHote()) h->definirPadFenetre();
}

void VcxFrmSecond::mretaille() {
    const QRect r = geometrieCourante(this);
    restaurerA(this, r.left(), r.top(), r.width(), r.height());
}

void VcxFrmSecond::KeyPress(int nKeyCode, int) {
    if (nKeyCode != kToucheF5 || alltrim(globals().gcsql) != "O") return;
    auto& boxes = plat::ui::boxes();
    boxes.notice(toCp1252(QString::fromUtf8("Réactualisation des données ...")), 0);
    const RechargementParametres& r = rechargementParametres();
    if (r.mCloseTables) r.mCloseTables();
    if (r.mOpenTables) r.mOpenTables();
    boxes.clearNotice();
}

void VcxFrmSecond::Deactivate() {
    if (productIs("K") && pbBtFonctions()) timer1();
}

void VcxFrmSecond::QueryUnload() {
    detacherListes(this);
}

void VcxFrmSecond::setVisible(bool visible) {
    if (visible) {
        Init();
        if (pinit_) maximiserSousBandeau(this);
    }
    QDialog::setVisible(visible);
    if (visible && pinit_) {
        QTimer::singleShot(0, this, [this] {
            if (pinit_ && isVisible()) Activate();
        });
    }
}

void VcxFrmSecond::Activate() {
    bandeauBas();
    if (!pinit_) return;
    mretaille();
    // Lowered now: a close box added by the bar shows the window again,
    // and that show must not maximise it anew.
    pinit_ = false;
    paramobjet();
    setUpdatesEnabled(true);
    if (HostFrame* h = cadreHote()) {
        h->setDrawingFrozen(false);
        h->setThemed(true);
    }
    update();
}

bool VcxFrmSecond::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        // After the show in progress, so its maximised state stays undone.
        QTimer::singleShot(0, this, [this] { Activate(); });
    if (e->type() == QEvent::WindowDeactivate) Deactivate();
    return QDialog::event(e);
}

void VcxFrmSecond::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        KeyPress(kToucheF5, shiftAltCtrl(e->modifiers()));
        return;
    }
    KeyPress(keyCode(e), shiftAltCtrl(e->modifiers()));
    // Not closable by the user, unless nothing else closes it.
    if (e->key() == Qt::Key_Escape && !secours_) return;
    QDialog::keyPressEvent(e);
}

void VcxFrmSecond::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    dessine_barre = true;
}

void VcxFrmSecond::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    if (dessine_barre && ya_une_barre) dessine_barre = false;
}

void VcxFrmSecond::closeEvent(QCloseEvent* e) {
    QueryUnload();
    QDialog::closeEvent(e);
}

}  // namespace zd
