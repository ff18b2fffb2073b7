#include "common/data/messages.h"

#include "fixtures.h"
#include "platform/xbase/workarea.h"

namespace {

using plat::ui::Buttons;
using plat::ui::Icon;
using Kind = plat::ui::ScriptedBoxes::Kind;
using zdtest::MessagesTest;

class BoiteEnregistree : public zd::BoiteProduit {
  public:
    explicit BoiteEnregistree(double reponse) : reponse_(reponse) {}
    xbase::Value afficher(char type, const std::string& texte, bool modal) override {
        vus.push_back({type, texte, modal});
        return xbase::Value::number(reponse_);
    }
    struct Vu {
        char type;
        std::string texte;
        bool modal;
    };
    std::vector<Vu> vus;

  private:
    double reponse_;
};

struct Box {
    std::string title;
    std::string text;
    Icon icon;
    Buttons buttons;
    bool systemModal;
};

TEST_F(MessagesTest, EachKindShowsLogsAndAnswersAsItsPrefixSays) {
    struct Cas {
        std::string code;
        int reponse;               // queued answer; 0: none queued
        std::optional<Box> boite;  // the box expected, if any
        bool journalise;
        xbase::Value gretour;
    };
    const std::string sys = "Erreur syst\xe8me";
    const Cas cas[] = {
        {"ID010", 1,
         Box{"Erreur/Information", " Bien X absent", Icon::Information, Buttons::Ok, false}, true,
         xbase::Value::number(1)},
        {"ID01", 1,
         Box{"Erreur/Information", "Bien X absent", Icon::Information, Buttons::Ok, false}, true,
         xbase::Value::number(1)},
        {"IE01", 0, std::nullopt, false, xbase::Value::text("Bien X absent")},
        {"IT01", 0, std::nullopt, false, xbase::Value::text("IT01 : Bien X absent")},
        {"SR01", 4, Box{sys, "SR01 : Bien X absent", Icon::Stop, Buttons::RetryCancel, false}, true,
         xbase::Value::number(4)},
        {"SR02", 2, Box{sys, "SR02 : Bien X absent", Icon::Stop, Buttons::RetryCancel, false}, true,
         xbase::Value::number(2)},
        {"SF01", 1, Box{sys, "SF01 : Bien X absent", Icon::Stop, Buttons::Ok, true}, true,
         xbase::Value::number(1)},
        {"SX01", 0, std::nullopt, true, xbase::Value::text("avant")},
        {"ZZ01", 1,
         Box{"Erreur/Information", "ZZ01 : Bien X absent", Icon::Information, Buttons::Ok, false},
         true, xbase::Value::number(1)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.code);
        textes->textes[c.code] = "Bien @ absent";
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::ScopedBoxes scope(boxes);
        if (c.reponse) boxes->answer(c.reponse);
        zd::globals().gretour = xbase::Value::text("avant");
        const size_t avant = journal().size();

        const auto r = zd::bdmessage(c.code, "PROG", "X");

        EXPECT_TRUE(xbase::exactlyEqual(r, c.gretour));
        EXPECT_TRUE(xbase::exactlyEqual(zd::globals().gretour, c.gretour));
        const auto shown = boxes->messages();
        if (c.boite) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, c.boite->title);
            EXPECT_EQ(shown[0].text, c.boite->text);
            EXPECT_EQ(shown[0].icon, c.boite->icon);
            EXPECT_EQ(shown[0].buttons, c.boite->buttons);
            EXPECT_EQ(shown[0].systemModal, c.boite->systemModal);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(journal().size() > avant, c.journalise);
        // Keys typed ahead never answer the box.
        ASSERT_FALSE(boxes->shown().empty());
        EXPECT_EQ(boxes->shown()[0].kind, Kind::ClearTypeahead);
    }
}

