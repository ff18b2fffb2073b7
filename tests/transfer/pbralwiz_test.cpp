// Mapping wizard: preparation from ptr, pgrbral, prbbral and the Ovrin
// package; steps and button states; the candidate and its pending mark on
// a rubric page; what "Terminer" writes and what "Annuler" leaves alone.
#include <gtest/gtest.h>

#include "param_fixture.h"
#include "platform/xbase/workarea.h"
#include "transfer/pbralwiz.h"

namespace {

using namespace paramtest;

class PbralwizTest : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        ptr({{"V", "Ventes", "002"}, {"L", "Locations", "002"}, {"S", "Saisonnier", "001"}});
        prp({{"002", windows(dir / "ovrin") + "\\"}});
        table(dir / "ovrin", "evb", {C("VBCODGENRE", 1), C("VBLIBELLE", 30)},
              {{T("2"), T("Maison O")}, {T("1"), T("Appart O")}, {T("3"), T("Terrain O")}});
        table(dir / "ovrin", "evb2",
              {C("VBCODGENRE", 1), C("VBORDRE", 2), C("VBLIBL", 30), C("VBTYP", 1)},
              {{T("1"), T("13"), T("Ville"), T("")},
               {T("1"), T("01"), T("Situation"), T("I")},
               {T("1"), T("12"), T("Surface"), T("")},
               {T("1"), T("20"), T("Annexes"), T("I")},
               {T("1"), T("21"), T("Cave"), T("")},
               {T("2"), T("12"), T("Surface maison"), T("")}});
        pgrbral({{"A", "V", "Appartement", "1", "Vente"},
                 {"A", "L", "Appartement", "1", "Location"},
                 {"M", "V", "Maison", "", "Vente"},
                 {"T", "V", "Terrain", "3", "Vente"}});
        std::vector<Rub> r;
        for (const char* tr : {"V", "L", "S"}) {
            r.push_back({"A", tr, "010", "SURFACE", "N", "int(val(ebien.b12))"});
            r.push_back({"A", tr, "011", "PRIXM2", "F", ""});
            r.push_back({"A", tr, "012", "VILLE", "C", "ebien.b13"});
            r.push_back({"A", tr, "013", "*CALC", "C", "x"});
            r.push_back({"A", tr, "014", "FIXE", "C", "ebien.fixe", false});
            r.push_back({"A", tr, "024", "TEXTE", "C", "ebien.caracteris"});
            r.push_back({"M", tr, "010", "SURFACE", "N", ""});
        }
        prbbral(r);
    }
    std::vector<std::string> rubriques() {
        return lignes("prbbral", {"bral_g", "bral_tr", "ordre", "ovrin_chp"});
    }
    // Genre row of curGBral by its label.
    size_t genre(zd::PbralwizLogique& w, const std::string& lib) {
        for (size_t i = 0; i < w.curGBral().size(); ++i)
            if (w.curGBral()[i].libG == lib) return i;
        ADD_FAILURE() << lib;
        return 0;
    }
    std::vector<std::string> catalogue(zd::PbralwizLogique& w) {
        std::vector<std::string> out;
        for (size_t k = 0; k < w.catalogue().size(); ++k)
            out.push_back(w.evb2()[w.catalogue()[k]].libl + (w.gras(int(k)) ? "*" : ""));
        return out;
    }
    std::vector<std::string> colonne2(zd::PbralwizLogique& w) {
        std::vector<std::string> out;
        for (size_t k = 0; k < w.rubriquesPage().size(); ++k)
            out.push_back(w.tmpprb()[w.rubriquesPage()[k]].bralChp + "=" +
                          w.valeurAffichee(int(k)));
        return out;
    }
    // Button states as "APST": enabled letters, "-" for disabled.
    static std::string boutons(const zd::PbralwizLogique& w) {
        std::string s;
        s += w.annulerActif() ? 'A' : '-';
        s += w.precedentActif() ? 'P' : '-';
        s += w.suivantActif() ? 'S' : '-';
        s += w.terminerActif() ? 'T' : '-';
        return s;
    }
};

TEST_F(PbralwizTest, NothingHappensWithoutATransactionFedByOvrin) {
    xbase::workAreas().close("ptr");
    ptr({{"V", "Ventes", "001"}});
    bool ouvert = false;
    zd::pbralwizAvec([&](zd::PbralwizLogique&) { ouvert = true; });
    EXPECT_FALSE(ouvert);
}

TEST_F(PbralwizTest, PreparationTakesTheFirstOvrinTransactionsModifiableRubrics) {
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    EXPECT_EQ(w.gnannonce, 1);
    EXPECT_EQ(w.gnannoncesav(), 1);
    EXPECT_EQ(w.gaGOvrin(), (std::vector<std::string>{"", "Appart O", "Maison O", "Terrain O"}));
    std::vector<std::string> g;
    for (const auto& x : w.curGBral()) g.push_back(x.libG + "=" + x.corr);
    EXPECT_EQ(g,
              (std::vector<std::string>{"Appartement=Appart O", "Maison=", "Terrain=Terrain O"}));
    // L comes first in code order; rubrics in name order, "*" and fixed
    // ones left out; the expression's field 12 or 13 gives the label.
    std::vector<std::string> r;
    for (const auto& x : w.tmpprb()) r.push_back(x.bralTr + x.bralG + x.ordre + "=" + x.valevb2);
    EXPECT_EQ(r, (std::vector<std::string>{"LA011=", "LA010=Surface",
                                           "LM010=", "LA024=", "LA012=Ville"}));
    EXPECT_EQ(w.caption(), cp("Assistant de paramétrage Zelbor Diffusion"));
    EXPECT_EQ(w.titre(), cp("1. Paramétrage des genres"));
    EXPECT_EQ(boutons(w), "A-S-");
}

