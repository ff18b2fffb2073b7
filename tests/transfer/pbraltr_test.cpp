// The transfer driver from a prepared installation to a real FTP server on
// loopback: the server tree, pbralph, the three logs, simulation, the
// early stops, and the password kept out of every log and report.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/cp1252.h"
#include "support/ftpserver.h"
#include "transfer/comptes.h"
#include "transfert_fixture.h"

namespace fs = std::filesystem;
using plat::text::cp;
using transfertest::photo;

namespace {

const char* const kPasse = "Mdp-Agence!7";

class PbraltrTest : public transfertest::Installation {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<zdtest::FtpServer>(zdtest::FtpServerOptions::withUsers(
            {{"agence", kPasse}, {"lecteur", "lecture", "elr"}}));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        Installation::SetUp();
        server_->clearTree();
        server_->clearLog();
        zd::etatRun().gnNbValides = 2;
        zd::etatRun().gnNbNonValides = 0;
    }

    // The prepared output of one slot of member 4711: the listing file, a
    // new photo, a replaced photo, a deletion order, and a photo that the
    // work table does not know.
    void preparation() {
        fichier("transfert/biens.txt", "ligne 1\r\nligne 2\r\n");
        fichier("transfert/photo/4711@AG1R1@1.JPG", "photo-1");
        fichier("transfert/photo/4711@AG1R1@2.JPG", "photo-2-nouvelle");
        fichier("transfert/photo/4711@AG1R2@1.JPG", "");
        fichier("transfert/photo/4711@AG1R3@1.JPG", "orpheline");
        photos({photo("R1", "1", "4711@AG1R1@1.JPG", "A", 7),
                photo("R1", "2", "4711@AG1R1@2.JPG", "M", 16),
                photo("R2", "1", "4711@AG1R2@1.JPG", "D", 0),
                photo("R9", "1", "4711@AG1R9@1.JPG", "-", 5)},
               {photo("R1", "2", "4711@AG1R1@2.JPG", "A", 9),
                photo("R2", "1", "4711@AG1R2@1.JPG", "A", 11),
                photo("R9", "1", "4711@AG1R9@1.JPG", "A", 5),
                photo("R0", "1", "9999@AUTRE@1.JPG", "A", 3)});
    }

