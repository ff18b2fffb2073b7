// The transfer window: its log box, the phone-book lines of a "Windows NT"
// system, the hang-up, and single uploads against the loopback server.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "support/ftpserver.h"
#include "transfer/ptransf2.h"
#include "transfert_fixture.h"

namespace fs = std::filesystem;
using plat::text::cp;

namespace {

// Builds a system whose answers are fixed, so the tests do not depend on the machine they run on.
// The values are captured by copy, and existe gives the same answer for every path.
zd::Systeme systeme(std::string nom, std::string ras, std::string sysroot = {},
                    bool existe = false) {
    zd::Systeme s;
    s.nom = [nom] { return nom; };
    s.rasPathName = [ras] { return ras; };
    s.sysrootIni = [sysroot] { return sysroot; };
    s.existe = [existe](const std::string&) { return existe; };
    return s;
}

TEST(Ptransf2Annuaire, PhoneBookPathFromTheRegistryValue) {
    // mkdtemp writes the final name over the X characters, so the template must be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/zd-sysroot-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string ini = std::string(tmpl) + "/sysroot.ini";
    // Only the first line counts: its blanks, its line end and its last backslash must go, which
    // gives D:\WINDOWS once in capitals. The second line is there to be ignored.
    std::ofstream(ini, std::ios::binary) << "  d:\\windows\\  \r\nautre\r\n";
    struct Case {
        std::string valeur, sysroot, attendu;
    } cases[] = {
        {"", "", "\\RASPHONE.PBK"},
        {"  c:\\ras\\  ", "", "C:\\RAS\\RASPHONE.PBK"},
        {"c:\\ras", "", "C:\\RAS\\RASPHONE.PBK"},
        {"%SystemRoot%\\system32\\ras", "", "C:\\WINNT\\SYSTEM32\\RAS\\RASPHONE.PBK"},
        {"%systemroot%\\system32\\ras", ini, "D:\\WINDOWS\\SYSTEM32\\RAS\\RASPHONE.PBK"},
        {"%systemroot%", std::string(tmpl) + "/absent.ini", "C:\\WINNT\\RASPHONE.PBK"},
    };
    // The value is trimmed, put in capitals and given exactly one backslash before the file name.
    // %SystemRoot% is replaced in either case, by the folder from the ini file, or by C:\WINNT
    // when no ini path is given or the file is absent.
    for (const auto& c : cases)
        EXPECT_EQ(zd::Ptransf2::cheminAnnuaire(systeme("Windows NT", c.valeur, c.sysroot)),
                  c.attendu)
            << c.valeur;
    fs::remove_all(tmpl);
}

TEST(Ptransf2Annuaire, OpeningWritesThePhoneBookLinesOnlyOnWindowsNt) {
    {
        zd::Ptransf2 w(systeme("Linux", "c:\\ras\\"));
        w.ouvrir();
        EXPECT_EQ(w.EdtInfo(), "");
        EXPECT_EQ(w.OleRAS().phoneBook(), "");
    }
    // The system name is recognised inside a longer text and in lower case. The phone book path is
    // handed to the control whether the file exists or not; only the log line differs.
    for (bool existe : {false, true}) {
        zd::Ptransf2 w(systeme("Microsoft windows nt 5.1", "c:\\ras\\", "", existe));
        w.ouvrir();
        EXPECT_EQ(w.EdtInfo(), "Recherche annuaire...\r\n" +
                                   cp(existe ? "  Trouvé '" : "  Non trouvé '") +
                                   "C:\\RAS\\RASPHONE.PBK'.\r\n\r\n");
        EXPECT_EQ(w.OleRAS().phoneBook(), "C:\\RAS\\RASPHONE.PBK");
    }
}

// A connected line that can be hung up: hangUp() counts its calls and changes the state, so a
// caller that checks again afterwards sees it disconnected.
struct Connecte : zd::ControleRas {
    int etat = kConnecte;
    int raccroche = 0;
    std::string entryName() const override { return "Agence"; }
    int connectionState() const override { return etat; }
    void hangUp() override {
        ++raccroche;
        etat = kDeconnecte;
    }
};

TEST(Ptransf2Ras, HangUpWritesWhatItFound) {
    // The window's own control has no entry name and reports no connection, hence the empty quotes
    // and the "already disconnected" line.
    zd::Ptransf2 w(systeme("Linux", ""));
    w.rasdisconnect();
    EXPECT_EQ(w.EdtInfo(), cp("Déconnexion ''...\r\n  Déjà déconnecté du RAS.\r\n\r\n"));

    zd::Ptransf2 v(systeme("Linux", ""));
    auto ras = std::make_unique<Connecte>();
    // The window takes ownership of the control, so a plain pointer is kept before the move to
    // read the counter. It is valid as long as v keeps that control.
    Connecte* r = ras.get();
    v.setOleRAS(std::move(ras));
    v.rasdisconnect();
    EXPECT_EQ(r->raccroche, 1);
    EXPECT_EQ(v.EdtInfo(), cp("Déconnexion 'Agence'...\r\n  Déconnecté du RAS.\r\n\r\n"));
}

class Ptransf2Envoi : public transfertest::Installation {
  protected:
    // One server serves the whole suite. SetUp empties its tree and its log, so a test sees only
    // its own files and commands.
    static void SetUpTestSuite() {
        server_ = std::make_unique<zdtest::FtpServer>(
            zdtest::FtpServerOptions::withUsers({{"agence", "secret-9"}}));
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        Installation::SetUp();
        server_->clearTree();
        server_->clearLog();
        auto& g = zd::globals();
        g.gcbral_ftpsite = server_->site();
        g.gcbral_ftpcompte = "agence";
        // The stored password is left empty: the one used comes from the source that fenetre()
        // installs.
        g.gcbral_ftppasse.clear();
        g.gcbral_ftpmode = "P";
        g.gcbral_ras = "0";
        fichier("transfert/biens.txt", "x\r\n");
        // base/1 exists on the server and base/2 does not; the missing folder case depends on it.
        fs::create_directories(server_->root() / "base/1");
    }
    // Gives a window ready to send. The password source builds a new SecureString at each call,
    // and a test passes another password to have the login refused.
    std::unique_ptr<zd::Ptransf2> fenetre(std::string passe = "secret-9") {
        auto w = std::make_unique<zd::Ptransf2>(systeme("Linux", ""));
        w->setSourcePasse([passe] { return plat::secret::SecureString(passe); });
        return w;
    }
    std::string local() const { return zd::globals().gcrepexec + "transfert\\"; }
    static std::unique_ptr<zdtest::FtpServer> server_;
};

std::unique_ptr<zdtest::FtpServer> Ptransf2Envoi::server_;

TEST_F(Ptransf2Envoi, UploadsOneFileThroughItsOwnConnection) {
    auto w = fenetre();
    EXPECT_TRUE(w->FtpSendAsync("base/1/", "biens.txt", local(), "biens.txt", 123));
    EXPECT_EQ(w->EdtInfo(), "Envoi de biens.txt...\r\n OK\r\n");
    EXPECT_EQ(zdtest::FtpServer::readFile((server_->root() / "base/1/biens.txt").string()),
              "x\r\n");
    // A single QUIT shows that the upload opened one session and ended it properly.
    auto cmds = server_->commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "QUIT"), 1);
}