TEST_F(MessagesTest, ProductBoxKindsAndTheHelpFallback) {
    textes->textes["A001"] = "Aide sur @";
    textes->textes["Q001"] = "Supprimer @ ?";
    auto boite = std::make_shared<BoiteEnregistree>(6);
    zd::setBoiteProduit(boite);

    EXPECT_EQ(zd::bdmessage("A001", "PROG", "le bien").num(), 6);
    EXPECT_EQ(zd::bdmessage("Q001", "PROG", "le bien").num(), 6);
    ASSERT_EQ(boite->vus.size(), 2u);
    EXPECT_EQ(boite->vus[0].type, 'A');
    EXPECT_EQ(boite->vus[0].texte, "A001 : Aide sur le bien");
    EXPECT_FALSE(boite->vus[0].modal);
    // "Q": the code and " : " left out, shown modally, not logged.
    EXPECT_EQ(boite->vus[1].type, 'Q');
    EXPECT_EQ(boite->vus[1].texte, "Supprimer le bien ?");
    EXPECT_TRUE(boite->vus[1].modal);
    const std::string j = journal();
    EXPECT_NE(j.find("A001 : A001 : Aide sur le bien\r"), std::string::npos);
    EXPECT_EQ(j.find("Q001"), std::string::npos);

    // Help asked for (0): "not available" follows and the answer becomes 99.
    zd::setBoiteProduit(std::make_shared<BoiteEnregistree>(0));
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(zd::bdmessage("A001", "PROG", "x").num(), 99);
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text, "Aide non disponible actuellement");
    EXPECT_EQ(boxes->messages()[0].title, "Erreur/Information");
    EXPECT_EQ(boxes->messages()[0].icon, Icon::Information);
}

TEST_F(MessagesTest, LogEntriesByteForByte) {
    textes->textes["ID010"] = "Date @ absente";
    boxes->answer(1).answer(1);
    zd::bdmessage("ID010", "donnerdatefrequence", "de fin");
    zd::bdmessage("ZZ", "prog2");
    const std::string premier = entete() +
                                "ID010 : ID010 : Date de fin absente\r"
                                "Programme : donnerdatefrequence\r"
                                "Nom de l'utilisateur: MARIE\r"
                                "Version et r\xe9vision : 5.2b\r"
                                "\r";
    const std::string second = entete() +
                               "ZZ : ZZ : Code message ZZ dans fichier MESSAGE non trouv\xe9\r"
                               "Programme : prog2\r"
                               "Nom de l'utilisateur: MARIE\r"
                               "Version et r\xe9vision : 5.2b\r"
                               "\r";
    EXPECT_EQ(journal(), premier + second);
    EXPECT_EQ(journal().find('\n'), std::string::npos);
}

TEST_F(MessagesTest, RunTimeErrorIsLoggedAndShownWhole) {
    zd::globals().gretour = xbase::Value::text("avant");
    boxes->answer(1);
    const auto r = zd::bdmessage(zd::ErreurExecution{1705, "Acc\xe8s refus\xe9", "USE bien EXCL"},
                                 "ouvrir", 42);
    const std::string texte =
        "Num\xe9ro d'erreur: 1705\r"
        "Message d'erreur: Acc\xe8s refus\xe9\r"
        "Ligne de code avec erreur: USE bien EXCL\r"
        "Num\xe9ro de ligne d'erreur: 42\r"
        "Version et r\xe9vision : 5.2b\r"
        "Nom de l'utilisateur: MARIE\r"
        "Programme avec erreur: ouvrir\r";
    EXPECT_EQ(journal(), entete() + texte + "\r");
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text, texte);
    EXPECT_EQ(boxes->messages()[0].title, "Erreur syst\xe8me");
    EXPECT_EQ(boxes->messages()[0].icon, Icon::Stop);
    EXPECT_TRUE(boxes->messages()[0].systemModal);
    EXPECT_EQ(r.str(), "avant");
}

TEST_F(MessagesTest, WithoutApplicationObjectNothingIsLogged) {
    zd::globals().goappli.reset();
    textes->textes["SR01"] = "Disque plein";
    boxes->answer(plat::ui::Retry);
    EXPECT_EQ(zd::bdmessage("SR01", "p").num(), plat::ui::Retry);
    EXPECT_EQ(boxes->messages().size(), 1u);
    boxes->answer(1);
    zd::bdmessage(zd::ErreurExecution{12, "Variable introuvable", "x = y"}, "p", 3);
    EXPECT_EQ(boxes->messages().size(), 2u);
    EXPECT_EQ(journal(), "");
}

TEST(Remplirmessage, LineBreakAndPlaceholders) {
    struct Cas {
        std::string texte;
        std::vector<std::string> params;
        std::string attendu;
    };
    const Cas cas[] = {
        {"Bien @ vendu&le mois", {"X"}, "Bien X vendu\rle mois"},
        {"a&b&c", {}, "a\rb&c"},                 // only the first "&"
        {"@ et @", {"m@il", "z"}, "m@il et z"},  // put-in texts not searched again
        {"@-@-@", {"1", "2"}, "1-2-@"},          // no parameter left: kept
        {"& puis @", {"&"}, "\r puis &"},        // a parameter's "&" stays
        {"", {"x"}, ""},
    };
    for (const auto& c : cas) {
        std::vector<std::string_view> v(c.params.begin(), c.params.end());
        std::string r;
        switch (v.size()) {
            case 0:
                r = zd::remplirmessage(c.texte, {});
                break;
            case 1:
                r = zd::remplirmessage(c.texte, {v[0]});
                break;
            default:
                r = zd::remplirmessage(c.texte, {v[0], v[1]});
                break;
        }
        EXPECT_EQ(r, c.attendu) << c.texte;
    }
}