    void compte(const std::string& passe, bool passif = true, const std::string& user = "agence") {
        comptes({{true, "Portail Un", "4711", false, server_->site(), user, passe, passif}});
    }
    void dossiers(const std::string& base = "", bool avecPhotos = true) {
        fs::create_directories(server_->root() / base / "base/4711");
        if (avecPhotos) fs::create_directories(server_->root() / base / "photos/4711");
    }
    static std::string surServeur(const fs::path& rel) {
        return zdtest::FtpServer::readFile((server_->root() / rel).string());
    }
    static int compter(const std::string& prefix) {
        int n = 0;
        for (const auto& c : server_->commands()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    std::string ps(const std::string& message) {
        return zd::pslogLine(message, transfertest::heureFixe()) + "\r\n";
    }
    void pasDeMotDePasse() {
        const std::string texte = prtr() + pscomm() + zd::etatRun().gcbralrapporttransfert;
        EXPECT_EQ(texte.find(kPasse), std::string::npos);
        EXPECT_EQ(zd::globals().gcbral_ftppasse.find(kPasse), std::string::npos);
        for (const auto& b : boxes->shown()) EXPECT_EQ(b.text.find(kPasse), std::string::npos);
    }

    static std::unique_ptr<zdtest::FtpServer> server_;
};

std::unique_ptr<zdtest::FtpServer> PbraltrTest::server_;

const std::string kBanniere = std::string(38, '*') +
                              "\r\n* Transfert du 14/03/2026 \xE0 09:05:07 *\r\n" +
                              std::string(38, '*') + "\r\n";

TEST_F(PbraltrTest, FullRunSendsListingThenPhotosAndRecordsWhatWent) {
    struct Case {
        bool passif;
        std::string baseDir;
        bool scelle;
        const char* dataCommand;
    } cases[] = {{true, "", true, "EPSV"}, {false, "Agences", false, "EPRT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataCommand);
        server_->clearTree();
        server_->clearLog();
        fs::remove(dir / "pscomm.log");
        xbase::workAreas().closeAll();
        preparation();
        ini("", c.baseDir);
        dossiers(c.baseDir);
        compte(c.scelle ? plat::secret::keyStore().seal(kPasse) : kPasse, c.passif);
        ouvrirLog();

        zd::pbraltr(options);

        const fs::path base = c.baseDir.empty() ? fs::path() : fs::path(c.baseDir);
        EXPECT_EQ(surServeur(base / "base/4711/biens.txt"), "ligne 1\r\nligne 2\r\n");
        EXPECT_EQ(surServeur(base / "photos/4711/4711@ag1r1@1.jpg"), "photo-1");
        EXPECT_EQ(surServeur(base / "photos/4711/4711@ag1r1@2.jpg"), "photo-2-nouvelle");
        ASSERT_TRUE(fs::exists(server_->root() / base / "photos/4711/4711@ag1r2@1.jpg"));
        EXPECT_EQ(fs::file_size(server_->root() / base / "photos/4711/4711@ag1r2@1.jpg"), 0u);
        EXPECT_EQ(surServeur(base / "photos/4711/4711@ag1r3@1.jpg"), "orpheline");
        EXPECT_EQ(compter("CONNECT"), 5);  // one connection per file
        EXPECT_EQ(compter("STOR"), 5);
        EXPECT_EQ(compter(c.dataCommand), 5);

        // Added, updated, deleted; the unknown photo and the other account
        // are left alone.
        EXPECT_EQ(serveur(),
                  (std::vector<std::string>{"4711@AG1R1@2.JPG/M/16", "4711@AG1R9@1.JPG/A/5",
                                            "9999@AUTRE@1.JPG/A/3", "4711@AG1R1@1.JPG/A/7"}));

        const std::string fenetre =
            "Envoi de biens.txt...\r\n OK\r\n"
            "Photo 1 sur 4\r\nEnvoi de 4711@ag1r1@1.jpg...\r\n OK\r\n"
            "Photo 2 sur 4\r\nEnvoi de 4711@ag1r1@2.jpg...\r\n OK\r\n"
            "Photo 3 sur 4\r\nEnvoi de 4711@ag1r2@1.jpg...\r\n OK\r\n"
            "Photo 4 sur 4\r\nEnvoi de 4711@ag1r3@1.jpg...\r\n OK\r\n";
        EXPECT_EQ(zd::etatRun().gcbralrapporttransfert, fenetre);
        const std::vector<std::string> lignes = {
            "Envoi fichier transfert\\biens.txt -> OK", "Envoi photo : 4711@ag1r1@1.jpg -> OK",
            "Envoi photo : 4711@ag1r1@2.jpg -> OK", "Envoi photo : 4711@ag1r2@1.jpg -> OK",
            "Envoi photo : 4711@ag1r3@1.jpg -> OK"};
        std::string attenduPrtr = kBanniere + "\r\n", attenduPs;
        for (const auto& l : lignes) {
            attenduPrtr += l + "\r\n";
            attenduPs += ps(l);
        }
        attenduPs += ps("Fin de transfert Zelbor Diffusion");
        const std::string log = prtr();
        EXPECT_EQ(log.substr(0, attenduPrtr.size()), attenduPrtr);
        EXPECT_EQ(pscomm(), attenduPs);
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_EQ(zd::globals().gcbral_ftpmode, c.passif ? "P" : "A");
        EXPECT_EQ(zd::globals().gcbral_ftpsite, server_->site());
        EXPECT_EQ(zd::ofrmbraltr(), nullptr);
        pasDeMotDePasse();
    }
}

TEST_F(PbraltrTest, FailedListingFileStopsBeforeThePhotos) {
    struct Case {
        const char* what;
        std::string user, passe;
        bool dossierBase;
        std::string cause;
    } cases[] = {
        {"bad password", "agence", "faux", true, "530 Authentication failed."},
        {"refused STOR", "lecteur", "lecture", true, "550 Not enough privileges."},
        {"missing remote folder", "agence", kPasse, false, "550 No such file or directory."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_->clearTree();
        server_->clearLog();
        fs::remove(dir / "pscomm.log");
        xbase::workAreas().closeAll();
        preparation();
        if (c.dossierBase) dossiers();
        compte(c.passe, true, c.user);
        ouvrirLog();

        zd::pbraltr(options);

        EXPECT_EQ(compter("STOR") + compter("APPE"), c.user == "lecteur" ? 1 : 0);
        EXPECT_FALSE(fs::exists(server_->root() / "biens.txt"));  // never the login folder
        EXPECT_FALSE(fs::exists(server_->root() / "base/4711/biens.txt"));
        const std::string cause = "   Cause : " + c.cause;
        EXPECT_EQ(zd::etatRun().gcbralrapporttransfert,
                  "Envoi de biens.txt...\r\n Echec\r\n" + cause + "\r\n");
        EXPECT_NE(prtr().find("Envoi fichier transfert\\biens.txt -> Echec\r\n" + cause + "\r\n"),
                  std::string::npos);
        EXPECT_EQ(pscomm(), ps("Envoi fichier transfert\\biens.txt -> Echec") + ps(cause) +
                                ps(cp("Transfert Abandonné suite à l'echec d'envoi du fichier "
                                      "des biens.")) +
                                ps("Fin de transfert Zelbor Diffusion"));
        EXPECT_EQ(serveur().size(), 4u);  // pbralph untouched
        EXPECT_EQ(serveur()[1], "4711@AG1R2@1.JPG/A/11");
    }
}

TEST_F(PbraltrTest, PhotoThatFailsIsLoggedAndNotRecorded) {
    preparation();
    dossiers("", false);  // no photos/4711 on the server
    compte(kPasse);
    ouvrirLog();
    zd::pbraltr(options);
    EXPECT_TRUE(fs::exists(server_->root() / "base/4711/biens.txt"));
    EXPECT_EQ(compter("STOR"), 1);
    EXPECT_FALSE(fs::exists(server_->root() / "4711@ag1r1@1.jpg"));
    const std::string log = prtr();
    EXPECT_NE(log.find("Envoi photo : 4711@ag1r1@1.jpg -> Echec\r\n"), std::string::npos);
    EXPECT_NE(log.find("Envoi photo : 4711@ag1r3@1.jpg -> Echec\r\n"), std::string::npos);
    EXPECT_NE(zd::etatRun().gcbralrapporttransfert.find(
                  "Photo 4 sur 4\r\nEnvoi de 4711@ag1r3@1.jpg...\r\n Echec\r\n"),
              std::string::npos);
    EXPECT_EQ(serveur(),
              (std::vector<std::string>{"4711@AG1R1@2.JPG/A/9", "4711@AG1R2@1.JPG/A/11",
                                        "4711@AG1R9@1.JPG/A/5", "9999@AUTRE@1.JPG/A/3"}));
}

TEST_F(PbraltrTest, SimulationConnectsNothingAndRecordsEveryExistingPhoto) {
    preparation();
    ini("O");
    compte(kPasse);
    boxes->answer(plat::ui::Ok);
    ouvrirLog();
    zd::pbraltr(options);
    EXPECT_EQ(server_->logText(), "");
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text, "Mode simulation de transmission");
    EXPECT_EQ(boxes->messages()[0].title, cp("Mode Simulation activé"));
    EXPECT_EQ(boxes->messages()[0].icon, plat::ui::Icon::Information);
    EXPECT_EQ(zd::etatRun().gcbralrapporttransfert, "");
    const std::string log = prtr();
    EXPECT_EQ(log.rfind(kBanniere + cp("Mode simulation de transmission activé") + "\r\n\r\n" +
                            "Envoi fichier transfert\\biens.txt -> OK\r\n",
                        0),
              0u);
    EXPECT_NE(log.find("Envoi photo : 4711@ag1r2@1.jpg -> OK"), std::string::npos);
    EXPECT_EQ(serveur(),
              (std::vector<std::string>{"4711@AG1R1@2.JPG/M/16", "4711@AG1R9@1.JPG/A/5",
                                        "9999@AUTRE@1.JPG/A/3", "4711@AG1R1@1.JPG/A/7"}));
}

TEST_F(PbraltrTest, EarlyStopsSendNothing) {
    struct Case {
        const char* what;
        long long valides, nonValides;
        bool fichierBiens;
        bool pemrolan;
        int reponse;  // 0: no box expected
        std::string fenetre, prtrLigne, psLigne;
    } cases[] = {
        {"nothing accepted", 0, 3, true, false, 0, cp("Rien à envoyer !\r\n"),
         cp("Pas de biens à envoyer"), ""},
        {"file missing", 2, 0, false, false, 0,
         cp("Rien à envoyer : fichier transfert\\biens.txt non trouvé.\r\n"),
         "Fichier transfert\\biens.txt inexistant", ""},
        {"Pemrolan name missing", 2, 0, true, true, 0,
         cp("Rien à envoyer : fichier transfert\\4711@biens.txt non trouvé.\r\n"),
         "Fichier transfert\\4711@biens.txt inexistant", ""},
        {"rejects refused", 2, 1, true, false, plat::ui::No, cp("Transfert non souhaité.\r\n"),
         cp("Il existe des biens 'incomplets' dans biens.txt -> Transfert annulé"),
         cp("Il existe des biens 'incomplets' dans biens.txt -> Transfert annulé")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_->clearLog();
        fs::remove(dir / "pscomm.log");
        fs::remove_all(dir / "transfert");
        fs::remove_all(dir / "log");
        fs::create_directories(dir / "log");
        xbase::workAreas().closeAll();
        preparation();
        if (!c.fichierBiens) fs::remove(dir / "transfert/biens.txt");
        comptes({{true, "P", "4711", c.pemrolan, server_->site(), "agence", kPasse, true}});
        zd::etatRun().gnNbValides = c.valides;
        zd::etatRun().gnNbNonValides = c.nonValides;
        auto b = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::ScopedBoxes sb(b);
        if (c.reponse) b->answer(c.reponse);
        ouvrirLog();

        zd::pbraltr(options);

        EXPECT_EQ(server_->logText(), "");
        EXPECT_EQ(zd::etatRun().gcbralrapporttransfert, c.fenetre);
        EXPECT_EQ(prtr(), kBanniere + "\r\n" + c.prtrLigne + "\r\n" + "\r\n" +
                              std::string(18, '*') + "\r\n* Fin \xE0 09:05:07 *\r\n" +
                              std::string(18, '*') + "\r\n");
        EXPECT_EQ(pscomm(), (c.psLigne.empty() ? std::string() : ps(c.psLigne)) +
                                ps("Fin de transfert Zelbor Diffusion"));
        EXPECT_EQ(b->messages().size(), c.reponse ? 1u : 0u);
        if (c.reponse) {
            EXPECT_EQ(b->messages()[0].title, "Transfert Zelbor Diffusion");
            EXPECT_EQ(b->messages()[0].buttons, plat::ui::Buttons::YesNo);
            EXPECT_EQ(b->messages()[0].icon, plat::ui::Icon::Question);
            EXPECT_EQ(b->messages()[0].text,
                      cp("Certains biens manquent de renseignements et ne pourront être "
                         "transférés au serveur Zelbor Diffusion.\rVoulez-vous lancer le "
                         "transfert ?"));
        }
        EXPECT_EQ(serveur().size(), 4u);
    }
}

TEST_F(PbraltrTest, RejectsAcceptedForceTheTransfer) {
    preparation();
    dossiers();
    compte(kPasse);
    zd::etatRun().gnNbNonValides = 1;
    boxes->answer(plat::ui::Yes);
    ouvrirLog();
    zd::pbraltr(options);
    EXPECT_TRUE(fs::exists(server_->root() / "base/4711/biens.txt"));
    EXPECT_EQ(pscomm().substr(0, ps("x").size() - 1 + 64),
              ps(cp("Il existe des biens 'incomplets' dans biens.txt -> Transfert forcé"))
                  .substr(0, ps("x").size() - 1 + 64));
}

TEST_F(PbraltrTest, OtherTransferMethodStopsAfterTheAccount) {
    preparation();
    compte(kPasse);
    zd::globals().gcbral_dll = "2";
    zd::etatRun().gcbralrapporttransfert = "avant";
    ouvrirLog();
    zd::pbraltr(options);
    EXPECT_EQ(server_->logText(), "");
    EXPECT_EQ(zd::etatRun().gcbralrapporttransfert, "avant");
    EXPECT_EQ(pscomm(), "");
    EXPECT_EQ(zd::globals().gcbral_adh, "4711");
}

}  // namespace

namespace {

// A window that removes a photo while the run is on its first photo.
struct FenetreQuiEfface : zd::Ptransf2 {
    std::filesystem::path aEffacer;
    void rafraichir() override {
        if (EdtInfo().find("Photo 1 sur") != std::string::npos && !aEffacer.empty()) {
            std::filesystem::remove(aEffacer);
            aEffacer.clear();
        }
    }
};

TEST_F(PbraltrTest, PhotoRemovedDuringTheRunIsReportedAndNotRecorded) {
    preparation();
    dossiers();
    compte(kPasse);
    const fs::path cible = dir / "transfert/photo/4711@AG1R1@2.JPG";
    options.fenetre = [cible] {
        auto f = std::make_unique<FenetreQuiEfface>();
        f->aEffacer = cible;
        return f;
    };
    ouvrirLog();
    zd::pbraltr(options);
    const std::string rapport = zd::etatRun().gcbralrapporttransfert;
    EXPECT_EQ(rapport.find("Photo 2 sur 4"), std::string::npos);
    EXPECT_NE(rapport.find("Photo 3 sur 4"), std::string::npos);
    EXPECT_NE(pscomm().find(ps("Photo inexistante : 4711@ag1r1@2.jpg")), std::string::npos);
    EXPECT_NE(prtr().find("Photo inexistante : 4711@ag1r1@2.jpg\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(server_->root() / "photos/4711/4711@ag1r1@2.jpg"));
    // The M row keeps its earlier values.
    EXPECT_EQ(serveur()[0], "4711@AG1R1@2.JPG/A/9");
}

TEST_F(PbraltrTest, PemrolanListingWithoutPhotos) {
    fichier("transfert/4711@biens.txt", "reseau\r\n");
    fs::create_directories(dir / "transfert/photo");
    photos({}, {photo("R1", "1", "4711@AG1R1@1.JPG", "A", 3)});
    dossiers();
    comptes({{true, "Reseau", "4711", true, server_->site(), "agence", kPasse, true}});
    zd::globals().gcbral_ras = "1";
    ouvrirLog();
    zd::pbraltr(options);
    EXPECT_EQ(surServeur("base/4711/4711@biens.txt"), "reseau\r\n");
    EXPECT_EQ(compter("STOR"), 1);
    EXPECT_EQ(zd::etatRun().gcbralrapporttransfert,
              "Envoi de 4711@biens.txt...\r\n OK\r\n" +
                  cp("Déconnexion ''...\r\n  Déjà déconnecté du RAS.\r\n\r\n"));
    EXPECT_EQ(pscomm(), ps("Envoi fichier transfert\\4711@biens.txt -> OK") +
                            ps(cp("Déconnexion RAS")) + ps("Fin de transfert Zelbor Diffusion"));
    EXPECT_EQ(serveur(), std::vector<std::string>{"4711@AG1R1@1.JPG/A/3"});
    EXPECT_EQ(zd::globals().gcpemrolan, "O");
}

// Notes the current window as it is shown, then fails.
struct FenetreEnPanne : zd::Ptransf2 {
    static inline zd::Ptransf2* courante = nullptr;
    void show() override {
        courante = zd::ofrmbraltr();
        throw std::runtime_error("panne");
    }
};

// The run's window is the current one for the run only: a window that
// fails as it shows leaves none behind.
TEST_F(PbraltrTest, WindowFailingAsItShowsLeavesNoCurrentWindow) {
    preparation();
    compte(kPasse);
    options.fenetre = [] { return std::make_unique<FenetreEnPanne>(); };
    ouvrirLog();
    EXPECT_THROW(zd::pbraltr(options), std::runtime_error);
    EXPECT_NE(FenetreEnPanne::courante, nullptr);
    EXPECT_EQ(zd::ofrmbraltr(), nullptr);
}

TEST_F(PbraltrTest, PauseFollowsEveryPhotoInSimulationToo) {
    preparation();
    ini("O");
    compte(kPasse);
    boxes->answer(plat::ui::Ok);
    options.pause = std::chrono::milliseconds(30);
    ouvrirLog();
    const auto debut = std::chrono::steady_clock::now();
    zd::pbraltr(options);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(4 * 30));
}

}  // namespace
