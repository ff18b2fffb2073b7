#include "transfer/pcomm_fenetre.h"

#include <QShowEvent>
#include <QTimer>

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "export/contexte.h"
#include "export/frmrejets.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "shell/kit/erreur.h"
#include "transfer/pbraltr.h"
#include "shell/kit/kthermo.h"
#include "transfer/ptransf2_fenetre.h"

namespace zd {

namespace {

LblValeur* valeur(QWidget* parent, const char* name, int x, int y) {
    auto* l = new LblValeur(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, 60, 18);
    return l;
}

}  // namespace

HooksPcomm Pcomm::completer(HooksPcomm hooks, Pcomm* self) {
    if (!hooks.preparation)
        hooks.preparation = [self] {
            FenetrePbralpr f(self);
            f.exec();
        };
    if (!hooks.transfert)
        hooks.transfert = [self] {
            OptionsTransfert o;
            o.fenetre = [self] { return std::make_unique<FenetreTransfert>(self); };
            pbraltr(o);
        };
    if (!hooks.details)
        hooks.details = [self] {
            FrmPobbral f(self);
            f.exec();
        };
    auto autre = hooks.rafraichir;
    hooks.rafraichir = [self, autre] {
        self->afficher();
        if (autre) autre();
    };
    return hooks;
}

Pcomm::Pcomm(QWidget* parent, HooksPcomm hooks)
    : FrmSecond(parent), logique_(completer(std::move(hooks), this)) {
    setObjectName(QStringLiteral("pcomm"));
    setWindowTitle(QStringLiteral("Transfert des biens"));
    setModal(true);
    resize(520, 420);
    choixPortail();
    cadreRapport();
    cadreTransfert();
    boutons();

    logique_.ouvrir();
    for (const auto& nom : logique_.ecran().annonceurs) cboAnnonceur->addItem(fromCp1252(nom));
    cboAnnonceur->setCurrentIndex(-1);
    afficher();
    relier();
}

// The portal list, the two ticks and the connection line.
void Pcomm::choixPortail() {
    Label1 = new LblAuto(QStringLiteral("Annonceur"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 14, 80, 18);
    cboAnnonceur = new QComboBox(this);
    cboAnnonceur->setObjectName(QStringLiteral("cboAnnonceur"));
    cboAnnonceur->setEditable(false);
    cboAnnonceur->setGeometry(96, 10, 220, 24);
    chkPrep = new KChkAuto(QString::fromUtf8("Préparation"), this);
    chkPrep->setObjectName(QStringLiteral("chkPrep"));
    chkPrep->setGeometry(330, 8, 160, 20);
    chkTransf = new KChkAuto(QStringLiteral("Transfert"), this);
    chkTransf->setObjectName(QStringLiteral("chkTransf"));
    chkTransf->setGeometry(330, 30, 160, 20);
    lblDLL = new LblAuto(QString(), this);
    lblDLL->setObjectName(QStringLiteral("lblDLL"));
    lblDLL->setGeometry(12, 44, 300, 18);
}

// The preparation's counts and the rejects button.
void Pcomm::cadreRapport() {
    cntRapportPrep = new CntCadre(this);
    cntRapportPrep->setObjectName(QStringLiteral("cntRapportPrep"));
    cntRapportPrep->setGeometry(12, 70, 496, 90);
    lblValides = new LblAuto(QStringLiteral("Nombre de biens valides :"), cntRapportPrep);
    lblValides->setGeometry(10, 24, 200, 18);
    lblValValides = valeur(cntRapportPrep, "lblValValides", 220, 24);
    auto* sep1 = new LblAuto(QStringLiteral("/"), cntRapportPrep);
    sep1->setGeometry(282, 24, 10, 18);
    lblTotbiens1 = valeur(cntRapportPrep, "lblTotbiens1", 294, 24);
    lblNonValides = new LblAuto(QStringLiteral("Nombre de biens non valides :"), cntRapportPrep);
    lblNonValides->setGeometry(10, 50, 200, 18);
    lblValNonValides = valeur(cntRapportPrep, "lblValNonValides", 220, 50);
    auto* sep2 = new LblAuto(QStringLiteral("/"), cntRapportPrep);
    sep2->setGeometry(282, 50, 10, 18);
    lblTotbiens2 = valeur(cntRapportPrep, "lblTotbiens2", 294, 50);
    imgbtndetail = new VcxImgBtn(cntRapportPrep);
    imgbtndetail->setObjectName(QStringLiteral("imgbtndetail"));
    imgbtndetail->setGeometry(430, 20, 48, 48);
    imgbtndetail->setToolTipText(QString::fromUtf8("Détails manquants "));
    imgbtndetail->setPicture(QStringLiteral("Rechercher40.bmp"));
    imgbtndetail->setEnabledPicture(QStringLiteral("Rechercher40.bmp"));
    imgbtndetail->setDisabledPicture(QStringLiteral("RechercherDisable40.bmp"));
    imgbtndetail->init();  // its picture takes the button's size
    cntRapportPrep->init();
}

void Pcomm::cadreTransfert() {
    cntTransfert = new CntCadre(this);
    cntTransfert->setObjectName(QStringLiteral("cntTransfert"));
    cntTransfert->setGeometry(12, 168, 496, 180);
    edtTransfert = new QPlainTextEdit(cntTransfert);
    edtTransfert->setObjectName(QStringLiteral("edtTransfert"));
    edtTransfert->setReadOnly(true);
    edtTransfert->setGeometry(8, 22, 480, 150);
    cntTransfert->init();
}

void Pcomm::boutons() {
    imgbtnTransfert = new VcxImgBtn(this);
    imgbtnTransfert->setObjectName(QStringLiteral("imgbtnTransfert"));
    imgbtnTransfert->setGeometry(360, 356, 48, 48);
    imgbtnTransfert->setPicture(QStringLiteral("Deplacer40.BMP"));
    imgbtnTransfert->setEnabledPicture(QStringLiteral("Deplacer40.BMP"));
    imgbtnQuitter = new VcxImgBtn(this);
    imgbtnQuitter->setObjectName(QStringLiteral("imgbtnQuitter"));
    imgbtnQuitter->setGeometry(420, 356, 48, 48);
    imgbtnQuitter->setPicture(QStringLiteral("Annuler40.bmp"));
    imgbtnQuitter->setEnabledPicture(QStringLiteral("Annuler40.bmp"));
    imgbtnQuitter->setDisabledPicture(QStringLiteral("AnnulerDisable40.bmp"));
    imgbtnTransfert->init();
    imgbtnQuitter->init();
}

void Pcomm::relier() {
    QObject::connect(
        cboAnnonceur, QOverload<int>::of(&QComboBox::activated), this,
        entryPoint("pcomm.cboannonceur.interactivechange", [this](int i) { logique_.choisir(i); }));
    QObject::connect(chkPrep, &QCheckBox::toggled, this,
                     entryPoint("pcomm.chkprep.interactivechange",
                                [this](bool v) { logique_.ecran().chkPrep = v; }));
    QObject::connect(chkTransf, &QCheckBox::toggled, this,
                     entryPoint("pcomm.chktransf.interactivechange",
                                [this](bool v) { logique_.ecran().chkTransf = v; }));
    QObject::connect(imgbtnTransfert, &VcxImgBtn::Click, this,
                     entryPoint("pcomm.imgbtntransfert.click", [this] { logique_.lancer(); }));
    QObject::connect(imgbtnQuitter, &VcxImgBtn::Click, this,
                     entryPoint("pcomm.imgbtnquitter.click", [this] { close(); }));
    QObject::connect(imgbtndetail, &VcxImgBtn::Click, this,
                     entryPoint("pcomm.imgbtndetail.click", [this] { logique_.details(); }));
}

void Pcomm::afficher() {
    const EcranPcomm& e = logique_.ecran();
    chkPrep->setChecked(e.chkPrep);
    chkTransf->setChecked(e.chkTransf);
    lblDLL->setText(fromCp1252(e.lblDLL));
    cntRapportPrep->lblTitre->setText(fromCp1252(e.cntRapportPrep));
    cntRapportPrep->lblTitre->adjustSize();
    cntTransfert->lblTitre->setText(fromCp1252(e.cntTransfert));
    cntTransfert->lblTitre->adjustSize();
    lblValValides->setText(fromCp1252(e.lblValValides));
    lblValNonValides->setText(fromCp1252(e.lblValNonValides));
    lblTotbiens1->setText(fromCp1252(e.lblTotbiens1));
    lblTotbiens2->setText(fromCp1252(e.lblTotbiens2));
    imgbtndetail->setEnabled(e.imgbtndetail);
    QString rapport = fromCp1252(e.edtTransfert);
    rapport.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (edtTransfert->toPlainText() != rapport) edtTransfert->setPlainText(rapport);
    imgbtnTransfert->setEnabled(e.imgbtnTransfert);
    imgbtnQuitter->setEnabled(e.imgbtnQuitter);
    repaint();
    laisserPeindre(true);
}

FenetrePbralpr::FenetrePbralpr(QWidget* parent, HooksPreparation hooks)
    : FrmSecond(parent), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("pbralpr"));
    // No control box: the run closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    const QString titre = QString::fromUtf8("Préparation ") + fromCp1252(alltrim(globals().gcpart));
    setWindowTitle(titre);
    resize(440, 200);
    cntCadrePrep_ = new CntCadre(this);
    cntCadrePrep_->setObjectName(QStringLiteral("cntCadrePrep"));
    cntCadrePrep_->setGeometry(8, 8, 424, 184);
    cntCadrePrep_->lblTitre->setText(titre);
    cntCadrePrep_->lblTitre->adjustSize();
    cntThermo_ = new CntThermo(cntCadrePrep_);
    cntThermo_->setObjectName(QStringLiteral("cntThermo"));
    cntThermo_->setGeometry(10, 24, 404, 20);
    auto ligne = [this](const char* nom, const QString& texte, int x, int y, int w) {
        auto* l = new LblAuto(texte, cntCadrePrep_);
        l->setObjectName(QString::fromLatin1(nom));
        l->setGeometry(x, y, w, 18);
        return l;
    };
    ligne("lblATransf", QString::fromUtf8("Nombre de biens à transférer :"), 10, 54, 220);
    lblNbATransf_ = ligne("lblNbATransf", {}, 240, 54, 80);
    ligne("lblValides", QStringLiteral("Nombre de biens valides :"), 10, 76, 220);
    lblNbValides_ = ligne("lblNbValides", {}, 240, 76, 80);
    ligne("lblNonValides", QStringLiteral("Nombre de biens non valides :"), 10, 98, 220);
    lblNbNonValides_ = ligne("lblNbNonValides", {}, 240, 98, 80);
    lblBien_ = ligne("lblBien", QStringLiteral("Bien :"), 10, 120, 80);
    lblValRefBien_ = ligne("lblValRefBien", {}, 96, 120, 300);
    lblTraitement_ = ligne("lblTraitement", QStringLiteral("Traitement en cours : "), 10, 146, 400);
    cntCadrePrep_->init();
}

