#include "transfer/frmnouvgenre_fenetre.h"

#include "common/ui/conventions.h"
#include "shell/kit/erreur.h"

namespace zd {

FrmNouvGenre::FrmNouvGenre(int argument, QWidget* parent)
    : VcxFrmDialogP(parent), logique_(argument) {
    setObjectName(QStringLiteral("frmnouvgenre"));
    setWindowTitle(QString::fromUtf8("Nouveau genre"));
    resize(480, 330);
    txtGenre = new QLineEdit(this);
    txtGenre->setObjectName(QStringLiteral("txtGenre"));
    txtGenre->setReadOnly(true);
    txtGenre->setGeometry(12, 12, 456, 24);
    auto* l1 = new LblAuto(QString::fromUtf8("à associer au genre "), this);
    l1->setGeometry(12, 48, 140, 20);
    cboGenre = new QComboBox(this);
    cboGenre->setObjectName(QStringLiteral("cboGenre"));
    cboGenre->setEditable(true);
    cboGenre->setGeometry(156, 46, 60, 24);
    for (const std::string& g : logique_.curgenrebral()) cboGenre->addItem(fromCp1252(g));
    cboGenre->setCurrentIndex(-1);
    auto* l2 = new LblAuto(QString::fromUtf8("Rappel des genres disponibles :"), this);
    l2->setGeometry(12, 84, 220, 20);
    int y = 106;
    for (const auto& g : genresPortail()) {
        auto* l = new LblAuto(
            QString::fromUtf8(g.code) + QStringLiteral(" - ") + QString::fromUtf8(g.libelle), this);
        l->setGeometry(24, y, 200, 18);
        y += 18;
    }
    auto* h1 =
        new LblAuto(QString::fromUtf8("\"Valider\" pour enregistrer le genre associé"), this);
    h1->setGeometry(240, 106, 230, 18);
    auto* h2 = new LblAuto(QString::fromUtf8("\"Annuler\" pour passer au genre suivant"), this);
    h2->setGeometry(240, 128, 230, 18);

    ocmdstd1()->setCaption(QString::fromUtf8("Fermer"));
    ocmdstd2()->setCaption(QString::fromUtf8("Annuler"));
    ocmdstd3()->setCaption(QString::fromUtf8("Valider"));
    connect(ocmdstd1(), &VcxBtnCaption::Click, this,
            entryPoint("frmnouvgenre.ocmdstd1.click", [this] { fermer(); }));
    connect(ocmdstd2(), &VcxBtnCaption::Click, this,
            entryPoint("frmnouvgenre.ocmdstd2.click", [this] { annuler(); }));
    connect(ocmdstd3(), &VcxBtnCaption::Click, this,
            entryPoint("frmnouvgenre.ocmdstd3.click", [this] { valider(); }));
    afficher();
}

void FrmNouvGenre::afficher() {
    txtGenre->setText(fromCp1252(logique_.affichage()));
    if (logique_.ferme()) accept();
}

void FrmNouvGenre::valider() {
    logique_.valider(toCp1252(cboGenre->currentText()));
    if (logique_.viderCombo()) {
        cboGenre->setCurrentIndex(-1);
        cboGenre->setEditText(QString());
    }
    afficher();
}

void FrmNouvGenre::annuler() {
    logique_.annuler();
    afficher();
}

void FrmNouvGenre::fermer() {
    logique_.fermer();
    afficher();
}

}  // namespace zd
