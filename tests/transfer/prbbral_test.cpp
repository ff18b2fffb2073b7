// Rubric editors: stored expressions checked before they are written, the
// temporary stems, and the complementary rubric editor's copy: what it
// loads, what "Ok" replaces, names refused, and "Annuler" leaving the table
// as it was with no temporary file behind.
#include <gtest/gtest.h>

#include "export/contexte.h"
#include "param_fixture.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "transfer/prbbral.h"

namespace {

using namespace paramtest;

TEST(ExpressionRubrique, CompiledBeforeItIsStored) {
    struct Cas {
        const char* texte;
        bool bonne;
    };
    for (const Cas& c : std::vector<Cas>{{"", true},
                                         {"   ", true},
                                         {"ebien.b12", true},
                                         {"int(val(ebien.b12))", true},
                                         {"\"\xB5\"", true},
                                         {"alltrim(ebien.nom", false},
                                         {"ebien.b12 +", false},
                                         {"inconnue(ebien.b12)", false}})
        EXPECT_EQ(!zd::erreurExpression(c.texte).has_value(), c.bonne) << c.texte;
}

// The text of a rubric whose converter reads a list, or a field behind a
// co-tenant number, is checked item by item as the converter reads it.
TEST(ExpressionRubrique, CheckedAsTheRubricsConverterReadsIt) {
    struct Cas {
        const char* controle;
        const char* texte;
        bool bonne;
    };
    for (const Cas& c :
         std::vector<Cas>{{"pcbrcpvi with 1", "ebien.adr1,ebien.adr2", true},
                          {"PCBRCPVI WITH 2", "jolot.adresse2,jolot.adresse3", true},
                          {"pcbrcpvi with 1", "ebien.adr1", false},  // its second line missing
                          {"pcbrcpvi with 1", "ebien.adr1,alltrim(ebien.adr2", false},
                          {"pcbr7adr with 1", "ebien.num,ebien.bis,ebien.voie,ebien.rue", true},
                          {"pcbr7adr with 1", "ebien.num,ebien.bis,ebien.voie", false},
                          {"pcbr7tit", "ebien.type,ebien.cat,ebien.pieces", true},
                          {"pcbr7txt", "ebien.txt,3", true},
                          {"pcbr7txt", "ebien.txt", false},
                          {"pcbr7txt", "ebien.(,3", false},
                          {"pcbrcol", "01jocoloc.nom", true},
                          {"pcbrcol", "01jocoloc.nom +", false},
                          {"", "ebien.adr1,ebien.adr2", false},  // no converter: one expression
                          {"pcbr7ion", "ebien.ascenseur", true},
                          {"inconnu", "ebien.b12", true}})
        EXPECT_EQ(!zd::erreurExpression(c.texte, c.controle).has_value(), c.bonne)
            << c.controle << " " << c.texte;
}

class PrbbralTest : public Installation {
  protected:
    void SetUp() override {
        Installation::SetUp();
        ptr({{"L", "Locations", "002"}, {"V", "Ventes", "001"}, {"S", "Saisonnier", "003"}});
        pgrbral({{"A", "V", "Appartement", "1", "Vente"},
                 {"M", "L", "Maison", "2", "Location"},
                 {"A", "L", "Appart loc", "1", "Location"},
                 {"T", "S", "Terrain", "3", "Saison"},
                 {"T", "X", "Terrain X", "4", "Autre"}});
        prbbralcomp({{"A", "V", "", "Surface", "ebien.surf", true, true, false},
                     {"M", "L", "", "Surface", "ebien.surf2", false, true, false},
                     {"A", "L", "", "Cave", "ebien.cave", true, true, true},
                     {"T", "S", "", "Vue", "ebien.vue", true, true, false}});
    }
    std::vector<std::string> comp() {
        return lignes("prbbralcomp",
                      {"bral_g", "bral_tr", "bral_chp", "ovrin_chp", "modifiable", "confident"});
    }
    std::vector<std::string> copie(zd::PrbbralcompLogique& l) {
        std::vector<std::string> out;
        xbase::Cursor& c = l.copie();
        for (c.goTop(); !c.eof(); c.skip())
            out.push_back(std::string(xbase::trimRight(c.get("libbral_g").str())) + "/" +
                          std::string(xbase::trimRight(c.get("libbral_tr").str())) + "/" +
                          std::string(xbase::trimRight(c.get("source").str())) + "/" +
                          std::string(xbase::trimRight(c.get("ovrin_chp").str())));
        return out;
    }
};

TEST_F(PrbbralTest, WrongExpressionInTheGridIsRefusedWithAMessage) {
    prbbral(
        {{"A", "V", "001", "TYPE", "C", "\"V\""}, {"A", "V", "002", "PRIX", "N", "ebien.prix"}});
    zd::gsele("prbbral");
    xbase::Cursor& c = xbase::workAreas().cursor("prbbral");
    ok();
    EXPECT_FALSE(zd::saisirExpression(c, 2, "ovrin_chp", "val(ebien.prix"));
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_NE(boxes->messages()[0].text.find(cp("n'est pas valide")), std::string::npos);
    EXPECT_TRUE(zd::saisirExpression(c, 2, "ovrin_chp", "val(ebien.prix)"));
    EXPECT_EQ(lignes("prbbral", {"ordre", "ovrin_chp"}),
              (std::vector<std::string>{"001/\"V\"", "002/val(ebien.prix)"}));
    // A list for the row's converter is stored as typed.
    c.go(2);
    c.put("controle", xbase::Value::text("pcbrcpvi with 1"));
    EXPECT_TRUE(zd::saisirExpression(c, 2, "ovrin_chp", "ebien.adr1,ebien.adr2 "));
    EXPECT_EQ(std::string(c.get("ovrin_chp").str()).substr(0, 22), "ebien.adr1,ebien.adr2 ");
    EXPECT_TRUE(zd::ligneTitre("001"));
    EXPECT_FALSE(zd::ligneTitre("010"));
    EXPECT_EQ(zd::captionPrbbral(), cp("Paramétrage rubriques Zelbor Diffusion"));
}

TEST_F(PrbbralTest, TemporaryStemHasNoFileAndIsErasedWithEveryExtension) {
    const std::string stem = zd::creation_tempo("gcessai");
    ASSERT_EQ(stem.size(), zd::globals().gcreptemp.size() + 8);
    EXPECT_EQ(stem.substr(0, zd::globals().gcreptemp.size()), zd::globals().gcreptemp);
    EXPECT_TRUE(temporaires().empty());
    const std::string nom = stem.substr(zd::globals().gcreptemp.size());
    for (const char* ext : {".dbf", ".cdx", ".FPT"})
        std::ofstream(dir / "temp" / (nom + ext)) << "x";
    std::ofstream(dir / "temp" / "autre.dbf") << "x";
    EXPECT_EQ(zd::stemTempo("GCESSAI"), stem);
    EXPECT_NE(zd::creation_tempo("gcautre"), stem);
    zd::suppression_tempo("gcessai");
    EXPECT_EQ(temporaires(), (std::vector<std::string>{"autre.dbf"}));
    EXPECT_EQ(zd::stemTempo("gcessai"), "");
}

TEST_F(PrbbralTest, BothOptionsLoadEveryRowOfTheHandledSourcesAndOkRewritesThem) {
    zd::PrbbralcompLogique l;
    EXPECT_EQ(l.noms(), (std::vector<std::string>{"Cave", "Surface", "Vue"}));
    EXPECT_EQ(l.nomChoisi(), "Cave");
    EXPECT_EQ(copie(l), (std::vector<std::string>{"Appart loc/Location/Ovrin/ebien.cave"}));
    l.choisir("Surface");
    EXPECT_EQ(copie(l), (std::vector<std::string>{"Appartement/Vente/Bralune/ebien.surf",
                                                  "Maison/Location/Ovrin/ebien.surf2"}));
    // A transaction fed by source 003: not shown.
    l.choisir("Vue");
    EXPECT_TRUE(copie(l).empty());
    EXPECT_EQ(temporaires().size(), 2u);

    l.choisir("Surface");
    xbase::Cursor& c = l.copie();
    c.goTop();
    c.put("ovrin_chp", Value::text("ebien.surface"));
    ASSERT_TRUE(l.ok());
    EXPECT_FALSE(xbase::workAreas().used("prbbralcomp"));
    EXPECT_TRUE(temporaires().empty());
    // The source-003 row escapes the replacement; the others come back
    // from the copy.
    EXPECT_EQ(comp(),
              (std::vector<std::string>{"T/S/Vue/ebien.vue/T/F", "A/V/Surface/ebien.surface/T/F",
                                        "M/L/Surface/ebien.surf2/F/F", "A/L/Cave/ebien.cave/T/T"}));
}

TEST_F(PrbbralTest, ModifiableOptionReplacesExactlyTheModifiableRows) {
    zd::globals().gcvisucompconf = "N";
    {
        zd::PrbbralcompLogique l;
        l.choisir("Surface");
        EXPECT_EQ(copie(l), (std::vector<std::string>{"Appartement/Vente/Bralune/ebien.surf"}));
        ASSERT_TRUE(l.ok());
    }
    EXPECT_EQ(comp(),
              (std::vector<std::string>{"M/L/Surface/ebien.surf2/F/F", "T/S/Vue/ebien.vue/T/F",
                                        "A/V/Surface/ebien.surf/T/F", "A/L/Cave/ebien.cave/T/T"}));
    // Confidential rows hidden when they are not sent.
    zd::globals().gcseloger = "N";
    zd::globals().gcvisucompconf = "O";
    zd::PrbbralcompLogique l2;
    EXPECT_EQ(l2.noms(), (std::vector<std::string>{"Surface", "Vue"}));
    l2.annuler();
}

TEST_F(PrbbralTest, NamesAlreadyCarriedOrEmptyAreRefused) {
    zd::PrbbralcompLogique l;
    struct Cas {
        const char* nom;
        const char* message;
    };
    for (const Cas& c :
         std::vector<Cas>{{"  ", "Le nom de la rubrique ne doit pas être vide"},
                          {"surface ", "Il existe déjà une rubrique complémentaire ayant ce nom."},
                          {"VUE", "Il existe déjà une rubrique complémentaire ayant ce nom."}}) {
        ok();
        EXPECT_FALSE(l.creer(c.nom)) << c.nom;
        EXPECT_EQ(boxes->messages().back().text, cp(c.message));
        EXPECT_EQ(boxes->messages().back().title, cp("Rubriques Complémentaires"));
        EXPECT_EQ(boxes->messages().back().icon, plat::ui::Icon::Exclamation);
    }
    ASSERT_TRUE(l.creer(" Balcon "));
    ok();
    EXPECT_FALSE(l.creer("balcon"));  // made earlier in this editor
    l.annuler();
}

TEST_F(PrbbralTest, NewRubricGetsOneRowPerGenreOfTheHandledSources) {
    {
        zd::PrbbralcompLogique l;
        ASSERT_TRUE(l.creer("Balcon"));
        EXPECT_EQ(l.nomChoisi(), "Balcon");
        EXPECT_EQ(l.noms(), (std::vector<std::string>{"Balcon", "Cave", "Surface", "Vue"}));
        // pgrbral in ov_g order; transaction S (source 003) has no row, X
        // (not in ptr) keeps one with no source.
        EXPECT_EQ(copie(l), (std::vector<std::string>{
                                "Appartement/Vente/Bralune/", "Appart loc/Location/Ovrin/",
                                "Maison/Location/Ovrin/", "Terrain X/Autre//"}));
        ASSERT_TRUE(l.ok());
    }
    const auto rows = comp();
    EXPECT_EQ(std::count_if(
                  rows.begin(), rows.end(),
                  [](const std::string& r) { return r.find("/Balcon//T/F") != std::string::npos; }),
              4);
}

TEST_F(PrbbralTest, CancelAfterChangesLeavesTheTableByteIdenticalAndNoTemporaryFile) {
    const auto avant = octets("prbbralcomp");
    {
        zd::PrbbralcompLogique l;
        ASSERT_TRUE(l.creer("Balcon"));
        boxes->answer(plat::ui::Yes);
        l.choisir("Surface");
        ASSERT_TRUE(l.supprimer());
        l.annuler();
    }
    EXPECT_EQ(octets("prbbralcomp"), avant);
    EXPECT_TRUE(temporaires().empty());
    // An editor dropped without either button cleans up the same way.
    { zd::PrbbralcompLogique l; }
    EXPECT_TRUE(temporaires().empty());
}

TEST_F(PrbbralTest, DeletedRubricGoesOnOkAndTheListMovesToTheFirstName) {
    zd::PrbbralcompLogique l;
    l.choisir("Surface");
    boxes->answer(plat::ui::No);
    EXPECT_FALSE(l.supprimer());
    boxes->answer(plat::ui::Yes);
    ASSERT_TRUE(l.supprimer());
    const auto q = boxes->messages().back();
    EXPECT_EQ(q.text, cp("Voulez-vous supprimer la rubrique complémentaire 'Surface'?"));
    EXPECT_EQ(q.title, "Suppression rubrique");
    EXPECT_EQ(q.buttons, plat::ui::Buttons::YesNo);
    EXPECT_EQ(q.defaultButton, plat::ui::DefaultButton::Second);
    EXPECT_EQ(l.noms(), (std::vector<std::string>{"Cave", "Vue"}));
    EXPECT_EQ(l.nomChoisi(), "Cave");
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(comp(),
              (std::vector<std::string>{"T/S/Vue/ebien.vue/T/F", "A/L/Cave/ebien.cave/T/T"}));
}

TEST_F(PrbbralTest, OkWhileTheTableIsHeldElsewhereLeavesItUntouchedAndTheEditorOpen) {
    zd::PrbbralcompLogique l;
    l.choisir("Surface");
    l.copie().goTop();
    l.copie().put("ovrin_chp", Value::text("ebien.autre"));
    const auto avant = octets("prbbralcomp");
    {
        // Another station has it open.
        auto autre = xbase::Table::open((dir / "data" / "prbbralcomp.dbf").string(),
                                        xbase::Table::OpenOptions{false, true, true});
        ok();
        EXPECT_FALSE(l.ok());
        EXPECT_NE(boxes->messages().back().text.find(cp("ouverte sur un autre poste")),
                  std::string::npos);
        EXPECT_FALSE(l.termine());
        EXPECT_EQ(temporaires().size(), 2u);
    }
    EXPECT_EQ(octets("prbbralcomp"), avant);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(comp()[1], "A/V/Surface/ebien.autre/T/F");
}

TEST_F(PrbbralTest, OkRefusedWhenTheLoadedRowsChangedMeanwhile) {
    zd::PrbbralcompLogique l;
    {
        auto autre = xbase::Table::open((dir / "data" / "prbbralcomp.dbf").string(),
                                        xbase::Table::OpenOptions{false, false, true});
        autre->go(1);
        autre->put("ovrin_chp", Value::text("ebien.ailleurs"));
    }
    const auto avant = octets("prbbralcomp");
    ok();
    EXPECT_FALSE(l.ok());
    EXPECT_NE(boxes->messages().back().text.find(cp("modifiée depuis")), std::string::npos);
    EXPECT_EQ(octets("prbbralcomp"), avant);
    l.annuler();
    EXPECT_TRUE(temporaires().empty());
}

}  // namespace
