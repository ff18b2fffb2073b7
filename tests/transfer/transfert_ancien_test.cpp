// The earlier communication container cntcomm and its idle windows: the
// log lines of the dial-up wait and of an upload, the error line, and the
// filter lists of depot.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/text/cp1252.h"
#include "transfer/kcomm.h"

namespace {

void application() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "transfert_ancien_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

TEST(CntComm, DialUpWaitLogsEachStateAndHangsUpOnFailure) {
    application();
    struct Cas {
        std::vector<int> etats;
        bool connecte;
        std::vector<std::string> lignes;
    };
    std::vector<int> muet(10000, 0);
    for (const Cas& c :
         std::vector<Cas>{{{0, 0, 3, 3, 8192}, true, {"  etat (0)", "  etat (3)", "  etat (8192)"}},
                          {{1, 8193}, false, {"  etat (1)", "  etat (8193)"}},
                          {muet, false, {"  etat (0)"}}}) {
        size_t i = 0;
        int raccroche = 0;
        zd::ControlesComm k;
        k.rasDemarrer = [](const std::string&, const std::string&, const std::string&) {};
        k.rasEtat = [&] { return c.etats[std::min(i++, c.etats.size() - 1)]; };
        k.rasEtatTexte = [] { return std::string("etat"); };
        k.rasRaccrocher = [&] { ++raccroche; };
        zd::CntComm comm(nullptr, k);
        EXPECT_EQ(comm.rasconnect("agence", "u", "p"), c.connecte);
        EXPECT_EQ(comm.lignes(), c.lignes);
        EXPECT_EQ(raccroche, c.connecte ? 0 : 1);
        EXPECT_EQ(comm.mlEchec, !c.connecte);
    }
}

TEST(CntComm, MissingPhoneBookEntryStopsTheFtpStep) {
    application();
    int connexions = 0;
    zd::ControlesComm k;
    k.rasEntree = [](const std::string&) { return 20623; };
    k.ftpConnecter = [&](const std::string&, const std::string&, const std::string&) {
        ++connexions;
        return 0;
    };
    zd::CntComm comm(nullptr, k);
    EXPECT_FALSE(comm.rasconnect("absente", "u", "p"));
    comm.ftpconnect("ftp.portail", "u", "p");
    EXPECT_EQ(connexions, 0);
    EXPECT_TRUE(comm.lignes().empty());
}

TEST(CntComm, UploadLinesByErrorAndTheErrorLine) {
    application();
    int erreur = 0;
    zd::ControlesComm k;
    k.ftpConnecter = [](const std::string&, const std::string&, const std::string&) { return 0; };
    k.ftpEnvoyer = [&](const std::string&, const std::string&) { return erreur; };
    zd::CntComm comm(nullptr, k);
    comm.ftpconnect("ftp.portail", "u", "p");
    for (int e : {0, 20550, 20608, 12003}) {
        erreur = e;
        EXPECT_EQ(comm.ftpsend("biens.txt", "/base/biens.txt"), e == 0);
    }
    using plat::text::cp;
    EXPECT_EQ(
        comm.lignes(),
        (std::vector<std::string>{
            cp("Recherche de l'hôte 'ftp.portail'..."), "Connexion 'ftp.portail'...",
            "Envoi de biens.txt...", "  Ok.", "", "Envoi de biens.txt...",
            cp("  Non transféré : Fichier indisponible (non trouvé, pas d'accès, ...)."), "",
            "Envoi de biens.txt...", cp("  Non transféré : Impossible d'ouvrir le fichier source."),
            "", "Envoi de biens.txt...", cp("  Non transféré."), ""}));
    zd::CntComm autre;
    autre.mnErrorFTP = 7;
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
    d.aFiltreTransac = {{"Toutes", ""}, {"Ventes", "V"}};
    d.aFiltreGenre = {{"Maison", "M"}};
    d.aFiltreTransf = {{"Non", "0"}, {"Avec toutes les photos", "3"}};
    d.remplir();
    int filtres = 0;
    d.Filtre = [&] { ++filtres; };
    emit d.cboTransac->activated(1);
    emit d.cboTransf->activated(1);
    EXPECT_EQ(d.mcFiltreTr, "V");
    EXPECT_EQ(d.mcFiltreTrans, "3");
    EXPECT_EQ(d.mcFiltreGr, "");
    EXPECT_EQ(filtres, 2);
}

}  // namespace
