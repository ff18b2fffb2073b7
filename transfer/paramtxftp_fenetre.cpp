#include "transfer/paramtxftp_fenetre.h"

#include <QButtonGroup>
#include <QGroupBox>

#include "common/ui/conventions.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"

namespace zd {

namespace {

xbase::Cursor& ptrsfrt() {
    return xbase::workAreas().cursor("ptrsfrt");
}

}  // namespace

Paramtxftp::Paramtxftp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("paramtxftp"));
    setWindowTitle(QString::fromUtf8("Paramétrage du transfert FTP avec TxFTP"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    resize(560, 330);

    auto label = [this](const char* t, int y) {
        auto* l = new LblAuto(QString::fromUtf8(t), this);
        l->setGeometry(12, y, 400, 18);
        return l;
    };
    auto texte = [this](const char* name, int y) {
        auto* e = new TxtAuto(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(420, y - 2, 120, 22);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    label("Vitesse de transfert maximum possible (16-20 adsl 512 ko)", 16);
    txtUpload = texte("txtUpload", 16);

    label("Mode passif ou non (False par défaut)", 50);
    auto* g1 = new QGroupBox(this);
    g1->setGeometry(420, 42, 130, 32);
    optFalse = new QRadioButton(QStringLiteral("False"), g1);
    optFalse->setObjectName(QStringLiteral("optFalse"));
    optFalse->setGeometry(4, 6, 60, 20);
    optTrue = new QRadioButton(QStringLiteral("True"), g1);
    optTrue->setObjectName(QStringLiteral("optTrue"));
    optTrue->setGeometry(66, 6, 60, 20);

    label("Port du serveur FTP (21 par défaut)", 92);
    txtPort = texte("txtPort", 92);
    LblAuto* lt = label(
        "Temps en secondes maximum entre 2 communications client-serveur (60 par défaut)", 126);
    lt->setGeometry(12, 126, 400, 36);
    lt->setWordWrap(true);
    txtTimeout = texte("txtTimeout", 130);

    label("Reprise du transfert (forcée au début par défaut)", 176);
    auto* g2 = new QGroupBox(this);
    g2->setGeometry(12, 198, 536, 60);
    optReprise = new QRadioButton(QString::fromUtf8("Reprise automatique du transfert"), g2);
    optReprise->setObjectName(QStringLiteral("optReprise"));
    optReprise->setGeometry(8, 8, 300, 20);
    optForcee = new QRadioButton(QString::fromUtf8("Reprise forcée au début"), g2);
    optForcee->setObjectName(QStringLiteral("optForcee"));
    optForcee->setGeometry(8, 32, 300, 20);

    cmdQuitter = new QPushButton(QString::fromUtf8("Quitter"), this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    cmdQuitter->setGeometry(330, 280, 100, 28);
    cmdAnnuler = new QPushButton(QString::fromUtf8("Annuler"), this);
    cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    cmdAnnuler->setGeometry(440, 280, 100, 28);

    const OptionsFtp o = lireOptionsFtp(ptrsfrt());
    txtUpload->setText(fromCp1252(o.upload));
    txtPort->setText(fromCp1252(o.port));
    txtTimeout->setText(fromCp1252(o.timeou));
    (o.passif ? optTrue : optFalse)->setChecked(true);
    (o.repriseForcee ? optForcee : optReprise)->setChecked(true);

    connect(cmdQuitter, &QPushButton::clicked, this,
            entryPoint("paramtxftp.cmdquitter.click", [this] { quitter(); }));
    connect(cmdAnnuler, &QPushButton::clicked, this,
            entryPoint("paramtxftp.cmdannuler.click", [this] { reject(); }));
}

OptionsFtp Paramtxftp::saisie() const {
    OptionsFtp o;
    o.upload = toCp1252(txtUpload->text());
    o.passif = optTrue->isChecked();
    o.port = toCp1252(txtPort->text());
    o.timeou = toCp1252(txtTimeout->text());
    o.repriseForcee = optForcee->isChecked();
    return o;
}

void Paramtxftp::quitter() {
    ecrireOptionsFtp(ptrsfrt(), saisie());
    accept();
}

}  // namespace zd
