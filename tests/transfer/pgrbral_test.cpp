// Genre mapping: rental genres unknown to pgrbral detected at opening and
// offered one by one; each association appended at once, skips and the
// closing messages.
#include <gtest/gtest.h>

#include "param_fixture.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "transfer/pgrbral.h"

namespace {

using namespace paramtest;

class PgrbralTest : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        // Dorsemi data three levels below the program folder; the rental
        // product beside it.
        prp({{"005", windows(dir / "dorsemi" / "a" / "b" / "DATA") + "\\"}});
        pgrbral({{"A", "V", "Appartement", "1", "Vente"}, {"M", "L", "Maison", "2", "Location"}});
    }
    void lgenre(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows) v.push_back({T(r.first), T(r.second)});
        table(dir / "dorsemi" / "Location" / "DATA", "lgenre",
              {C("VBCODGENRE", 2), C("VBLIBELLE", 30)}, v);
    }
    std::vector<std::string> genres() {
        return lignes("pgrbral", {"bral_g", "bral_tr", "lib_g", "ovrin_g", "ovrin_tr"});
    }
};

TEST_F(PgrbralTest, RentalFolderIsThreeLevelsAboveTheDorsemiData) {
    EXPECT_EQ(zd::dossierLocation(), windows(dir / "dorsemi" / "Location" / "DATA") + "\\");
}

TEST_F(PgrbralTest, CodeKnownForSalesCountsAsKnownForRentals) {
    lgenre({{"1", "Appart loc"}, {"2", "Maison loc"}});
    zd::PgrbralLogique l;
    EXPECT_FALSE(l.ouvrir());
    EXPECT_TRUE(zd::gatypeloca().front().code.empty());
    EXPECT_TRUE(boxes->shown().empty());
    // The grid then shows pgrbral in the order of the detection's tag.
    EXPECT_EQ(xbase::orderName("pgrbral"), "OV_G");
}

TEST_F(PgrbralTest, TwoMissingGenresValidatedAreAppendedThenTheDialogCloses) {
    lgenre({{"1", "Appart"}, {" 7", " Loft  "}, {"8", "Chalet"}});
    zd::PgrbralLogique l;
    ASSERT_TRUE(l.ouvrir());
    ASSERT_EQ(zd::gatypeloca().size(), 2u);
    ok(2);
    zd::FrmNouvGenreLogique d(3);
    EXPECT_EQ(d.gcNbGrSupp(), 2);
    EXPECT_EQ(d.curgenrebral(), (std::vector<std::string>{"M"}));
    EXPECT_EQ(d.affichage(), "Genre : 7 - Loft");
    d.valider("M");
    EXPECT_FALSE(d.ferme());
    EXPECT_TRUE(d.viderCombo());
    EXPECT_EQ(d.affichage(), "Genre : 8 - Chalet");
    d.valider("T");
    EXPECT_TRUE(d.ferme());
    EXPECT_EQ(genres(),
              (std::vector<std::string>{"A/V/Appartement/1/Vente", "M/L/Maison/2/Location",
                                        "M/L/Loft/7/Location", "T/L/Chalet/8/Location"}));
    auto m = boxes->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].icon, plat::ui::Icon::Exclamation);
    EXPECT_EQ(m[0].text, cp("Au moins un genre inexistant a été détecté, veuillez indiquer pour "
                            "chacun, le genre présent avec lequel vous souhaitez l'associer"));
    EXPECT_EQ(m[1].icon, plat::ui::Icon::Information);
    EXPECT_EQ(m[1].text, cp("Plus d'association restante, fermeture de ce menu. Pour toute erreur "
                            "d'association, merci de contacter votre service support."));

    // Opening again: nothing missing any more.
    boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    scoped = std::make_unique<plat::ui::ScopedBoxes>(boxes);
    EXPECT_FALSE(zd::PgrbralLogique().ouvrir());
}

TEST_F(PgrbralTest, ValidationRefusesAnythingButTheSevenLettersAndSkipsAppendNothing) {
    lgenre({{"7", "Loft"}, {"8", "Chalet"}});
    ASSERT_TRUE(zd::PgrbralLogique().ouvrir());
    const auto avant = octets("pgrbral");
    ok(5);
    zd::FrmNouvGenreLogique d(3);
    for (const char* v : {"", "X", "m"}) {
        d.valider(v);
        EXPECT_EQ(d.affichage(), "Genre : 7 - Loft") << v;
        EXPECT_EQ(boxes->messages().back().text,
                  cp("Vous devez sélectionner un genre pour réaliser une association, annluer "
                     "pour passer au suivant, ou fermer pour quitter"));
    }
    d.annuler();
    EXPECT_EQ(d.affichage(), "Genre : 8 - Chalet");
    d.annuler();
    EXPECT_TRUE(d.ferme());
    EXPECT_EQ(boxes->messages().back().icon, plat::ui::Icon::Stop);
    EXPECT_EQ(boxes->messages().back().text,
              cp("Aucun genre supplémentaire, fermeture de ce menu. Si il vous reste des genres à "
                 "associer, vous pourrez revenir sur cette zone de paramétrage."));
    EXPECT_EQ(octets("pgrbral"), avant);
}

TEST_F(PgrbralTest, LastGenreAttachedToParkingGetsTheMessageWithoutBlank) {
    lgenre({{"9", "Box"}});
    ASSERT_TRUE(zd::PgrbralLogique().ouvrir());
    ok(2);
    zd::FrmNouvGenreLogique d(2);
    d.valider("S");
    EXPECT_EQ(boxes->messages().back().text,
              cp("Plus d'association restante,fermeture de ce menu. Pour toute erreur "
                 "d'association, merci de contacter votre service support."));
}

TEST_F(PgrbralTest, MissingRentalProductLeavesTheGridReachable) {
    // No lgenre under the rental folder, then no source 005 at all.
    zd::PgrbralLogique l;
    EXPECT_FALSE(l.ouvrir());
    xbase::workAreas().close("prp");
    prp({});
    EXPECT_FALSE(l.ouvrir());
    EXPECT_TRUE(boxes->shown().empty());
    const std::string log = read(dir / "pscomm.log");
    EXPECT_NE(log.find(cp("table des genres de location introuvable")), std::string::npos);
    EXPECT_NE(log.find(cp("pas de dossier de données pour la source 005")), std::string::npos);
}

TEST_F(PgrbralTest, CodeColumnsKeepOneUpperCaseCharacter) {
    EXPECT_EQ(zd::PgrbralLogique::code("m"), "M");
    EXPECT_EQ(zd::PgrbralLogique::code(" ab"), "A");
    EXPECT_EQ(zd::PgrbralLogique::code(cp("é")), cp("É"));
    EXPECT_EQ(zd::PgrbralLogique::code(""), "");
    EXPECT_EQ(zd::PgrbralLogique().caption(), cp("Paramètrage genres Zelbor Diffusion"));
}

}  // namespace
