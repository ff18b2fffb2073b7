#include "transfer/psparam_fenetre.h"

#include <QHeaderView>

#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "export/contexte.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/sources/pssource.h"
#include "transfer/comptes.h"
#include "transfer/paramtxftp_fenetre.h"
#include "transfer/pbralwiz_fenetre.h"
#include "transfer/pgrbral_fenetre.h"
#include "transfer/prbbral_fenetre.h"

namespace zd {

PsparamHooks Psparam::completer(PsparamHooks h, Psparam* self) {
    if (!h.pgrbral) h.pgrbral = [self] { ouvrirPgrbral(self); };
    if (!h.prbbral) h.prbbral = [self] { ouvrirPrbbral(self); };
    if (!h.pbralwiz) h.pbralwiz = [self] { pbralwiz(self); };
    if (!h.pssource) h.pssource = [self] { pssource(self); };
    if (!h.paramtxftp)
        h.paramtxftp = [self] {
            Paramtxftp d(self);
            d.exec();
        };
    return h;
}

Psparam::Psparam(QWidget* parent, PsparamHooks hooks)
    : FrmSecondParFermer(parent), logique_(completer(std::move(hooks), this)) {
    setObjectName(QStringLiteral("psparam"));
    setWindowTitle(QString::fromUtf8("Paramètres"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    resize(780, 470);

    logique_.ouvrir();
    cadreCorrespondances();
    cadreSources();
    grilleComptes();

    imgbtnAnnuler = new VcxImgBtn(this);
    imgbtnAnnuler->setObjectName(QStringLiteral("imgbtnAnnuler"));
    imgbtnAnnuler->setGeometry(720, 408, 48, 48);
    imgbtnAnnuler->setPicture(QStringLiteral("Annuler40.bmp"));
    imgbtnAnnuler->setEnabledPicture(QStringLiteral("Annuler40.bmp"));
    imgbtnAnnuler->setDisabledPicture(QStringLiteral("AnnulerDisable40.bmp"));
    imgbtnAnnuler->init();

    relier();
    afficher();
}

void Psparam::cadreCorrespondances() {
    cntCorrespondances = new CntCadre(this);
    cntCorrespondances->setObjectName(QStringLiteral("cntCorrespondances"));
    cntCorrespondances->lblTitre->setText(QString::fromUtf8("Paramétrage des correspondances"));
    cntCorrespondances->setGeometry(12, 8, 370, 150);
    cmdGenres =
        new QPushButton(QString::fromUtf8("Paramétrage manuel des genres..."), cntCorrespondances);
    cmdGenres->setObjectName(QStringLiteral("cmdGenres"));
    cmdGenres->setGeometry(14, 26, 340, 28);
    cmdRubriques = new QPushButton(QString::fromUtf8("Paramétrage manuel des rubriques..."),
                                   cntCorrespondances);
    cmdRubriques->setObjectName(QStringLiteral("cmdRubriques"));
    cmdRubriques->setGeometry(14, 60, 340, 28);
    cmdAssistant =
        new QPushButton(QString::fromUtf8("Assistant au paramétrage..."), cntCorrespondances);
    cmdAssistant->setObjectName(QStringLiteral("cmdAssistant"));
    cmdAssistant->setGeometry(14, 96, 340, 40);
    cmdAssistant->setIcon(QIcon(loadPicture(QStringLiteral("parametres32.png"))));
    cmdAssistant->setIconSize(QSize(32, 32));
}

void Psparam::cadreSources() {
    cntSources = new CntCadre(this);
    cntSources->setObjectName(QStringLiteral("cntSources"));
    cntSources->lblTitre->setText(QString::fromUtf8("Paramétrages des sources"));
    cntSources->setGeometry(396, 8, 372, 150);
    LblAuto** lignes[] = {&lblL, &lblS, &lblV, &lblA};
    const char* codes[] = {"L", "S", "V", "A"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new LblAuto(QString(), cntSources);
        l->setObjectName(QStringLiteral("lbl") + QLatin1String(codes[i]));
        l->setGeometry(14, 26 + i * 22, 350, 18);
        *lignes[i] = l;
    }
    cmdModifier = new QPushButton(QString::fromUtf8("Modifier..."), cntSources);
    cmdModifier->setObjectName(QStringLiteral("cmdModifier"));
    cmdModifier->setGeometry(262, 116, 100, 26);
}

// The portal accounts. The password cell shows a mask, never the stored
// value, and what is typed there is stored sealed.
void Psparam::grilleComptes() {
    grdPtrsfrt = new VcxGrid(this);
    grdPtrsfrt->setObjectName(QStringLiteral("grdPtrsfrt"));
    grdPtrsfrt->setGeometry(12, 168, 756, 230);
    std::vector<ColonneGrille> cols = {
        {"actif", QString::fromUtf8("Actif"), GenreColonne::Case, {}, {}, 40},
        {"annonceur", QString::fromUtf8("Annonceur"), GenreColonne::Texte, {}, {}, 120},
        {"adherent", QString::fromUtf8("N° adhérent"), GenreColonne::Texte, {}, {}, 80},
        {"pemrolan", QString::fromUtf8("Pemrolan"), GenreColonne::Case, {}, {}, 60},
        {"site", QString::fromUtf8("Serveur FTP"), GenreColonne::Texte, {}, {}, 140},
        {"compte", QString::fromUtf8("Compte FTP"), GenreColonne::Texte, {}, {}, 100},
        {"passe", QString::fromUtf8("Mot de passe"), GenreColonne::Texte, {}, {}, 100},
        {"",
         QString::fromUtf8("Photos"),
         GenreColonne::BoutonImage,
         {},
         QStringLiteral("modifier32.png"),
         50},
        {"",
         QString::fromUtf8("Paramètres"),
         GenreColonne::BoutonImage,
         {},
         QStringLiteral("parametres32.png"),
         70},
    };
    grdPtrsfrt->bind("PTRSFRT", std::move(cols));
    grdPtrsfrt->setRecordMark(true);
    grdPtrsfrt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdPtrsfrt->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    controle = GrilleControlee::installer(grdPtrsfrt);
    xbase::Cursor* comptes = &grdPtrsfrt->modele()->cursor();
    CursorTableModel* modele = grdPtrsfrt->modele();
    controle->surColonne(
        kPasse,
        [](const QModelIndex& s, int role) -> std::optional<QVariant> {
            if (role != Qt::DisplayRole && role != Qt::EditRole &&
                role != CursorTableModel::OctetsRole)
                return std::nullopt;
            if (role == CursorTableModel::OctetsRole) return QVariant();
            // The stored bytes are read only to tell an empty password.
            const QByteArray b = s.data(CursorTableModel::OctetsRole).toByteArray();
            return fromCp1252(affichagePasse(b.toStdString()));
        },
        [comptes, modele](const QModelIndex& s, const QVariant& v) {
            return saisirPasse(*comptes, modele->recnoAt(s.row()), toCp1252(v.toString()));
        });
    // A record saved with a clear password left by an older installation
    // stores it sealed.
    controle->apresEcriture([comptes, modele](const QModelIndex& s) {
        comptes->go(modele->recnoAt(s.row()));
        scellerSiClair(*comptes);
    });
    grdPtrsfrt->setItemDelegateForColumn(kPasse, new DelegueMasque(grdPtrsfrt));
    grdPtrsfrt->init();
    grdPtrsfrt->setColumnHidden(kPhotos, true);
}

void Psparam::relier() {
    connect(cmdGenres, &QPushButton::clicked, this, entryPoint("psparam.cmdgenres.click", [this] {
                logique_.genres();
                afficher();
            }));
    connect(cmdRubriques, &QPushButton::clicked, this,
            entryPoint("psparam.cmdrubriques.click", [this] {
                logique_.rubriques();
                afficher();
            }));
    connect(cmdAssistant, &QPushButton::clicked, this,
            entryPoint("psparam.cmdassistant.click", [this] {
                logique_.assistant();
                afficher();
            }));
    connect(cmdModifier, &QPushButton::clicked, this,
            entryPoint("psparam.cmdmodifier.click", [this] {
                logique_.modifier();
                afficher();
            }));
    connect(grdPtrsfrt, &VcxGrid::boutonImageClique, this,
            entryPoint("psparam.grdptrsfrt.click", [this](int row, int col) {
                if (col != kParametres) return;
                logique_.optionsFtp(grdPtrsfrt->modele()->recnoAt(row));
                afficher();
            }));
    connect(imgbtnAnnuler, &VcxImgBtn::Click, this,
            entryPoint("psparam.imgbtnannuler.click", [this] { fermer(); }));
}

void Psparam::afficher() {
    const auto& l = logique_.lignes();
    lblL->setText(fromCp1252(l.at("L")));
    lblS->setText(fromCp1252(l.at("S")));
    lblV->setText(fromCp1252(l.at("V")));
    lblA->setText(fromCp1252(l.at("A")));
    cmdAssistant->setEnabled(logique_.assistantActif());
}

bool Psparam::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        RecoveryUnit("psparam.activate").entry([this] {
            logique_.lignesTransactions();
            afficher();
        });
    }
    return FrmSecondParFermer::event(e);
}

void Psparam::fermer() {
    fermeture_ = true;
    grdPtrsfrt->setFocus();  // an open editor writes its cell first
    logique_.fermer();
    accept();
}

void psparam(QWidget* parent) {
    Psparam w(parent);
    w.exec();
}

}  // namespace zd