// The " Echec" line stays as it is; the first cause follows on its own
// line (the refused folder, not the refused put that it led to).
TEST_F(Ptransf2Envoi, FailuresAnswerEchecThenTheirCauseAndNeverUseTheLoginFolder) {
    struct Case {
        const char* what;
        std::string dossier, fichier, passe, cause;
    } cases[] = {{"missing local file", "base/1/", "absent.txt", "secret-9",
                  "fichier local absent ou illisible."},
                 {"missing remote folder", "base/2/", "biens.txt", "secret-9",
                  "550 No such file or directory."},
                 {"bad password", "base/1/", "biens.txt", "faux", "530 Authentication failed."},
                 {"nobody listening", "base/1/", "biens.txt", "secret-9",
                  cp("connexion refusée par le serveur.")}};
    for (const auto& c : cases) {
        // Port 1 on the loopback address has no listener, so the connection is refused at once
        // without waiting for a timeout.
        zd::globals().gcbral_ftpsite =
            std::string(c.what) == "nobody listening" ? "127.0.0.1:1" : server_->site();
        auto w = fenetre(c.passe);
        EXPECT_FALSE(w->FtpSendAsync(c.dossier, c.fichier, local(), c.fichier, 0)) << c.what;
        EXPECT_EQ(w->EdtInfo(),
                  "Envoi de " + c.fichier + "...\r\n Echec\r\n   Cause : " + c.cause + "\r\n")
            << c.what;
        // The cause is also kept apart from the log, as a line without its line end, and only the
        // cause: " Echec" is not in the list.
        EXPECT_EQ(w->lignesEchec(), std::vector<std::string>{"   Cause : " + c.cause}) << c.what;
    }
    // After a refused folder change the session is still in the login folder, and a put sent
    // anyway would drop the file there. None of the failures may leave a file at any level.
    EXPECT_FALSE(fs::exists(server_->root() / "biens.txt"));
    EXPECT_FALSE(fs::exists(server_->root() / "base/biens.txt"));
    EXPECT_FALSE(fs::exists(server_->root() / "base/1/biens.txt"));
}

TEST_F(Ptransf2Envoi, ErrorInsideTheUploadIsCaughtByTheWindow) {
    zd::globals().gcbral_ras = "1";
    auto w = std::make_unique<zd::Ptransf2>(systeme("Linux", ""));
    // The error is raised while the password is being fetched, inside the upload. The window must
    // turn it into a log line and a false result instead of letting it reach the caller.
    w->setSourcePasse([]() -> plat::secret::SecureString {
        return plat::secret::keyStore().unseal("ZS1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    });
    EXPECT_FALSE(w->FtpSendAsync("base/1/", "biens.txt", local(), "biens.txt", 0));
    // The error line comes before " Echec" and no cause follows, unlike the failures reported by
    // the server or the connection.
    EXPECT_EQ(w->EdtInfo(), "Envoi de biens.txt...\r\n  Erreur #1-0-0\r\n Echec\r\n");
    EXPECT_EQ(w->mnError, 1);
    EXPECT_EQ(w->mcErrorMethod, "ftpsendasync");
    // The password is asked for before any connection, so the server has seen nothing.
    EXPECT_EQ(server_->logText(), "");
}

}  // namespace