QLabel* FenetrePbralpr::label(const char* name) const {
    return cntCadrePrep_->findChild<QLabel*>(QString::fromLatin1(name));
}

void FenetrePbralpr::showEvent(QShowEvent* e) {
    FrmSecond::showEvent(e);
    if (mlEntree) return;
    mlEntree = true;
    QTimer::singleShot(0, this, entryPoint("pbralpr", [this] { pbralpr(this, hooks_); }));
}

void FenetrePbralpr::lblTraitement(const std::string& t) {
    lblTraitement_->setText(fromCp1252(t));
    laisserPeindre(true);
}
void FenetrePbralpr::lblBien(const std::string& t) {
    lblBien_->setText(fromCp1252(t));
}
void FenetrePbralpr::lblValRefBien(const std::string& t) {
    lblValRefBien_->setText(fromCp1252(t));
}
void FenetrePbralpr::setcntmax(double m) {
    cntThermo_->setcntmax(m);
}
void FenetrePbralpr::setcnt(double n) {
    cntThermo_->setcnt(n);
}
void FenetrePbralpr::affiche() {
    cntThermo_->affiche();
    repaint();
    laisserPeindre();
}
void FenetrePbralpr::compteurs(long long a, long long v, long long nv) {
    lblNbATransf_->setText(QString::number(a));
    lblNbValides_->setText(QString::number(v));
    lblNbNonValides_->setText(QString::number(nv));
}
void FenetrePbralpr::masquerBien() {
    lblBien_->hide();
    lblValRefBien_->hide();
}
void FenetrePbralpr::fermer() {
    done(0);
}

void ptransf(const std::function<void()>& ouvrirEcran) {
    if (!globals().glannexiste) {
        plat::ui::messageBox(plat::text::cp("Les données enregistrées sur les annonceurs, ne "
                                            "permettent pas de réaliser un transfert, vous devez "
                                            "compléter votre paramétrage"),
                             int(plat::ui::Buttons::Ok) + int(plat::ui::Icon::Stop));
        return;
    }
    if (ouvrirEcran) {
        ouvrirEcran();
        return;
    }
    Pcomm ecran;
    ecran.exec();
}

}  // namespace zd
