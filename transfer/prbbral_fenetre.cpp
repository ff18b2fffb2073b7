#include "transfer/prbbral_fenetre.h"

#include <QCloseEvent>
#include <QHeaderView>

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"

namespace zd {

namespace {

// Writes of an expression column go through the compile check.
void colonneExpression(GrilleControlee* g, CursorTableModel* m, int colonne, const char* champ) {
    g->surColonne(colonne, {}, [m, champ](const QModelIndex& s, const QVariant& v) {
        return saisirExpression(m->cursor(), m->recnoAt(s.row()), champ, toCp1252(v.toString()));
    });
}

}  // namespace

Prbbral::Prbbral(QWidget* parent) : FrmSecond(parent) {
    setObjectName(QStringLiteral("prbbral"));
    setWindowTitle(fromCp1252(captionPrbbral()));
    setModal(true);
    resize(900, 480);
    grdRubriques = new VcxGrid(this);
    grdRubriques->setObjectName(QStringLiteral("grdRubriques"));
    grdRubriques->setGeometry(12, 12, 876, 410);
    auto ro = [](const char* champ, const char* entete, int w) {
        ColonneGrille c{champ, QString::fromUtf8(entete), GenreColonne::Texte, {}, {}, w};
        c.lectureSeule = true;
        return c;
    };
    grdRubriques->bind(
        "PRBBRAL", {ro("bral_g", "Genre", 45),
                    ro("bral_tr", "Transaction", 70),
                    ro("ordre", "Ordre", 45),
                    ro("bral_chp", "Champ à transférer", 150),
                    ro("obligat", "Obligatoire", 65),
                    ro("type", "Type", 40),
                    ro("longueur", "Longueur", 60),
                    ro("dec", "Décimale", 55),
                    {"controle", QString::fromUtf8("Controle"), GenreColonne::Texte, {}, {}, 150},
                    {"ovrin_chp",
                     QString::fromUtf8("Champ correspondant"),
                     GenreColonne::Texte,
                     {},
                     {},
                     180}});
    controle = GrilleControlee::installer(grdRubriques);
    const int colOrdre = kOrdre;
    for (int col = 0; col <= kCorrespondant; ++col) {
        controle->surColonne(
            col,
            [col, colOrdre](const QModelIndex& s, int role) -> std::optional<QVariant> {
                if (role == Qt::TextAlignmentRole)
                    return int(col == kChamp ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
                if (role != Qt::ForegroundRole && role != Qt::BackgroundRole) return std::nullopt;
                const bool titre = ligneTitre(s.siblingAtColumn(colOrdre)
                                                  .data(CursorTableModel::OctetsRole)
                                                  .toByteArray()
                                                  .toStdString());
                if (role == Qt::ForegroundRole) return QColor(titre ? Qt::white : Qt::black);
                return titre ? QColor(0, 0, 128) : QColor(Qt::white);
            },
            {});
    }
    colonneExpression(controle, grdRubriques->modele(), kCorrespondant, "ovrin_chp");
    grdRubriques->setFont(policeFixe());
    grdRubriques->horizontalHeader()->setFont(policeFixe());
    grdRubriques->init();
    grdRubriques->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdRubriques->horizontalHeader()->setSectionsMovable(false);
    grdRubriques->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cmdQuitter = new KCmdAuto(QStringLiteral("&Quitter"), this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    cmdQuitter->setToolTip(QString::fromUtf8("Quitter l'écran"));
    cmdQuitter->setGeometry(788, 436, 100, 28);
    connect(cmdQuitter, &QPushButton::clicked, this, entryPoint("prbbral.cmdquitter.click", [this] {
                grdRubriques->setFocus();
                accept();
            }));
}

void ouvrirPrbbral(QWidget* parent) {
    Prbbral w(parent);
    w.exec();
}

Prbbralcomp::Prbbralcomp(QWidget* parent)
    : FrmSecond(parent), logique_(std::make_unique<PrbbralcompLogique>()) {
    setObjectName(QStringLiteral("prbbralcomp"));
    setWindowTitle(fromCp1252(logique_->caption()));
    setModal(true);
    resize(820, 460);
    auto* l1 = new LblAuto(QString::fromUtf8("Liste des rubriques Complémentaires"), this);
    l1->setGeometry(12, 10, 220, 18);
    lstRubriques = new QListWidget(this);
    lstRubriques->setObjectName(QStringLiteral("lstRubriques"));
    lstRubriques->setGeometry(12, 30, 220, 370);
    auto* l2 = new LblAuto(QString::fromUtf8("Détail de la rubrique :"), this);
    l2->setGeometry(246, 10, 140, 18);
    txtRubrique = new QLineEdit(this);
    txtRubrique->setObjectName(QStringLiteral("txtRubrique"));
    txtRubrique->setGeometry(390, 8, 240, 22);
    txtRubrique->setEnabled(false);
    cmdCreer = new QPushButton(QString::fromUtf8("Créer"), this);
    cmdCreer->setObjectName(QStringLiteral("cmdCreer"));
    cmdCreer->setGeometry(640, 6, 80, 26);
    cmdCreer->hide();
    grdDetail = new VcxGrid(this);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    grdDetail->setGeometry(246, 40, 562, 360);
    grdDetail->bind(
        PrbbralcompLogique::kAliasCopie,
        {{"libbral_g",
          QString::fromUtf8("Genre ") + fromCp1252(globals().gcpart),
          GenreColonne::Texte,
          {},
          {},
          120,
          true},
         {"libbral_tr", QString::fromUtf8("Transaction"), GenreColonne::Texte, {}, {}, 100, true},
         {"source", QString::fromUtf8("Source"), GenreColonne::Texte, {}, {}, 100, true},
         {"ovrin_chp", QString::fromUtf8("Correspondance"), GenreColonne::Texte, {}, {}, 220}});
    controle = GrilleControlee::installer(grdDetail);
    colonneExpression(controle, grdDetail->modele(), 3, "ovrin_chp");
    grdDetail->init();
    grdDetail->verticalHeader()->hide();
    cmdAjouter = new QPushButton(QString::fromUtf8("Ajouter une rubrique"), this);
    cmdAjouter->setObjectName(QStringLiteral("cmdAjouter"));
    cmdAjouter->setGeometry(12, 412, 160, 28);
    cmdSupprimer = new QPushButton(QString::fromUtf8("Supprimer la rubrique"), this);
    cmdSupprimer->setObjectName(QStringLiteral("cmdSupprimer"));
    cmdSupprimer->setGeometry(180, 412, 160, 28);
    cmdOk = new QPushButton(QString::fromUtf8("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(608, 412, 96, 28);
    cmdAnnuler = new QPushButton(QString::fromUtf8("Annuler"), this);
    cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    cmdAnnuler->setGeometry(712, 412, 96, 28);

    connect(lstRubriques, &QListWidget::itemClicked, this,
            entryPoint("prbbral.lstrubriques.click",
                       [this](QListWidgetItem* it) { montrer(toCp1252(it->text())); }));
    connect(cmdAjouter, &QPushButton::clicked, this,
            entryPoint("prbbral.cmdajouter.click", [this] { ajouter(); }));
    connect(cmdCreer, &QPushButton::clicked, this,
            entryPoint("prbbral.cmdcreer.click", [this] { creer(); }));
    connect(cmdSupprimer, &QPushButton::clicked, this,
            entryPoint("prbbral.cmdsupprimer.click", [this] { supprimer(); }));
    connect(cmdOk, &QPushButton::clicked, this,
            entryPoint("prbbral.cmdok.click", [this] { ok(); }));
    connect(cmdAnnuler, &QPushButton::clicked, this,
            entryPoint("prbbral.cmdannuler.click", [this] { annuler(); }));
    remplirListe();
}

void Prbbralcomp::remplirListe() {
    lstRubriques->clear();
    for (const std::string& n : logique_->noms()) lstRubriques->addItem(fromCp1252(n));
    const auto trouves =
        lstRubriques->findItems(fromCp1252(logique_->nomChoisi()), Qt::MatchExactly);
    if (!trouves.isEmpty()) lstRubriques->setCurrentItem(trouves.front());
    txtRubrique->setText(fromCp1252(logique_->nomChoisi()));
    txtRubrique->setEnabled(false);
    cmdCreer->hide();
    grdDetail->modele()->reload();
}

void Prbbralcomp::montrer(const std::string& nom) {
    logique_->choisir(nom);
    remplirListe();
}

void Prbbralcomp::ajouter() {
    txtRubrique->setEnabled(true);
    txtRubrique->clear();
    txtRubrique->setFocus();
    cmdCreer->show();
}

void Prbbralcomp::creer() {
    if (!logique_->creer(toCp1252(txtRubrique->text()))) {
        txtRubrique->clear();
        txtRubrique->setFocus();
        return;
    }
    remplirListe();
}

void Prbbralcomp::supprimer() {
    if (logique_->supprimer()) remplirListe();
}

void Prbbralcomp::ok() {
    grdDetail->setFocus();  // an open editor writes its cell first
    // The grid lets go of the copy before it is closed.
    if (logique_->ok()) accept();
}

void Prbbralcomp::annuler() {
    logique_->annuler();
    FrmSecond::reject();
}

void Prbbralcomp::reject() {
    if (logique_->termine())
        FrmSecond::reject();
    else
        RecoveryUnit("prbbralcomp.cmdannuler.click").entry([this] { annuler(); });
}

void Prbbralcomp::closeEvent(QCloseEvent* e) {
    if (!logique_->termine()) {
        e->ignore();
        return;
    }
    FrmSecond::closeEvent(e);
}

}  // namespace zd
