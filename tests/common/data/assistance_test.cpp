// Support e-mail through the e-mail component: a real SMTP server on
// loopback receives what EnvoiEmail sends; the support request's texts.
#include "common/data/assistance.h"

#include <fstream>

#include "fixtures.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "tests/support/smtpserver.h"

namespace {

using plat::text::cp;

class Assistance : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        dir = std::filesystem::current_path();
        std::filesystem::create_directories(dir / "dossier");
        std::filesystem::create_directories(dir / "profil");
        auto& g = zd::globals();
        g.gvekdossier = (dir / "dossier").string() + "/";
        g.ggrepuser = (dir / "profil").string() + "/";
        g.gsrepuser = (dir / "kprofil").string() + "/";
        std::ofstream(dir / "dossier" / "quilvana.ini", std::ios::binary)
            << "[SOCIETE]\r\nSocieteemail= agence@exemple.fr \r\n";
        g.glogiciel = "J";
        g.gcobjmail = cp("Relevé de compte n°12");
        g.gcmsgmail = cp("Bonjour,\r\nVoici le relevé.\r\nÀ bientôt");
    }
    void TearDown() override {
        zd::setComposantEmail(nullptr);
        zd::setFormulaireEmail(nullptr);
        MessagesTest::TearDown();
    }
    void client(const std::string& fichier, const std::string& valeur) {
        std::ofstream(fichier, std::ios::binary) << "[EMAIL]\r\nClientMessagerie=" << valeur << "\r\n";
    }
    std::filesystem::path dir;
};

TEST_F(Assistance, EnvoiEmailReachesARealServer) {
    zdtest::SmtpServer serveur;
    client((dir / "profil" / "jprofile.ini").string(), serveur.address());
    EXPECT_EQ(zd::EnvoiEmail("  support@zelbor.fr ", ""), 1);
    EXPECT_TRUE(boxes->messages().empty());
    const auto recus = serveur.messages();
    ASSERT_EQ(recus.size(), 1u);
    const auto& m = recus[0];
    EXPECT_EQ(m["mail_from"], "agence@exemple.fr");
    EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"support@zelbor.fr"}));
    EXPECT_EQ(m["to"], "support@zelbor.fr");
    EXPECT_EQ(m["subject"], "Relevé de compte n°12");
    std::string corps = m["body"];
    for (size_t p; (p = corps.find("\r\n")) != std::string::npos;) corps.replace(p, 2, "\n");
    EXPECT_EQ(corps, "Bonjour,\nVoici le relevé.\nÀ bientôt");
    EXPECT_EQ(m["charset"], "utf-8");
}

TEST_F(Assistance, RefusalShowsTheBoxAndCountsNothing) {
    zdtest::SmtpServer serveur(true);
    client((dir / "profil" / "jprofile.ini").string(), "smtp://" + serveur.address());
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(zd::EnvoiEmail("support@zelbor.fr"), 0);
    const auto b = boxes->messages();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, cp("L'envoi du message a échoué."));
    EXPECT_EQ(b[0].title, "Email");
    EXPECT_EQ(b[0].icon, plat::ui::Icon::Stop);
    EXPECT_TRUE(serveur.messages().empty());
}

// A component that wanders off to another folder and answers as told.
class Composant : public zd::ComposantEmail {
  public:
    explicit Composant(int reponse) : reponse_(reponse) {}
    int envoyer(const zd::MessageEmail& m, std::string_view c) override {
        vu = m;
        client = std::string(c);
        std::filesystem::current_path("/");
        return reponse_;
    }
    zd::MessageEmail vu;
    std::string client;

  private:
    int reponse_;
};

TEST_F(Assistance, CurrentFolderComesBackAndQuilvanaReadsItsOwnProfile) {
    zd::globals().glogiciel = "K";
    std::filesystem::create_directories(dir / "kprofil");
    client((dir / "kprofil" / "Kprofile.ini").string(), "relais.local:2525");
    auto c = std::make_shared<Composant>(0);
    zd::setComposantEmail(c);
    EXPECT_EQ(zd::EnvoiEmail("a@b.fr"), 1);
    EXPECT_EQ(std::filesystem::current_path(), dir);
    EXPECT_EQ(c->client, "relais.local:2525");
    EXPECT_EQ(c->vu.expediteur, "agence@exemple.fr");
    EXPECT_EQ(c->vu.objet, zd::globals().gcobjmail);
    ASSERT_EQ(c->vu.destinataires().size(), 1u);
    EXPECT_EQ(c->vu.destinataires()[0], (std::pair<std::string, std::string>{"a@b.fr", "A"}));

    zd::setComposantEmail(std::make_shared<Composant>(3));
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(zd::EnvoiEmail("a@b.fr"), 0);
    EXPECT_EQ(std::filesystem::current_path(), dir);
}

TEST_F(Assistance, UnreadableClientIsARefusal) {
    client((dir / "profil" / "jprofile.ini").string(), "outlook;rm -rf /");
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(zd::EnvoiEmail("a@b.fr"), 0);
    EXPECT_EQ(boxes->messages().size(), 1u);
}

TEST_F(Assistance, SupportRequestTextsAndTheEmailForm) {
    auto& g = zd::globals();
    g.gversion = "600";
    g.glettre = "b";
    g.grevision = " 12 ";
    g.grepprg = (dir / "prg").string() + "/";
    g.grepquilvana = "D:\\QUILVANA\\DATA\\";
    std::filesystem::create_directories(dir / "prg");
    std::ofstream(dir / "prg" / "quilvana.ini", std::ios::binary)
        << "[SOCIETE]\r\nSocieteNumeroClient=C0042\r\n";
    std::ofstream(dir / "prg" / "assistance.ini", std::ios::binary)
        << "[ASSISTANCE]\r\nQULEMAILHOTLINE= hotline@zelbor.fr\r\n";
    struct Hote : zdtest::HoteFactice {
        std::string appname() const override { return "quilvana"; }
        std::string nomsociete() const override { return "Cabinet Morel"; }
    };
    g.goappli = std::make_shared<Hote>();
    EXPECT_EQ(zd::texteVersion(), "Quilvana Version 6.00b 12");

    std::vector<std::string> args;
    zd::setFormulaireEmail([&](const std::vector<std::string>& a) { args = a; });
    zd::InfoLog("", "  Mon export ne part plus.  ", "99999999");
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[0], "hotline@zelbor.fr");
    EXPECT_EQ(args[3], "Question sur Quilvana de Cabinet Morel (C0042)");
    EXPECT_EQ(args[5], cp("Informations relatives à l'application :\r\n") +
                           "    Quilvana Version 6.00b 12     \r\n" +
                           cp("    Répertoire de QUILVANA  ") + g.grepprg + "\r\n" +
                           cp("    Répertoire des données  D:\\QUILVANA\\DATA\\\r\n") +
                           std::string(176, '-') + "\r\n\r\n" + cp("Votre requête :") +
                           "\r\nMon export ne part plus.");
    EXPECT_EQ(args[6], "false");
    EXPECT_EQ(args[1] + args[2] + args[4], "");
    EXPECT_FALSE(xbase::workAreas().used("x"));

    zd::setFormulaireEmail(nullptr);
    EXPECT_THROW(zd::InfoLog("", "x"), xbase::Error);
    EXPECT_FALSE(xbase::workAreas().used("x"));
}

}  // namespace
