/*
 * Drives a dial-up link and then an FTP session through callbacks supplied by the caller, writing
 * each step to a read-only text log. The callbacks are tested before use, so the panel also runs
 * with some left empty. The expected order is rasconnect, ftpconnect, ftpsend for each file,
 * ftpdisconnect, rasdisconnect; the flag mlEchec carries a failure from one connection step to the
 * next. The transfer window hosts this panel with a quit button. Separately, a second log widget
 * and a set of three filter lists pass user choices on as codes.
 */
#include "transfer/kcomm.h"

#include <QVBoxLayout>

#include "common/ui/conventions.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "shell/kit/erreur.h"

namespace zd {

using plat::text::cp;

CntComm::CntComm(QWidget* parent, ControlesComm controles)
    : QWidget(parent), c_(std::move(controles)) {
    setObjectName(QStringLiteral("cntcomm"));
    edtInfo = new QPlainTextEdit(this);
    edtInfo->setObjectName(QStringLiteral("edtInfo"));
    edtInfo->setReadOnly(true);
    // Must come last: Init puts edtInfo in the layout and logs through it, and it reads the
    // callbacks already moved into c_.
    Init();
}

void CntComm::Init() {
    // No border; the edit box fills the container.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(edtInfo);
    // The phone-book search of the transfer window's opening.
    const Systeme& s = c_.systeme;
    const std::string nom = s.nom ? s.nom() : std::string();
    // The layout is done before this exit, so other systems still get a working log. A missing nom
    // callback gives an empty name and ends here too.
    if (plat::text::upper(nom).find("WINDOWS NT") == std::string::npos) return;
    const std::string chemin = Ptransf2::cheminAnnuaire(s);
    info("Recherche annuaire...");
    const bool trouve = s.existe && s.existe(chemin);
    info((trouve ? cp("  Trouvé '") : cp("  Non trouvé '")) + chemin + "'.");
    info("");
    // The path is handed over whether or not the file was found; the search result only changes
    // the log.
    if (c_.rasAnnuaire) c_.rasAnnuaire(chemin);
}

// Keeps the text in lignes_ in its CP1252 bytes and converts it only for display, so callers must
// pass CP1252; accented literals therefore go through cp.
void CntComm::info(const std::string& texte) {
    lignes_.push_back(texte);
    edtInfo->appendPlainText(fromCp1252(texte));
}

bool CntComm::rasconnect(const std::string& entree, const std::string& user,
                         const std::string& passe) {
    mlEchec = false;
    // Stored before the state test, so rasdisconnect names this entry even when the link was
    // already up.
    entree_ = entree;
    if (rasEtat() == 8192) {
        info(cp("  Déjà connecté à '") + entree + "'");
        info("");
        return true;
    }
    info("Recherche connexion '" + entree + "' ...");
    if (c_.rasEntree) mnErrorRAS = c_.rasEntree(entree);
    if (mnErrorRAS == 20623) {
        mlEchec = true;
        info(cp("  Connexion introuvable."));
        info("");
        return false;
    }
    info(cp("  Connexion trouvée."));
    info("");
    info(cp("Connexion à '") + entree + "'...");
    // The user and password go to the control only when neither is empty.
    const bool identifiants = !user.empty() && !passe.empty();
    if (c_.rasDemarrer)
        c_.rasDemarrer(entree, identifiants ? user : std::string(),
                       identifiants ? passe : std::string());
    // Starting at -1 makes the first state read get logged even when it is 0; after that only
    // changes are logged.
    int precedent = -1, zeros = 0;
    bool connecte = false;
    // Polls until state 8192 (success), state 8193 (failure) or 10000 zero readings in a row.
    for (;;) {
        const int etat = rasEtat();
        if (etat != precedent) {
            info("  " + (c_.rasEtatTexte ? c_.rasEtatTexte() : std::string()) + " (" +
                 std::to_string(etat) + ")");
            precedent = etat;
        }
        if (etat == 8192) {
            connecte = true;
            break;
        }
        if (etat == 8193) break;
        // A nonzero state restarts the count: readings 0, 0, 1, 0 give 1, 2, 0, 1.
        zeros = etat == 0 ? zeros + 1 : 0;
        if (zeros >= 10000) break;
    }
    info(connecte ? cp("  Connecté.") : cp("  Connexion échouée."));
    info("");
    if (connecte) return true;
    mlEchec = true;
    // Both failure exits hang up, so a half-made call is not left behind for the next attempt.
    if (c_.rasRaccrocher) c_.rasRaccrocher();
    return false;
}

void CntComm::rasdisconnect() {
    info(cp("Déconnexion '") + entree_ + "'...");
    if (rasEtat() == 8192) {
        if (c_.rasRaccrocher) c_.rasRaccrocher();
        info(cp("  Déconnecté du RAS."));
    } else {
        info(cp("  Déjà déconnecté du RAS."));
    }
    info("");
}

bool CntComm::ftpConnecte() const {
    // The control's own state wins when it can be read; ftpOuvert_, kept by ftpconnect and
    // ftpdisconnect, is only the fallback.
    return c_.ftpEtat ? c_.ftpEtat() == 1 : ftpOuvert_;
}

void CntComm::ftpconnect(const std::string& hote, const std::string& user,
                         const std::string& passe) {
    // A failed dial-up step leaves the FTP step alone.
    if (mlEchec) return;
    if (ftpConnecte()) {
        // Names hote_, the host of the earlier connection, not the one just asked for.
        info(cp("  Déjà connecté à '") + hote_ + "'.");
        info("");
        return;
    }
    // A host beginning with a digit is an address: nothing to look up.
    const bool adresse = !hote.empty() && hote[0] >= '0' && hote[0] <= '9';
    if (!adresse) {
        info(cp("Recherche de l'hôte '") + hote + "'...");
        // Without a resolver the host counts as found and the connection is tried. A failed lookup
        // returns without setting mlEchec, so another host can be tried straight away.
        const bool trouve = !c_.resoudre || c_.resoudre(hote);
        info(trouve ? cp("  Trouvé.") : cp("  Non trouvé."));
        info("");
        if (!trouve) return;
    }
    hote_ = hote;
    info("Connexion '" + hote_ + "'...");
    // Blocking mode: no wait for the connected state afterwards.
    mnErrorFTP = c_.ftpConnecter ? c_.ftpConnecter(hote, user, passe) : 0;
    // A missing connect callback also leaves the error at 0, hence the extra test: no callback
    // means not connected.
    ftpOuvert_ = c_.ftpConnecter && mnErrorFTP == 0;
    const bool connecte = ftpConnecte();
    info(connecte ? cp("  Connecté") : cp("  Non connecté"));
    info("");
    // Later ftpconnect calls then return silently until rasconnect clears the flag.
    if (!connecte) mlEchec = true;
    if (mnErrorFTP != 0) Error(mnErrorFTP, "ftpconnect", 0);
}

void CntComm::ftpdisconnect() {
    info(cp("Déconnexion FTP..."));
    if (ftpConnecte()) {
        if (c_.ftpDeconnecter) c_.ftpDeconnecter();
        ftpOuvert_ = false;
        info(cp("  Déconnecté du FTP."));
    } else {
        info(cp("  Déjà déconnecté du FTP."));
    }
    info("");
}

// Returns false without logging when there is no send callback or no connection. A failed send
// leaves mlEchec alone, so the next file can still be tried.
bool CntComm::ftpsend(const std::string& source, const std::string& dest) {
    if (!c_.ftpEnvoyer || !ftpConnecte()) return false;
    info("Envoi de " + source + "...");
    const int e = c_.ftpEnvoyer(source, dest);
    if (e == 0) {
        info("  Ok.");
        info("");
        return true;
    }
    mnErrorFTP = e;
    if (e == 20550)
        info(cp("  Non transféré : Fichier indisponible (non trouvé, pas d'accès, ...)."));
    else if (e == 20608)
        info(cp("  Non transféré : Impossible d'ouvrir le fichier source."));
    else
        info(cp("  Non transféré."));
    info("");
    return false;
}

// Records the error, then logs the three codes together. From ftpconnect the number is the FTP
// code itself, so code 12 with no dial-up error reads "#12-0-12".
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
    // The panel's constructor already runs the phone-book search, so its result is in the log
    // before the window is shown.
    cntComm = new CntComm(this, std::move(controles));
    cntComm->setObjectName(QStringLiteral("cntComm"));
    cntComm->setGeometry(8, 8, 444, 260);
    cmdQuitter = new KCmdQuitter(this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    // The right edge, 352 + 100 = 452, lines up with that of the panel, 8 + 444.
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
    // Ties a list to its table and its filter property by pointer, so the handler reads the table
    // as it stands at the moment of the choice, not as it was here.
    auto relier = [this](QComboBox* cbo, std::vector<Choix>* table, std::string* propriete) {
        // Qt emits activated only for a user's choice, so refilling the lists in remplir does not
        // run Filtre.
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

// Call after changing a table: rows are added in table order, and the handlers use the row number
// as the table index. The chosen filter codes are not reset.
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
