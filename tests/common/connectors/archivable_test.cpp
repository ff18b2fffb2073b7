// The archivable-folder rules of product "K" over an archive structure
// fixture: folders mapped onto nodes by name, by the generic rules, and
// through the chain of their ancestors; the listing leaves out the
// documents of the folders that are not archivable.
#include "common/connectors/ged.h"

#include "platform/text/cp1252.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "support.h"

namespace {

using plat::text::cp;
using xbase::Value;
using zdtest::ConnecteursTest;
namespace fs = std::filesystem;

class Archivable : public ConnecteursTest {
  protected:
    void SetUp() override {
        ConnecteursTest::SetUp();
        auto& g = zd::globals();
        g.glogiciel = "K";
        g.gbGEDArchivable = true;
        auto s = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"NOM", xbase::Type::Character, 40, 0},
                                         {"KID", xbase::Type::Numeric, 5, 0},
                                         {"KID_ORI", xbase::Type::Numeric, 5, 0},
                                         {"ARCHIVABLE", xbase::Type::Logical, 1, 0}});
        struct N {
            std::string nom;
            int kid, ori;
            bool arch;
        } noeuds[] = {
            {"Cabinet", 1, 0, true},
            {"Documents comptables", 2, 1, true},  // the agency's, first in tag order
            {cp("Copropriété"), 3, 0, false},
            {"Documents comptables", 4, 3, false},  // a building's
            {"Fournisseur", 5, 0, true},
            {cp("[Année civile]"), 6, 5, true},
            {"[Exercice]", 7, 3, true},
            {"[Fiche travaux]", 8, 3, true},
            {cp("Copropriétaire"), 9, 0, true},
            {"[Exercice]", 10, 9, true},
            {"Contrats", 11, 12, true},
            {"Divers", 12, 1, true},
        };
        for (const auto& n : noeuds)
            s->appendRecord({Value::text(n.nom), Value::number(n.kid, 5, 0),
                             Value::number(n.ori, 5, 0), Value::logical(n.arch)});
        auto& w = xbase::workAreas();
        w.select(0);
        w.useCursor(s, "kged");
        xbase::indexOn({"kid", "KID", "", false, false}, "kged");
        xbase::indexOn({"nom", "LOWER(NOM)", "", false, false}, "kged");
        auto ex = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"CODE", xbase::Type::Character, 20, 0}});
        ex->appendRecord({Value::text("imm a2023")});
        w.select(0);
        w.useCursor(ex, "hkimmex");
        xbase::indexOn({"codex", "CODE", "", false, false}, "hkimmex");
    }
};

TEST_F(Archivable, FoldersMapOntoTheStructure) {
    struct Case {
        const char* dossier;  // below C:\Arch\DOCUMENTS\ .
        bool archivable;
    } cases[] = {
        {"", true},                              // the root follows Cabinet
        {"imm a", false},                        // any building: Copropriété
        {"documents comptables", true},          // under Cabinet at the root
        {"imm a\\documents comptables", false},  // the building's node, though second in order
        {"fournisseurs\\dupont", true},          // Fournisseur
        {"fournisseurs\\dupont\\2023", true},    // [Année civile]
        {"fournisseurs\\dupont\\0", false},      // not a year
        {"fournisseurs\\dupont\\10000", false},
        {"imm a\\2023", true},                            // an exercise of the building
        {"imm a\\2019", false},                           // not in hkimmex
        {"imm a\\travaux-toiture", true},                 // [Fiche travaux]
        {"imm a\\_coproprietaires\\dupont", true},        // Copropriétaire
        {"imm a\\_coproprietaires\\dupont\\2023", true},  // the exercise under Copropriétaire
        {"divers\\contrats", true},                       // named node whose chain fits
        {"imm a\\divers\\contrats", false},               // grandparent Cabinet rules out "imm a"
        {"a\\b\\c\\d\\e\\f", false},                      // six levels, no node
    };
    zd::ged g;
    for (const auto& k : cases) {
        std::string d = std::string("C:\\Arch\\DOCUMENTS\\") + k.dossier;
        EXPECT_EQ(g.marchivable(d), k.archivable) << k.dossier;
    }
    // One folder per dossier: the dossier folder is not a level.
    zd::globals().gcMultiDossier = "O";
    EXPECT_TRUE(g.marchivable("C:\\Arch\\DOCUMENTS\\001\\imm a\\2023\\"));
    EXPECT_FALSE(g.marchivable("C:\\Arch\\DOCUMENTS\\001\\imm a\\"));
    EXPECT_TRUE(g.marchivable("C:\\Arch\\DOCUMENTS\\001\\"));
}

TEST_F(Archivable, AncestryCheck) {
    zd::ged g;
    struct Case {
        int kid;
        std::vector<std::string> niveaux;
        bool flag;
    } cases[] = {
        {3, {"imm a"}, true},          // a building under Copropriété
        {3, {"fournisseurs"}, false},  // Copropriété is not the suppliers
        {1, {""}, true},               // Cabinet at the root
        {1, {"imm a"}, false},
        {5, {"dupont", "fournisseurs"}, true},
        {5, {"dupont", "imm a"}, false},
        {99, {"x"}, false},                     // no such node
        {3, {"a", "b", "c", "d", "e"}, false},  // five levels
    };
    for (const auto& k : cases) {
        bool flag = true;
        g.mtestorigine(k.kid, k.niveaux, flag);
        EXPECT_EQ(flag, k.flag) << k.kid << " " << k.niveaux[0];
    }
    bool faux = false;
    g.mtestorigine(3, {"imm a"}, faux);
    EXPECT_FALSE(faux);  // a false flag is left as it is
}

TEST_F(Archivable, ListingLeavesOutTheDocumentsOfClosedFolders) {
    zdtest::ecrire(c("Arch\\DOCUMENTS\\Imm A\\Appel.pdf"), "x");
    zdtest::ecrire(c("Arch\\DOCUMENTS\\Imm A\\2023\\Bilan.pdf"), "x");
    zdtest::ecrire(c("Arch\\DOCUMENTS\\Imm A\\Zeta.pdf"), "x");
    zd::ged g;
    g.RepertoireOrigine = "C:\\Arch\\DOCUMENTS\\";
    g.lister();
    xbase::setOrder("", zd::kDocx);
    xbase::Cursor& d = zd::ged::docx();
    std::vector<std::string> noeuds;
    for (d.goTop(); !d.eof(); d.skip())
        noeuds.push_back(d.get("noeud").str().substr(0, 2) + d.get("repertoire").str());
    // imm a (Copropriété, closed): its folder 2023 shows, its files do not,
    // yet they keep their ordinals (Appel C2, Zeta C3).
    EXPECT_EQ(noeuds, (std::vector<std::string>{"B1O", "C1O", "D1N"}));
}

}  // namespace