TEST_F(MessagesTest, ItKindHandsBackTheFilledTextSilently) {
    textes->textes["IT05"] = "Bien @ vendu&le mois";
    const auto r = zd::bdmessage("IT05", "p", "X@Y");
    EXPECT_EQ(r.str(), "IT05 : Bien X@Y vendu\rle mois");
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(journal(), "");
}

TEST_F(MessagesTest, ParametersComeInTheirOrderAroundTheLineNumber) {
    textes->textes["IT09"] = "@/@/@/@/@";
    EXPECT_EQ(zd::bdmessage("IT09", "p", "un", 77, "deux", "trois", "quatre", "cinq").str(),
              "IT09 : un/deux/trois/quatre/cinq");
}

TEST_F(MessagesTest, DefinirmessageNeitherShowsNorLogs) {
    textes->textes["A005"] = "Table @ prise par @&Voir @";
    EXPECT_EQ(zd::definirmessage("A005", "hklot", "PAUL", "plus tard"),
              "Table hklot prise par PAUL\rVoir plus tard");
    EXPECT_EQ(zd::definirmessage("NOPE"), "Une erreur est survenue");
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(journal(), "");
}

TEST_F(MessagesTest, ShortMessageProcedures) {
    // Interruption: OK sets garret, Cancel leaves it.
    boxes->answer(plat::ui::Cancel).answer(plat::ui::Ok);
    zd::Interruption();
    EXPECT_FALSE(zd::globals().garret);
    zd::Interruption();
    EXPECT_TRUE(zd::globals().garret);
    auto m = boxes->messages();
    EXPECT_EQ(m[0].text,
              "Vous demandez l'interruption du traitement en cours. Veuillez confirmer !");
    EXPECT_EQ(m[0].title, "ATTENTION");
    EXPECT_EQ(m[0].icon, Icon::Exclamation);
    EXPECT_EQ(m[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(m[0].defaultButton, plat::ui::DefaultButton::Second);

    zd::globals().garret = false;
    zd::Arret();
    EXPECT_TRUE(zd::globals().garret);

    boxes->answer(1).answer(1).answer(1);
    zd::gere_erreur(-3);
    zd::erreur_entete();
    zd::Test_Ouvre_Table(1705, "Acc\xe8s refus\xe9", "ouvrir", 12);
    EXPECT_TRUE(zd::globals().stop_erreur);
    EXPECT_TRUE(zd::globals().gerrouvretable);
    m = boxes->messages();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[2].text, "Le lecteur de disquette ne r\xe9pond pas ! (Erreur -3)");
    EXPECT_EQ(m[2].title, "ATTENTION !!!");
    EXPECT_EQ(m[2].icon, Icon::Stop);
    EXPECT_EQ(m[3].text,
              "Un des \xe9tats doit \xeatre en cours d'utilisation...\r...ne faites ni aper\xe7u "
              "ni impression !");
    EXPECT_EQ(m[3].title, "ATTENTION !!!");
    EXPECT_EQ(m[3].icon, Icon::Stop);
    EXPECT_EQ(m[4].text,
              "Erreur : Ouverture Table ->       1705\rAcc\xe8s refus\xe9\rouvrir -> Ligne No :    "
              "     12");
    EXPECT_EQ(m[4].title, "MIGRATION");
    EXPECT_EQ(m[4].icon, Icon::None);
    EXPECT_EQ(m[4].buttons, Buttons::Ok);
}

}  // namespace

namespace {

// A message table that leaves another work area selected, as opening the
// MESSAGE table does.
class SourceQuiChangeDeZone : public zd::SourceMessages {
  public:
    std::optional<std::string> msglib(std::string_view) override {
        xbase::workAreas().select(9);
        return "texte";
    }
};

TEST_F(MessagesTest, TheCallersWorkAreaIsSelectedAgain) {
    zd::setSourceMessages(std::make_shared<SourceQuiChangeDeZone>());
    xbase::workAreas().select(5);
    EXPECT_EQ(zd::bdmessage("IT01", "p").str(), "IT01 : texte");
    EXPECT_EQ(xbase::workAreas().selected(), 5);
    xbase::workAreas().select(1);
}

}  // namespace