TEST_F(PbralwizTest, NoGenreAttachedGoesStraightToTheTextPageAndBack) {
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    for (size_t i = 0; i < w.curGBral().size(); ++i) w.choisirGenre(i, "");
    w.suivant();
    EXPECT_EQ(w.gnPage(), 3);
    EXPECT_EQ(w.titre(), cp("2. Paramétrage du texte de l'annonce"));
    EXPECT_EQ(boutons(w), "AP-T");
    w.precedent();
    EXPECT_EQ(w.gnPage(), 1);
    EXPECT_EQ(w.gnPageVirt(), 1);
}

TEST_F(PbralwizTest, TwoAttachedGenresGiveFourSteps) {
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    w.choisirGenre(genre(w, "Maison"), "Maison O");
    w.choisirGenre(genre(w, "Terrain"), "");
    struct Pas {
        int page, step;
        const char* titre;
        const char* boutons;
    };
    std::vector<Pas> attendu = {{2, 2, "2. Paramétrage Appartement", "APS-"},
                                {2, 3, "3. Paramétrage Maison", "APS-"},
                                {3, 4, "4. Paramétrage du texte de l'annonce", "AP-T"}};
    for (const Pas& p : attendu) {
        w.suivant();
        EXPECT_EQ(w.gnPage(), p.page);
        EXPECT_EQ(w.gnPageVirt(), p.step);
        EXPECT_EQ(w.gnPageMax(), 4);
        EXPECT_EQ(w.titre(), cp(p.titre));
        EXPECT_EQ(boutons(w), p.boutons);
    }
    // Back to the last rubric page, then the first, then the genres.
    w.precedent();
    EXPECT_EQ(w.titre(), cp("3. Paramétrage Maison"));
    EXPECT_EQ(catalogue(w), (std::vector<std::string>{"Surface maison"}));
    w.precedent();
    EXPECT_EQ(w.titre(), cp("2. Paramétrage Appartement"));
    w.precedent();
    EXPECT_EQ(w.gnPage(), 1);
    // The text page reached many times keeps its step title.
    for (int i = 0; i < 3; ++i) {
        while (w.gnPage() != 3) w.suivant();
        EXPECT_EQ(w.titre(), cp("4. Paramétrage du texte de l'annonce"));
        w.precedent();
    }
}

TEST_F(PbralwizTest, CandidateIsPendingOnARubricRowUntilTheCatalogueIsEntered) {
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    w.suivant();
    ASSERT_EQ(w.titre(), cp("2. Paramétrage Appartement"));
    EXPECT_EQ(catalogue(w),
              (std::vector<std::string>{"Situation", "Surface*", "Ville*", "Annexes", "Cave"}));
    EXPECT_EQ(w.candidat(), "---");
    // Title rows are passed over in the direction of travel; a click goes
    // back to the row it came from.
    EXPECT_EQ(w.allerCatalogue(2), 2);
    EXPECT_EQ(w.allerCatalogue(3, +1), 4);
    EXPECT_EQ(w.candidat(), "Cave");
    EXPECT_EQ(w.allerCatalogue(3, -1), 2);
    EXPECT_EQ(w.allerCatalogue(0, -1), 2);
    EXPECT_EQ(w.allerCatalogue(3), 2);
    EXPECT_EQ(w.candidat(), "Ville");
    w.allerCatalogue(4);

    // Rubric rows: PRIXM2, SURFACE, TEXTE, VILLE.
    w.allerRubrique(0);
    EXPECT_TRUE(w.enAttente());
    EXPECT_EQ(colonne2(w), (std::vector<std::string>{"PRIXM2=Cave", "SURFACE=Surface",
                                                     "TEXTE=", "VILLE=Ville"}));
    w.allerRubrique(2);
    EXPECT_EQ(colonne2(w), (std::vector<std::string>{"PRIXM2=", "SURFACE=Surface", "TEXTE=Cave",
                                                     "VILLE=Ville"}));
    EXPECT_EQ(w.tmpprb()[w.rubriquesPage()[2]].valevb2, "");
    w.entrerCatalogue();
    EXPECT_FALSE(w.enAttente());
    EXPECT_EQ(w.tmpprb()[w.rubriquesPage()[2]].valevb2, "Cave");
    EXPECT_EQ(catalogue(w),
              (std::vector<std::string>{"Situation", "Surface*", "Ville*", "Annexes", "Cave*"}));

    // Clearing the labels in use: none stays bold.
    for (int k : {1, 2, 3}) {
        w.allerRubrique(k);
        w.blanc();
    }
    EXPECT_TRUE(w.garub().empty());
    EXPECT_EQ(catalogue(w),
              (std::vector<std::string>{"Situation", "Surface", "Ville", "Annexes", "Cave"}));
}

