#include "transfer/kcomm.h"

#include <QVBoxLayout>

#include "common/ui/conventions.h"
#include "platform/text/cp1252.h"
#include "shell/kit/erreur.h"

namespace zd {

CntComm::CntComm(QWidget* parent, ControlesComm controles)
    : QWidget(parent), c_(std::move(controles)) {
    setObjectName(QStringLiteral("cntcomm"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    edtInfo = new QPlainTextEdit(this);
    edtInfo->setObjectName(QStringLiteral("edtInfo"));
    edtInfo->setReadOnly(true);
    lay->addWidget(edtInfo);
}

void CntComm::info(const std::string& texte) {
    lignes_.push_back(texte);
    edtInfo->appendPlainText(fromCp1252(texte));
}

bool CntComm::rasconnect(const std::string& entree, const std::string& user,
                         const std::string& passe) {
    mlEchec = false;
    if (c_.rasEntree) {
        mnErrorRAS = c_.rasEntree(entree);
        if (mnErrorRAS == 20623) {
            mlEchec = true;
            return false;
        }
    }
    if (!c_.rasDemarrer || !c_.rasEtat) return true;
    c_.rasDemarrer(entree, user, passe);
    int precedent = -1, zeros = 0;
    for (;;) {
        const int etat = c_.rasEtat();
        if (etat != precedent) {
            info("  " + (c_.rasEtatTexte ? c_.rasEtatTexte() : std::string()) + " (" +
                 std::to_string(etat) + ")");
            precedent = etat;
        }
        if (etat == 8192) return true;
        if (etat == 8193) break;
        zeros = etat == 0 ? zeros + 1 : 0;
        if (zeros >= 10000) break;
    }
    mlEchec = true;
    if (c_.rasRaccrocher) c_.rasRaccrocher();
    return false;
}

void CntComm::rasdisconnect() {
    if (c_.rasRaccrocher) c_.rasRaccrocher();
}

void CntComm::ftpconnect(const std::string& hote, const std::string& user,
                         const std::string& passe) {
    // A failed dial-up step leaves the FTP step alone.
    if (mlEchec) return;
    info(plat::text::cp("Recherche de l'hôte '") + hote + "'...");
    hote_ = hote;
    info("Connexion '" + hote_ + "'...");
    if (c_.ftpConnecter) {
        mnErrorFTP = c_.ftpConnecter(hote, user, passe);
        if (mnErrorFTP != 0) Error(mnErrorFTP, "ftpconnect", 0);
    }
}

void CntComm::ftpdisconnect() {
    if (c_.ftpDeconnecter) c_.ftpDeconnecter();
}

bool CntComm::ftpsend(const std::string& source, const std::string& dest) {
    if (!c_.ftpEnvoyer) return false;
    info("Envoi de " + source + "...");
    const int e = c_.ftpEnvoyer(source, dest);
    if (e == 0) {
        info("  Ok.");
        info("");
        return true;
    }
    mnErrorFTP = e;
    if (e == 20550)
        info(plat::text::cp(
            "  Non transféré : Fichier indisponible (non trouvé, pas d'accès, ...)."));
    else if (e == 20608)
        info(plat::text::cp("  Non transféré : Impossible d'ouvrir le fichier source."));
    else
        info(plat::text::cp("  Non transféré."));
    info("");
    return false;
}

void CntComm::Error(int numero, const std::string& methode, int ligne) {
    mnError = numero;
    mcErrorMethod = methode;
    mnErrorLine = ligne;
    if (mnError != 0 || mnErrorRAS != 0)
        info("  Erreur #" + std::to_string(mnError) + "-" + std::to_string(mnErrorRAS) + "-" +
             std::to_string(mnErrorFTP));
}

FrmTransf::FrmTransf(QWidget* parent, ControlesComm controles) : FrmSecond(parent) {
    setObjectName(QStringLiteral("frmTransf"));
    setModal(false);
    resize(460, 320);
    cntComm = new CntComm(this, std::move(controles));
    cntComm->setObjectName(QStringLiteral("cntComm"));
    cntComm->setGeometry(8, 8, 444, 260);
    cmdQuitter = new KCmdQuitter(this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    cmdQuitter->setGeometry(352, 280, 100, 28);
}

Pedtinfo::Pedtinfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pedtinfo"));
    setWindowTitle(QStringLiteral("Form1"));
    auto* lay = new QVBoxLayout(this);
    Edtinfo = new QPlainTextEdit(this);
    Edtinfo->setObjectName(QStringLiteral("Edtinfo"));
    Edtinfo->setReadOnly(true);
    lay->addWidget(Edtinfo);
}

void Pedtinfo::info(const std::string& texte) {
    Edtinfo->appendPlainText(fromCp1252(texte));
}

Depot::Depot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("depot"));
    setWindowTitle(QStringLiteral("Form1"));
    auto* lay = new QVBoxLayout(this);
    cboTransac = new QComboBox(this);
    cboGenre = new QComboBox(this);
    cboTransf = new QComboBox(this);
    for (auto* c : {cboTransac, cboGenre, cboTransf}) lay->addWidget(c);
    auto relier = [this](QComboBox* cbo, std::vector<Choix>* table, std::string* propriete) {
        connect(cbo, &QComboBox::activated, this,
                entryPoint("kcomm.cbo.interactivechange", [this, table, propriete](int i) {
                    if (i < 0 || size_t(i) >= table->size()) return;
                    *propriete = (*table)[size_t(i)].code;
                    if (Filtre) Filtre();
                }));
    };
    relier(cboTransac, &aFiltreTransac, &mcFiltreTr);
    relier(cboGenre, &aFiltreGenre, &mcFiltreGr);
    relier(cboTransf, &aFiltreTransf, &mcFiltreTrans);
}

void Depot::remplir() {
    auto fill = [](QComboBox* cbo, const std::vector<Choix>& t) {
        cbo->clear();
        for (const Choix& c : t) cbo->addItem(fromCp1252(c.libelle));
    };
    fill(cboTransac, aFiltreTransac);
    fill(cboGenre, aFiltreGenre);
    fill(cboTransf, aFiltreTransf);
}

}  // namespace zd
