// Automatic matching of statement lines with ledger entries: the passes in
// the user's order, the three criteria, the running columns of the account
// row, the zero-amount line, the entry search and the ticked total.
#include <gtest/gtest.h>

#include "pointage_fixture.h"

namespace {

using namespace comptatest;

class Appariement : public Pointage {
  protected:
    // Bank debits and credits of 512000 and the entries that may answer them.
    void scenario(bool ecritureNulle = true) {
        lignes({{"512000", d(2024, 4, 2), "123", 100, 0},
                {"512000", d(2024, 4, 3), "F1", 0, 50},
                {"512000", d(2024, 4, 4), "X", 100, 0},
                {"512000", d(2024, 4, 5), "Z0", 0, 0},
                {"512000", d(2024, 4, 6), "777", 0, 75},
                {"512100", d(2024, 4, 6), "777", 0, 75}});
        std::vector<Entree> es = {{"512000", "123", 0, 60},  {"512000", "123", 0, 40},
                                  {"512000", "F1", 80, 0},   {"512000", "F1", 0, 30},
                                  {"512000", "A", 0, 100},   {"512000", "B", 0, 100},
                                  {"512000", "777", 75, 0},  {"512100", "OTHER", 75, 0}};
        if (ecritureNulle) es.push_back({"512000", "C", 0, 0});
        entrees(es);
        ouvrir("rappba");
        ouvrir("rappdt");
        xbase::setOrder("DATE", "rappba");
        zd::CompteRappro c;
        c.compte = "512000";
        c.reference = "AVR24";
        c.solderapproche = zd::Centimes(100000);
        c.difference = zd::Centimes(50000);
        r._pTableauDesComptes.push_back(c);
    }
    zd::rapprochement r;
};

TEST_F(Appariement, EachCriterionTicksItsPairsAndMovesTheAccountColumns) {
    scenario();
    // One criterion a call, in the order PM, P, M: the ticks and columns
    // 16 (ticked total), 17 (reconciled balance), 18 (difference) after it.
    struct Etape {
        const char *pm, *p, *m;
        std::string coches, colonnes;
        int64_t recalcul;  // credits minus debits of the ticked entries
    };
    const std::vector<Etape> etapes = {
        {"1", "", "", "rappba: 777 | rappdt: 777", "75.00 1075.00 425.00", -7500},
        {"", "1", "", "rappba: 123 F1 777 | rappdt: 123 123 F1 F1 777", "25.00 1025.00 475.00", -2500},
        {"", "", "1", "rappba: 123 F1 X Z0 777 | rappdt: 123 123 F1 F1 A 777 C", "-75.00 925.00 575.00",
         7500},
        // Nothing left to tick: the columns stay.
        {"1", "2", "3", "rappba: 123 F1 X Z0 777 | rappdt: 123 123 F1 F1 A 777 C", "-75.00 925.00 575.00",
         7500},
    };
    for (const Etape& e : etapes) {
        r._mrapprochementauto(2, e.pm, e.p, e.m);
        EXPECT_EQ(coches(), e.coches) << e.pm << e.p << e.m;
        EXPECT_EQ(colonnes(r.ligne(2)), e.colonnes) << e.pm << e.p << e.m;
        // The ticked total counts the ledger's side: its sign is the
        // opposite of column 16 for bank debits.
        EXPECT_EQ(r.mrecalculpointage("512000").centimes(), e.recalcul);
    }
    // The ticked entries carry the reconciliation reference.
    xbase::Cursor& dt = xbase::workAreas().cursor("rappdt");
    dt.go(1);
    EXPECT_EQ(std::string(xbase::trimRight(dt.get("reference").str())), "AVR24");
    dt.go(6);
    EXPECT_EQ(std::string(xbase::trimRight(dt.get("reference").str())), "");
    // The other account's line was never taken.
    EXPECT_EQ(r.mrecalculpointage("512100").centimes(), 0);
}

TEST_F(Appariement, PassesFollowThePrioritiesAndASharedPriorityRunsTheFirstCriterion) {
    struct Cas {
        const char *pm, *p, *m;
        std::string coches;
    };
    const std::vector<Cas> cas = {
        // "M" first: the bank debit of 100 takes the first credit of 100,
        // so the two entries of piece 123 stay for nobody.
        {"2", "3", "1", "rappba: 123 F1 X Z0 777 | rappdt: F1 F1 A B 777 C"},
        {"1", "2", "3", "rappba: 123 F1 X Z0 777 | rappdt: 123 123 F1 F1 A 777 C"},
        // "PM" and "P" both 1, "M" none: only "PM" runs.
        {"1", "1", "", "rappba: 777 | rappdt: 777"},
        {"0", "", "x", "rappba: | rappdt:"},
    };
    for (const Cas& c : cas) {
        xbase::workAreas().closeAll();
        r._pTableauDesComptes.resize(1);
        scenario();
        r._mrapprochementauto(2, c.pm, c.p, c.m);
        EXPECT_EQ(coches(), c.coches) << c.pm << c.p << c.m;
    }
}

TEST_F(Appariement, ALineWithoutAmountTicksOnlyAnEntryWithoutAmount) {
    // Without the zero entry the zero line would take the first entry of
    // debit zero (a credit of 60) and validation would mark it reconciled.
    for (bool nulle : {true, false}) {
        xbase::workAreas().closeAll();
        r._pTableauDesComptes.resize(1);
        scenario(nulle);
        r._mrapprochementauto(2, "", "", "1");
        EXPECT_EQ(coches(), nulle ? "rappba: 123 X Z0 777 | rappdt: A B 777 C"
                                  : "rappba: 123 X 777 | rappdt: A B 777")
            << nulle;
    }
}

TEST_F(Appariement, MultiAccountMatchingTakesMultiLinesOfTheirOwnAccounts) {
    lignes({{"512000", d(2024, 4, 2), "P1", 100, 0, "O"},
            {"512100", d(2024, 4, 2), "P2", 0, 40, "O"},
            {"512100", d(2024, 4, 3), "P3", 0, 0, "O"},
            {"512200", d(2024, 4, 3), "P4", 0, 5, "O"},   // no row in the table
            {"512000", d(2024, 4, 4), "P5", 20, 0, ""}}); // not a multi line
    entrees({{"512000", "E1", 0, 100, "O"},
             {"512100", "E2", 40, 0, ""},   // "M" takes multi entries only
             {"512100", "E3", 40, 0, "O"},
             {"512100", "E4", 0, 60, "O"},  // debit zero, but not a zero entry
             {"512200", "E5", 5, 0, "O"},
             {"512000", "E6", 0, 20, "O"}});
    ouvrir("rappba");
    ouvrir("rappdt");
    xbase::setOrder("DATE", "rappba");
    for (const char* c : {"512000", "512100"}) {
        zd::CompteRappro row;
        row.compte = c;
        r._pTableauMulti.push_back(row);
    }
    r._mrapproautomulti("", "", "1");
    EXPECT_EQ(coches(), "rappba: P1 P2 | rappdt: E1 E3");
    EXPECT_EQ(colonnes(r._pTableauMulti[1]), "-100.00 -100.00 100.00");
    EXPECT_EQ(colonnes(r._pTableauMulti[2]), "40.00 40.00 -40.00");
}

TEST_F(Appariement, SearchingAnEntryByPiecePrefixOrAmount) {
    entrees({{"512000", "FAC20", 0, 10},
             {"512000", "fac10", 25, 0},
             {"512100", "FAC00", 0, 25},
             {"512000", "ZZ", 0, 25},
             {"512000", "Z2", 25, 0}});
    ouvrir("rappdt");
    struct Cas {
        std::string compte, piece;
        int64_t montant;
        int cote;
        int64_t attendu;
    };
    const std::vector<Cas> cas = {
        {"512000", " fac ", 0, 0, 2},  // the first in the pieces' order, any case
        {"512000", "FAC2", 0, 0, 1},   {"512000", "FACX", 2500, 1, 0},
        {"512000", "", 2500, 1, 2},    {"512000", "", 2500, 2, 4},
        {"512000", "", 2500, 3, 2},    {"512000", "", 0, 1, 0},
        {"512100", "", 2500, 2, 3},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(r._mrecherchefiltre(c.compte, c.piece, zd::Centimes(c.montant), c.cote), c.attendu)
            << c.compte << "/" << c.piece << "/" << c.cote;
    EXPECT_TRUE(boxes->messages().empty());
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(r._mrecherchefiltre("  ", "FAC", zd::Centimes(), 0), 0);
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text,
              "RECHERCHE D'ECRITURES\rUn compte doit \xeatre s\xe9lectionn\xe9 pour lancer une recherche.");
    EXPECT_EQ(boxes->messages()[0].title, "RAPPROCHEMENT MULTI COMPTES");
    EXPECT_EQ(boxes->messages()[0].icon, plat::ui::Icon::Information);
}

}  // namespace
