#include "transfer/frmnouvgenre_fenetre.h"

#include "platform/ui/cp1252.h"

namespace zd {

namespace {
QString qu(const char* utf8) {
    return QString::fromUtf8(utf8);
}
}  // namespace

FrmNouvGenre::FrmNouvGenre(int argument, QWidget* parent)
    : VcxFrmDialogP(parent), logique_(argument) {
    setObjectName(QStringLiteral("frmnouvgenre"));
    setWindowTitle(qu("Nouveau genre"));
    resize(480, 330);
    txtGenre = new QLineEdit(this);
    txtGenre->setObjectName(QStringLiteral("txtGenre"));
    txtGenre->setReadOnly(true);
    txtGenre->setGeometry(12, 12, 456, 24);
    auto* l1 = new LblAuto(qu("à associer au genre "), this);
    l1->setGeometry(12, 48, 140, 20);
    cboGenre = new QComboBox(this);
    cboGenre->setObjectName(QStringLiteral("cboGenre"));
    cboGenre->setEditable(true);
    cboGenre->setGeometry(156, 46, 60, 24);
    for (const std::string& g : logique_.curgenrebral())
        cboGenre->addItem(plat::ui::qstringFromCp1252(g));
    cboGenre->setCurrentIndex(-1);
    auto* l2 = new LblAuto(qu("Rappel des genres disponibles :"), this);
    l2->setGeometry(12, 84, 220, 20);
    int y = 106;
    for (const auto& g : genresPortail()) {
        auto* l = new LblAuto(qu(g.code) + QStringLiteral(" - ") + qu(g.libelle), this);
        l->setGeometry(24, y, 200, 18);
        y += 18;
    }
    auto* h1 = new LblAuto(qu("\"Valider\" pour enregistrer le genre associé"), this);
    h1->setGeometry(240, 106, 230, 18);
    auto* h2 = new LblAuto(qu("\"Annuler\" pour passer au genre suivant"), this);
    h2->setGeometry(240, 128, 230, 18);

    ocmdstd1()->setCaption(qu("Fermer"));
    ocmdstd2()->setCaption(qu("Annuler"));
    ocmdstd3()->setCaption(qu("Valider"));
    connect(ocmdstd1(), &VcxBtnCaption::Click, this, [this] { fermer(); });
    connect(ocmdstd2(), &VcxBtnCaption::Click, this, [this] { annuler(); });
    connect(ocmdstd3(), &VcxBtnCaption::Click, this, [this] { valider(); });
    afficher();
}

void FrmNouvGenre::afficher() {
    txtGenre->setText(plat::ui::qstringFromCp1252(logique_.affichage()));
    if (logique_.ferme()) accept();
}

void FrmNouvGenre::valider() {
    logique_.valider(plat::ui::cp1252FromQString(cboGenre->currentText()));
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
