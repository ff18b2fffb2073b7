#include "transfer/psparaph.h"

#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"

namespace zd {

const char* Psparaph::explication() {
    return "Ces paramètres vous permettent de choisir quelles photos sont envoyées sur internet"
           " quand vous choisissez 'toutes les photos' pour le bien. Ainsi si vous ne voulez pas "
           "que la première photo soit transmise mais que les autres le soient, alors décochez la "
           "case photo 1";
}

Psparaph::Psparaph(double, QWidget* parent) : FrmSecondParFermer(parent) {
    setObjectName(QStringLiteral("psparaph"));
    setWindowTitle(QString::fromUtf8("Paramétrage envoi des photos"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    resize(420, 260);
    const ChoixPhotos p = lireChoixPhotos(xbase::workAreas().cursor("ptrsfrt"));
    for (int i = 0; i < 10; ++i) {
        auto* c = new KChkAuto(QStringLiteral("Photo %1").arg(i + 1), this);
        c->setObjectName(QStringLiteral("chkPhoto%1").arg(i + 1));
        c->setGeometry(16 + (i / 5) * 110, 14 + (i % 5) * 24, 100, 20);
        c->setChecked(p[size_t(i)]);
        chkPhoto[size_t(i)] = c;
    }
    edtExplication = new QPlainTextEdit(QString::fromUtf8(explication()), this);
    edtExplication->setObjectName(QStringLiteral("edtExplication"));
    edtExplication->setReadOnly(true);
    edtExplication->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtExplication->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtExplication->setGeometry(240, 14, 168, 190);
    cmdFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    cmdFermer->setObjectName(QStringLiteral("cmdFermer"));
    cmdFermer->setGeometry(16, 214, 100, 28);
    connect(cmdFermer, &QPushButton::clicked, this,
            entryPoint("psparaph.cmdfermer.click", [this] { fermer(); }));
}

void Psparaph::fermer() {
    ChoixPhotos p{};
    for (int i = 0; i < 10; ++i) p[size_t(i)] = chkPhoto[size_t(i)]->isChecked();
    ecrireChoixPhotos(xbase::workAreas().cursor("ptrsfrt"), p);
    fermeture_ = true;
    accept();
}

}  // namespace zd
