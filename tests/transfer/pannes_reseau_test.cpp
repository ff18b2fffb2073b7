// The transfer under network faults, over a loopback server that
// misbehaves on command: what the driver's caller sees, how long it took
// against the time-out setting, the cause line under " Echec" in the
// window and the logs, what is left on the server, and the local files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/cp1252.h"
#include "support/ftpserver.h"
#include "transfert_fixture.h"

namespace fs = std::filesystem;
using plat::text::cp;

namespace {

const char* const kPasse = "Mdp-Pannes!3";
constexpr int kDelai = 3;  // txftp_timeout of every case, in seconds
const std::string kAncien = "ancienne liste complete\r\n";

// What the server holds under the listing file's name afterwards.
enum class Reste {
    Ancien,   // refused before any data: the previous upload stays
    Rien,     // what arrived was deleted
    Nouveau,  // the whole new file
    Partiel,  // part of the new file, which the server refused to delete
};

struct Panne {
    Panne(const char* n, zdtest::FtpServerOptions o) : nom(n), serveur(std::move(o)) {}
    const char* nom;
    zdtest::FtpServerOptions serveur;
    bool bonPasse = true;
    bool passif = true;
    std::string droits = "elradfmwMT";  // of the account on the server
    size_t taille = 1 << 20;            // bytes of biens.txt
    bool reussit = false;
    // Accepted causes: a cut data connection may reach the client before
    // or after the server's 426 reply.
    std::vector<std::string> causes;
    Reste reste = Reste::Ancien;
    double auPlus = kDelai + 1.0;  // seconds
    double auMoins = 0;
};

void PrintTo(const Panne& p, std::ostream* os) {
    *os << p.nom;
}

zdtest::FtpServerOptions avec(std::string fault = {}) {
    zdtest::FtpServerOptions o;
    o.fault = std::move(fault);
    return o;
}

std::vector<Panne> pannes() {
    const std::string coupe = cp("connexion coupée par le serveur.");
    const std::string bloque = cp("transfert bloqué, rien n'a bougé en 3 s.");
    const std::string muet = cp("pas de réponse du serveur en 3 s.");
    std::vector<Panne> t;
    {
        Panne p{"ControleCoupeEnCoursEnvoi", avec("cut-control")};
        p.causes = {coupe};
        p.reste = Reste::Rien;
        t.push_back(p);
    }
    {
        Panne p{"DonneesReinitialisees", avec("reset-data")};
        p.causes = {coupe, "426 Connection reset; transfer aborted."};
        p.reste = Reste::Rien;
        t.push_back(p);
    }
    {
        Panne p{"Refus426ApresUnePartie", avec("426-partial")};
        p.causes = {"426 Connection closed; transfer aborted.", coupe};
        p.reste = Reste::Rien;
        t.push_back(p);
    }
    {
        Panne p{"Refus426ApresUnePartieEnModeActif", avec("426-partial")};
        p.passif = false;
        p.causes = {"426 Connection closed; transfer aborted.", coupe};
        p.reste = Reste::Rien;
        t.push_back(p);
    }
    {
        Panne p{"SuppressionRefuseeApresUnePartie", avec("426-partial")};
        p.droits = "elrw";
        p.causes = {"426 Connection closed; transfer aborted.", coupe};
        p.reste = Reste::Partiel;
        t.push_back(p);
    }
    {
        Panne p{"ConnexionJamaisEtablie", avec()};
        p.serveur.blackhole = true;
        p.causes = {muet};
        p.auMoins = kDelai - 0.2;
        t.push_back(p);
    }
    {
        Panne p{"PasDAccueil", zdtest::FtpServerOptions::stalled()};
        p.causes = {muet};
        p.auMoins = kDelai - 0.2;
        t.push_back(p);
    }
    {
        Panne p{"StorSansReponse", avec()};
        p.serveur.stallOn = {"STOR"};
        p.causes = {muet};
        p.auMoins = kDelai - 0.2;
        t.push_back(p);
    }
    {
        Panne p{"ServeurQuiNeLitPlus", avec("stop-reading")};
        p.causes = {bloque};
        p.reste = Reste::Rien;
        p.auMoins = kDelai - 0.2;
        t.push_back(p);
    }
    {
        // More than the system's buffers hold: the upload itself stalls
        // before its end.
        Panne p{"ServeurQuiNeLitPlusGrosFichier", avec("stop-reading")};
        p.taille = 24 << 20;
        p.causes = {bloque};
        p.reste = Reste::Rien;
        p.auMoins = kDelai - 0.2;
        t.push_back(p);
    }
    {
        Panne p{"ServeurQuiNeLitPlusEnModeActif", avec("stop-reading")};
        p.passif = false;
        p.causes = {bloque};
        p.reste = Reste::Rien;
        p.auMoins = kDelai - 0.2;
        t.push_back(p);
    }
    {
        Panne p{"MotDePasseRefuse", avec()};
        p.bonPasse = false;
        p.causes = {"530 Authentication failed."};
        t.push_back(p);
    }
    for (const char* code : {"550", "452"}) {
        const std::string texte = std::string(code) == "550" ? "550 Permission denied."
                                                             : "452 Insufficient storage space.";
        Panne a{code[0] == '5' ? "Refus550AuStor" : "Refus452AuStor",
                avec(std::string(code) + "-stor")};
        a.causes = {texte};
        t.push_back(a);
        Panne b{code[0] == '5' ? "Refus550ApresLesDonnees" : "Refus452ApresLesDonnees",
                avec(std::string(code) + "-after")};
        b.causes = {texte};
        b.reste = Reste::Rien;
        t.push_back(b);
    }
    {
        // Each reply under the setting: the time-out is per reply, not for
        // the whole upload.
        Panne p{"ChaqueReponseDeuxSecondesEnRetard", avec()};
        p.serveur.lateSeconds = 2;
        p.taille = 2000;
        p.reussit = true;
        p.reste = Reste::Nouveau;
        p.auPlus = 120;
        p.auMoins = 2 * kDelai;
        t.push_back(p);
    }
    {
        // About 100 KB/s, a file taking three times the setting: data
        // moves all along, so the upload runs to its end.
        Panne p{"LienLentMaisVivant", avec()};
        // (the server's throttle runs about half as fast again as its limit)
        p.serveur.readLimit = 100 * 1024;
        p.taille = size_t(3 * kDelai) * 150 * 1024;
        p.reussit = true;
        p.reste = Reste::Nouveau;
        p.auPlus = 120;
        p.auMoins = 2.5 * kDelai;  // well past the setting, whatever the throttle did
        t.push_back(p);
    }
    return t;
}

class PannesReseau : public transfertest::Installation,
                     public ::testing::WithParamInterface<Panne> {
  protected:
    void SetUp() override {
        Installation::SetUp();
        zd::globals().gctxftp_timeout = std::to_string(kDelai);
        zd::etatRun().gnNbValides = 1;
        zd::etatRun().gnNbNonValides = 0;
    }
};

std::string contenu(size_t n) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; s.size() < n; ++i) s += "bien " + std::to_string(i) + ";Maison;T4\r\n";
    s.resize(n);
    return s;
}