TEST_F(PbralwizTest, FinishWritesTheChangedRubricsInEveryOvrinTransactionOnly) {
    const auto genres = octets("pgrbral");
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    w.suivant();
    // PRIXM2 (F) gets field 12, SURFACE (N) field 21, VILLE (C) cleared;
    // TEXTE is never touched.
    w.allerCatalogue(1);
    w.allerRubrique(0);
    w.allerCatalogue(4);
    w.allerRubrique(1);
    w.entrerCatalogue();
    w.allerRubrique(3);
    w.blanc();
    while (w.gnPage() != 3) w.suivant();
    w.gnannonce = 3;
    boxes->answer(plat::ui::No);
    EXPECT_FALSE(w.terminer());
    boxes->answer(plat::ui::Yes);
    ASSERT_TRUE(w.terminer());
    const auto q = boxes->messages().back();
    EXPECT_EQ(q.title, "Assistant");
    EXPECT_EQ(q.buttons, plat::ui::Buttons::YesNo);
    EXPECT_EQ(q.defaultButton, plat::ui::DefaultButton::First);
    EXPECT_EQ(q.icon, plat::ui::Icon::Question);

    std::vector<std::string> attendu;
    for (const char* tr : {"V", "L"}) {
        const std::string t = tr;
        attendu.insert(attendu.end(),
                       {"A/" + t + "/010/int(val(ebien.b21))", "A/" + t + "/011/val(ebien.b12)",
                        "A/" + t + "/012/", "A/" + t + "/013/x", "A/" + t + "/014/ebien.fixe",
                        "A/" + t + "/024/ebien.pub_courte", "M/" + t + "/010/"});
    }
    attendu.insert(attendu.end(),
                   {"A/S/010/int(val(ebien.b12))", "A/S/011/", "A/S/012/ebien.b13", "A/S/013/x",
                    "A/S/014/ebien.fixe", "A/S/024/ebien.caracteris", "M/S/010/"});
    EXPECT_EQ(rubriques(), attendu);
    // No genre choice changed: pgrbral keeps every byte.
    EXPECT_EQ(octets("pgrbral"), genres);
}

TEST_F(PbralwizTest, GenreChoicesWriteEveryRowOfTheLabel) {
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    w.choisirGenre(genre(w, "Maison"), "Maison O");
    w.choisirGenre(genre(w, "Appartement"), "");
    while (w.gnPage() != 3) w.suivant();
    boxes->answer(plat::ui::Yes);
    ASSERT_TRUE(w.terminer());
    EXPECT_EQ(lignes("pgrbral", {"bral_g", "bral_tr", "ovrin_g"}),
              (std::vector<std::string>{"A/V/", "A/L/", "M/V/2", "T/V/3"}));
    // The advert choice kept: rubric 024 unchanged.
    EXPECT_EQ(rubriques()[5], "A/V/024/ebien.caracteris");
}

// "Terminer" writes the genre of every label, chosen anew or not: two rows
// of "Appartement" that disagree (curGBral "Appartement/" then
// "Appartement/1", the latter choosing "Appart O") both get genre 1.
TEST_F(PbralwizTest, FinishWritesTheGenreOfEveryLabelChangedOrNot) {
    pgrbral({{"A", "V", "Appartement", "", "Vente"},
             {"A", "L", "Appartement", "1", "Location"},
             {"T", "V", "Terrain", "3", "Vente"}});
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    while (w.gnPage() != 3) w.suivant();
    boxes->answer(plat::ui::Yes);
    ASSERT_TRUE(w.terminer());
    EXPECT_EQ(lignes("pgrbral", {"bral_g", "bral_tr", "ovrin_g"}),
              (std::vector<std::string>{"A/V/1", "A/L/1", "T/V/3"}));
}

TEST_F(PbralwizTest, CancelAsksAndLeavesEveryTableAsItWas) {
    const auto prb = octets("prbbral"), grb = octets("pgrbral");
    zd::PbralwizLogique w;
    ASSERT_TRUE(w.preparer());
    w.choisirGenre(genre(w, "Maison"), "Maison O");
    w.suivant();
    w.allerCatalogue(4);
    w.allerRubrique(0);
    boxes->answer(plat::ui::No);
    EXPECT_FALSE(w.annuler());
    boxes->answer(plat::ui::Yes);
    EXPECT_TRUE(w.annuler());
    const auto q = boxes->messages().back();
    EXPECT_EQ(q.text, cp("Souhaitez-vous mettre fin à l'assistant ?\nTout ce que vous avez saisi "
                         "dans l'assistant ne sera pas sauvegardé."));
    EXPECT_EQ(q.defaultButton, plat::ui::DefaultButton::Second);
    EXPECT_EQ(octets("prbbral"), prb);
    EXPECT_EQ(octets("pgrbral"), grb);
    EXPECT_TRUE(temporaires().empty());
}

}  // namespace
