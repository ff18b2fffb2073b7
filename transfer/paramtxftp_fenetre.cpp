#include "transfer/paramtxftp_fenetre.h"

#include <QButtonGroup>
#include <QGroupBox>

#include "platform/ui/cp1252.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

QString q(const std::string& cp1252) {
    return plat::ui::qstringFromCp1252(cp1252);
}
QString qu(const char* utf8) {
    return QString::fromUtf8(utf8);
}
std::string b(const QString& s) {
    return plat::ui::cp1252FromQString(s);
}

xbase::Cursor& ptrsfrt() {
    return xbase::workAreas().cursor("ptrsfrt");
}

}  // namespace

Paramtxftp::Paramtxftp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("paramtxftp"));
    setWindowTitle(qu("Paramétrage du transfert FTP avec TxFTP"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    resize(560, 330);

    auto label = [this](const char* t, int y) {
        auto* l = new LblAuto(qu(t), this);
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
    optReprise = new QRadioButton(qu("Reprise automatique du transfert"), g2);
    optReprise->setObjectName(QStringLiteral("optReprise"));
    optReprise->setGeometry(8, 8, 300, 20);
    optForcee = new QRadioButton(qu("Reprise forcée au début"), g2);
    optForcee->setObjectName(QStringLiteral("optForcee"));
    optForcee->setGeometry(8, 32, 300, 20);

    cmdQuitter = new QPushButton(qu("Quitter"), this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    cmdQuitter->setGeometry(330, 280, 100, 28);
    cmdAnnuler = new QPushButton(qu("Annuler"), this);
    cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    cmdAnnuler->setGeometry(440, 280, 100, 28);

    const OptionsFtp o = lireOptionsFtp(ptrsfrt());
    txtUpload->setText(q(o.upload));
    txtPort->setText(q(o.port));
    txtTimeout->setText(q(o.timeou));
    (o.passif ? optTrue : optFalse)->setChecked(true);
    (o.repriseForcee ? optForcee : optReprise)->setChecked(true);

    connect(cmdQuitter, &QPushButton::clicked, this, [this] { quitter(); });
    connect(cmdAnnuler, &QPushButton::clicked, this, [this] { reject(); });
}

OptionsFtp Paramtxftp::saisie() const {
    OptionsFtp o;
    o.upload = b(txtUpload->text());
    o.passif = optTrue->isChecked();
    o.port = b(txtPort->text());
    o.timeou = b(txtTimeout->text());
    o.repriseForcee = optForcee->isChecked();
    return o;
}

void Paramtxftp::quitter() {
    ecrireOptionsFtp(ptrsfrt(), saisie());
    accept();
}

}  // namespace zd
