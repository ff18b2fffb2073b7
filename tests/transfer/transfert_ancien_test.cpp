// The earlier communication container cntcomm and its idle windows: the
// log lines of the dial-up wait and of an upload, the error line, and the
// filter lists of depot.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/text/cp1252.h"
#include "transfer/kcomm.h"
#include "support/qt_environment.h"

namespace {

void application() {
    zdtest::application();
}

using plat::text::cp;

// A machine that is not "Windows NT": Init writes nothing.
zd::ControlesComm controles() {
    // The callbacks not assigned here stay at their defaults, so each test scripts just the ones
    // whose effect it checks.
    zd::ControlesComm k;
    k.systeme.nom = [] { return std::string("Linux"); };
    return k;
}

// Each case feeds a sequence of dial-up states and compares the whole log, the result, the hang-up
// count and mlEchec. A state that repeats is logged once: 0, 0, 3, 3, 8192 gives three lines, for
// 0, 3 and 8192. State 8192 ends the wait as connected, 8193 as failed.
TEST(CntComm, DialUpWaitLogsEachStateAndHangsUpOnFailure) {
    application();
    struct Cas {
        std::vector<int> etats;
        bool connecte;
        std::vector<std::string> attente;
    };
    // A control that stays in state 0 for the whole script. The wait has to give up by itself, log
    // the state a single time and report failure.
    std::vector<int> muet(10000, 0);
    for (const Cas& c :
         std::vector<Cas>{{{0, 0, 3, 3, 8192}, true, {"  etat (0)", "  etat (3)", "  etat (8192)"}},
                          {{1, 8193}, false, {"  etat (1)", "  etat (8193)"}},
                          {muet, false, {"  etat (0)"}}}) {
        // Index of the next scripted state. It advances at each poll after the start and is held
        // at the last entry, so a wait that polls longer than the script keeps reading the final
        // state instead of running past the vector.
        size_t i = 0;
        int raccroche = 0;
        bool demarre = false;
        zd::ControlesComm k = controles();
        k.rasDemarrer = [&](const std::string&, const std::string&, const std::string&) {
            demarre = true;
        };
        // Before the start the control is idle (state 0, not yet polled).
        k.rasEtat = [&] { return demarre ? c.etats[std::min(i++, c.etats.size() - 1)] : 0; };
        k.rasEtatTexte = [] { return std::string("etat"); };
        k.rasRaccrocher = [&] { ++raccroche; };
        zd::CntComm comm(nullptr, k);
        EXPECT_EQ(comm.rasconnect("agence", "u", "p"), c.connecte);
        // The first four lines are common to the three cases; the states of the case, the verdict
        // and a closing blank line follow.
        std::vector<std::string> attendu = {"Recherche connexion 'agence' ...",
                                            cp("  Connexion trouvée."), "",
                                            cp("Connexion à 'agence'...")};
        attendu.insert(attendu.end(), c.attente.begin(), c.attente.end());
        attendu.push_back(c.connecte ? cp("  Connecté.") : cp("  Connexion échouée."));
        attendu.push_back("");
        EXPECT_EQ(comm.lignes(), attendu);
        // A failed wait hangs up exactly once, and a successful one leaves the line up.
        EXPECT_EQ(raccroche, c.connecte ? 0 : 1);
        EXPECT_EQ(comm.mlEchec, !c.connecte);
    }
}

TEST(CntComm, MissingPhoneBookEntryStopsTheFtpStep) {
    application();
    int connexions = 0;
    zd::ControlesComm k = controles();
    // A non-zero result means the entry was not found. In the dial-up test above the callback is
    // left unset and the entry counts as found.
    k.rasEntree = [](const std::string&) { return 20623; };
    k.ftpConnecter = [&](const std::string&, const std::string&, const std::string&) {
        ++connexions;
        return 0;
    };
    zd::CntComm comm(nullptr, k);
    EXPECT_FALSE(comm.rasconnect("absente", "u", "p"));
    // After the failed rasconnect this call neither reaches the control nor logs anything: the
    // expected lines end with the blank one of the phone book search.
    comm.ftpconnect("ftp.portail", "u", "p");
    EXPECT_EQ(connexions, 0);
    EXPECT_EQ(comm.lignes(), (std::vector<std::string>{"Recherche connexion 'absente' ...",
                                                       "  Connexion introuvable.", ""}));
}

TEST(CntComm, ConnectionsAndHangUpsTellTheirState) {
    application();
    // The two flags play the state of the controls. The connect and disconnect callbacks change
    // them and the state callbacks read them, so a second identical call meets the state left by
    // the first. The dial-up line starts connected, hence "Déjà connecté" without any dialling.
    bool ras = true, ftp = false;
    zd::ControlesComm k = controles();
    k.rasEtat = [&] { return ras ? 8192 : 0; };
    k.rasRaccrocher = [&] { ras = false; };
    // Just one name fails to resolve. Its ftpconnect stops after the lookup, so ftp is still false
    // when the address is tried next.
    k.resoudre = [](const std::string& h) { return h != "inconnu.portail"; };
    k.ftpConnecter = [&](const std::string&, const std::string&, const std::string&) {
        ftp = true;
        return 0;
    };
    k.ftpEtat = [&] { return ftp ? 1 : 0; };
    k.ftpDeconnecter = [&] { ftp = false; };
    zd::CntComm comm(nullptr, k);
    EXPECT_TRUE(comm.rasconnect("agence", "u", "p"));
    comm.ftpconnect("inconnu.portail", "u", "p");  // not found: not tried
    comm.ftpconnect("192.0.2.7", "u", "p");        // an address: no lookup
    // Same address while ftp is true: the log gets the already-connected line and no second
    // connection line.
    comm.ftpconnect("192.0.2.7", "u", "p");
    comm.ftpdisconnect();
    // Each disconnection is asked twice. The first changes the flag, the second finds it already
    // down and logs "Déjà déconnecté"; the heading line is written both times.
    comm.ftpdisconnect();
    comm.rasdisconnect();
    comm.rasdisconnect();
    // Every step ends with an empty line, which separates the steps in the log.
    EXPECT_EQ(comm.lignes(),
              (std::vector<std::string>{cp("  Déjà connecté à 'agence'"),
                                        "",
                                        cp("Recherche de l'hôte 'inconnu.portail'..."),
                                        cp("  Non trouvé."),
                                        "",
                                        "Connexion '192.0.2.7'...",
                                        cp("  Connecté"),
                                        "",
                                        cp("  Déjà connecté à '192.0.2.7'."),
                                        "",
                                        cp("Déconnexion FTP..."),
                                        cp("  Déconnecté du FTP."),
                                        "",
                                        cp("Déconnexion FTP..."),
                                        cp("  Déjà déconnecté du FTP."),
                                        "",
                                        cp("Déconnexion 'agence'..."),
                                        cp("  Déconnecté du RAS."),
                                        "",
                                        cp("Déconnexion 'agence'..."),
                                        cp("  Déjà déconnecté du RAS."),
                                        ""}));
}

// Init: on a "Windows NT" system the phone book is looked for and given to
// the dial-up control; elsewhere nothing is written.
TEST(CntComm, InitLooksForThePhoneBookOnWindowsNt) {
    application();
    std::string annuaire;
    zd::ControlesComm k;
    k.systeme.nom = [] { return std::string("Windows NT"); };
    // The folder comes back in lower case and without a file name; "c:\ras" becomes
    // "C:\RAS\RASPHONE.PBK", both in the log and for the control.
    k.systeme.rasPathName = [] { return std::string("c:\\ras"); };
    k.systeme.sysrootIni = [] { return std::string(); };
    k.systeme.existe = [](const std::string&) { return false; };
    k.rasAnnuaire = [&](const std::string& c) { annuaire = c; };
    zd::CntComm comm(nullptr, k);
    // The path is handed to the dial-up control even though existe answers false; the failed
    // search shows in the log alone.
    EXPECT_EQ(annuaire, "C:\\RAS\\RASPHONE.PBK");
    EXPECT_EQ(comm.lignes(),
              (std::vector<std::string>{"Recherche annuaire...",
                                        cp("  Non trouvé 'C:\\RAS\\RASPHONE.PBK'."), ""}));
    EXPECT_TRUE(zd::CntComm(nullptr, controles()).lignes().empty());
}

TEST(CntComm, UploadLinesByErrorAndTheErrorLine) {
    application();
    // Captured by reference in ftpEnvoyer, so that changing it in the loop changes the result of
    // the next upload without building a new container.
    int erreur = 0;
    zd::ControlesComm k = controles();
    k.ftpConnecter = [](const std::string&, const std::string&, const std::string&) { return 0; };
    k.ftpEnvoyer = [&](const std::string&, const std::string&) { return erreur; };
    zd::CntComm comm(nullptr, k);
    // Refused without a log line: the expected log starts with the host search of the ftpconnect
    // that follows.
    EXPECT_FALSE(comm.ftpsend("biens.txt", "/base/biens.txt")) << "not connected yet";
    comm.ftpconnect("ftp.portail", "u", "p");
    // 0 succeeds, 20550 and 20608 each have a text of their own, and 12003 stands for a code
    // without one, which gives the bare "Non transféré." line.
    for (int e : {0, 20550, 20608, 12003}) {
        erreur = e;
        EXPECT_EQ(comm.ftpsend("biens.txt", "/base/biens.txt"), e == 0);
    }
    EXPECT_EQ(
        comm.lignes(),
        (std::vector<std::string>{
            cp("Recherche de l'hôte 'ftp.portail'..."), cp("  Trouvé."), "",
            "Connexion 'ftp.portail'...", cp("  Connecté"), "", "Envoi de biens.txt...", "  Ok.",
            "", "Envoi de biens.txt...",
            cp("  Non transféré : Fichier indisponible (non trouvé, pas d'accès, ...)."), "",
            "Envoi de biens.txt...", cp("  Non transféré : Impossible d'ouvrir le fichier source."),
            "", "Envoi de biens.txt...", cp("  Non transféré."), ""}));
    zd::CntComm autre(nullptr, controles());
    // Set beforehand because it is the last number of the error line: error 1429 gives
    // "#1429-0-7".
    autre.mnErrorFTP = 7;
    // Error number 0 writes nothing. With a real number, the method and the line are kept in
    // members instead of being printed in the log.
    autre.Error(0, "ftpsend", 12);
    EXPECT_TRUE(autre.lignes().empty());
    autre.Error(1429, "ftpsend", 12);
    EXPECT_EQ(autre.lignes(), (std::vector<std::string>{"  Erreur #1429-0-7"}));
    EXPECT_EQ(autre.mcErrorMethod, "ftpsend");
    EXPECT_EQ(autre.mnErrorLine, 12);
}

TEST(Depot, ChoiceStoresTheCodeAndAsksForFiltre) {
    application();
    zd::Depot d;
    // Each filter entry is a pair of label and code. The lists must be set before remplir, which
    // fills the combo boxes from them.
    d.aFiltreTransac = {{"Toutes", ""}, {"Ventes", "V"}};
    d.aFiltreGenre = {{"Maison", "M"}};
    d.aFiltreTransf = {{"Non", "0"}, {"Avec toutes les photos", "3"}};
    d.remplir();
    int filtres = 0;
    d.Filtre = [&] { ++filtres; };
    // The signal is emitted by hand, as if the user had picked an entry. Index 1 is the second
    // pair, so "Ventes" stores "V", and the transfer filter below stores "3" the same way.
    emit d.cboTransac->activated(1);
    emit d.cboTransf->activated(1);
    EXPECT_EQ(d.mcFiltreTr, "V");
    EXPECT_EQ(d.mcFiltreTrans, "3");
    // The genre box was not touched, so its code stays empty. Filtre ran once for each of the two
    // choices.
    EXPECT_EQ(d.mcFiltreGr, "");
    EXPECT_EQ(filtres, 2);
}

}  // namespace