TEST_P(PannesReseau, ResultatDelaiCauseEtCeQuiResteSurLeServeur) {
    const Panne& p = GetParam();
    zdtest::FtpServerOptions o = p.serveur;
    o.users = {{"agence", kPasse, p.droits}};
    zdtest::FtpServer server(o);
    fs::create_directories(server.root() / "base/4711");
    fichier("transfert/biens.txt", contenu(p.taille));
    const std::string local = zdtest::FtpServer::readFile((dir / "transfert/biens.txt").string());
    const auto dateLocale = fs::last_write_time(dir / "transfert/biens.txt");
    const fs::path distant = server.root() / "base/4711/biens.txt";
    std::ofstream(distant, std::ios::binary) << kAncien;
    photos({}, {});
    comptes({{true, "Portail", "4711", false, server.site(), "agence",
              p.bonPasse ? kPasse : "mauvais", p.passif}});
    ouvrirLog();

    // The server's log tells when a fault struck and when the deletion
    // came: the time-out counts from the one, the deletion's own dialogue
    // comes after the other.
    using horloge = std::chrono::steady_clock;
    std::atomic<bool> fini{false};
    std::optional<horloge::time_point> panne, suppression;
    std::thread guet([&] {
        while (!fini) {
            const std::string vu = server.logText();
            const auto t = horloge::now();
            if (!panne && vu.find("FAULT ") != std::string::npos) panne = t;
            if (!suppression && vu.find("\nDELE ") != std::string::npos) suppression = t;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto debut = horloge::now();
    zd::pbraltr(options);
    const auto fin = horloge::now();
    fini = true;
    guet.join();
    auto secondes = [](horloge::duration d) { return std::chrono::duration<double>(d).count(); };
    const double duree = secondes(fin - debut);

    // How long, against the setting.
    EXPECT_GE(duree, p.auMoins);
    if (p.reussit) {
        EXPECT_LE(duree, p.auPlus);
    } else {
        EXPECT_LE(secondes(suppression.value_or(fin) - panne.value_or(debut)), p.auPlus)
            << "in all " << duree << " s";
        EXPECT_LE(duree, p.auPlus + 1.5);  // the deletion is quick
    }

    // What the caller sees: the window's report and the log lines, the
    // " Echec" line as it always was and the cause on the next one.
    const std::string rapport = zd::etatRun().gcbralrapporttransfert;
    const std::string log = prtr();
    const std::string ps = pscomm();
    if (p.reussit) {
        EXPECT_EQ(rapport, "Envoi de biens.txt...\r\n OK\r\n");
        EXPECT_NE(log.find("Envoi fichier transfert\\biens.txt -> OK\r\n"), std::string::npos);
        EXPECT_EQ(log.find("Cause"), std::string::npos);
    } else {
        const std::string tete = "Envoi de biens.txt...\r\n Echec\r\n   Cause : ";
        ASSERT_EQ(rapport.compare(0, tete.size(), tete), 0) << rapport << log;
        const std::string cause =
            rapport.substr(tete.size(), rapport.find('\r', tete.size()) - tete.size());
        EXPECT_NE(std::find(p.causes.begin(), p.causes.end(), cause), p.causes.end())
            << "cause: " << cause;
        std::string suite = "   Cause : " + cause + "\r\n";
        if (p.reste == Reste::Rien) suite += cp("   Fichier distant supprimé.\r\n");
        if (p.reste == Reste::Partiel)
            suite += cp("   Fichier distant non supprimé : 550 Not enough privileges.\r\n");
        EXPECT_EQ(rapport, "Envoi de biens.txt...\r\n Echec\r\n" + suite);
        EXPECT_NE(log.find("Envoi fichier transfert\\biens.txt -> Echec\r\n" + suite),
                  std::string::npos)
            << log;
        EXPECT_NE(ps.find("Envoi fichier transfert\\biens.txt -> Echec\r\n"), std::string::npos);
        EXPECT_NE(ps.find(" :    Cause : " + cause + "\r\n"), std::string::npos) << ps;
    }

    // Nothing partial on the server: a refusal before the data keeps the
    // previous file, anything that opened the data connection is deleted,
    // or the log says it could not be.
    switch (p.reste) {
        case Reste::Ancien:
            EXPECT_EQ(zdtest::FtpServer::readFile(distant.string()), kAncien);
            break;
        case Reste::Rien:
            EXPECT_FALSE(fs::exists(distant));
            break;
        case Reste::Nouveau:
            EXPECT_EQ(zdtest::FtpServer::readFile(distant.string()), local);
            break;
        case Reste::Partiel: {
            const std::string reste = zdtest::FtpServer::readFile(distant.string());
            EXPECT_LT(reste.size(), local.size());
            EXPECT_EQ(local.compare(0, reste.size(), reste), 0);
            break;
        }
    }

    // The local files stay as the preparation left them.
    EXPECT_EQ(zdtest::FtpServer::readFile((dir / "transfert/biens.txt").string()), local);
    EXPECT_EQ(fs::last_write_time(dir / "transfert/biens.txt"), dateLocale);
    EXPECT_EQ(log.find(kPasse), std::string::npos);
    EXPECT_EQ(ps.find(kPasse), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, PannesReseau, ::testing::ValuesIn(pannes()),
                         [](const ::testing::TestParamInfo<Panne>& i) { return i.param.nom; });

}  // namespace
