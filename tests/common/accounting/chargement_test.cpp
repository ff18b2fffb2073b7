// Loading an account's unreconciled movements per product layout, and the
// life of its reconciliation: start, save, validation in the ledger and the
// next statement proposed.
#include <gtest/gtest.h>

#include "pointage_fixture.h"

namespace {

using namespace comptatest;

class Livre : public Pointage {
  protected:
    void SetUp() override {
        Pointage::SetUp();
        fin = d(2024, 4, 30);
    }
    // The reconciliation tables of the dossier, opened as the class opens them.
    void reconciliationJ(const std::vector<Mvt>& ms) {
        lignes({{"512000", d(2024, 4, 2), "F1", 100, 0}, {"512100", d(2024, 4, 2), "G1", 0, 5}});
        entrees({{"512100", "AUTRE", 0, 5, "", 99}});
        rappbq({});
        rappautres();
        comptes("data", {{"512000", "Banque Centrale", 0, 0}, {"512100", "Caisse", 0, 0}});
        journaux({});
        references("data", {});
        ledger("DATE2", "VRAPPRO", ms, {{"comjdate", "DTOS(date2)"}});
        ASSERT_TRUE(r._mouverturetables());
    }
    static std::vector<std::string> entreesDe() {
        xbase::setOrder("", "rappdt");
        return rows("rappdt", {"compte", "date", "piece", "libelle", "debit", "credit", "mvtrecno",
                               "montant", "rmulti", "numbord"});
    }
    static std::vector<std::string> marques(const char* marque) {
        return rows("commouvt", {"piece", marque, "refpoint"});
    }
    Value vide = Value::date(0);
    Value fin;
    zd::rapprochement r;
};

TEST_F(Livre, DorsemiLoadsUnmarkedMovementsUpToTheEndDateOnce) {
    reconciliationJ({{"512000", d(2024, 4, 1), "F1", "Loyer", 100, 0},
                     {"512000", d(2024, 4, 30), "F2", "Frais", 0, 50},
                     {"512000", d(2024, 5, 1), "F3", "Mai", 0, 9},
                     {"512000", d(2024, 4, 10), "F4", "Fait", 0, 7, "P"},
                     {"512100", d(2024, 4, 10), "F5", "Autre", 0, 7},
                     {" 512000", d(2024, 3, 1), "F6", "Mars", 3, 0}});
    EXPECT_EQ(r._mrechercheecritures("512000", vide, fin), 3);
    EXPECT_EQ(r._mrechercheecritures("512000", vide, fin), 0);
    EXPECT_EQ(entreesDe(), (std::vector<std::string>{
                               "512100/01/04/2024/AUTRE/Entree AUTRE/0.00/5.00/99/5.00//0",
                               "512000/01/04/2024/F1/Loyer/100.00/0.00/1/100.00//0",
                               "512000/30/04/2024/F2/Frais/0.00/50.00/2/50.00//0",
                               "512000/01/03/2024/F6/Mars/3.00/0.00/6/3.00//0"}));
    // A start date bounds the movements too.
    xbase::Cursor& dt = xbase::workAreas().cursor("rappdt");
    for (dt.goTop(); !dt.eof(); dt.skip()) dt.remove();
    EXPECT_EQ(r._mrechercheecritures("512000", d(2024, 4, 1), fin), 2);
}

TEST_F(Livre, HalvicGathersARemittanceIntoOneEntryAndValidationMarksItsMovements) {
    zd::globals().glogiciel = "P";
    lignes({});
    entrees({});
    rappbq({});
    ledger("DATE2", "REPERE1",
           {{"512000", d(2024, 4, 2), "B7", "(C) REMISE 7", 100, 0, "", 7},
            {"512000", d(2024, 4, 3), "B7", "CHQ DUPONT", 50, 0, "", 7},
            {"512000", d(2024, 4, 3), "B7", "CHQ MARTIN", 30, 0, "P", 7},
            {"512000", d(2024, 4, 3), "V1", "VIR", 0, 20},
            {"512000", d(2024, 4, 4), "B9", "CHQ SEUL", 15, 0, "", 9},
            {"512000", d(2024, 4, 4), "B9", "(C) REMISE 9", 5, 0, "", 9},
            {"512000", d(2024, 4, 4), "B11", " (C)REMISE 11", 40, 0, "P", 11},
            {"512000", d(2024, 4, 4), "B11", "CHQ", 40, 0, "P", 11},
            {"512000", d(2024, 5, 5), "B12", "(C) REMISE 12", 10, 0, "", 12},
            {"512100", d(2024, 4, 2), "B7", "(C) AUTRE", 1, 0, "", 7}},
           {{"comjbord", "compte + STR(numbord, 10)"}});
    for (const char* a : {"rappba", "rappdt", "rappbq", "commouvt"}) ouvrir(a);
    EXPECT_EQ(r._mrechercheecritures("512000", vide, fin), 4);
    EXPECT_EQ(r._mrechercheecritures("512000", vide, fin), 0);
    // In remittance order; the remittance whose movements are all
    // reconciled and the one outside the period give nothing, one by one
    // or grouped; a head without "(C)" is a movement of its own, and the
    // next "(C)" opens the group of what follows it.
    EXPECT_EQ(entreesDe(),
              (std::vector<std::string>{
                  "512000/03/04/2024/V1/VIR/0.00/20.00/4/20.00//0",
                  "512000/02/04/2024/C / 7/Bordereau n\xb0 7/150.00/0.00/0/150.00//7",
                  "512000/04/04/2024/B9/CHQ SEUL/15.00/0.00/5/15.00//0",
                  "512000/04/04/2024/C / 9/Bordereau n\xb0 9/5.00/0.00/0/5.00//9"}));

    // Validating the ticked remittance marks each of its movements.
    xbase::Cursor& dt = xbase::workAreas().cursor("rappdt");
    dt.go(2);
    dt.put("selection", l(true));
    r._mrapprochementecritures("AVR24", "512000", zd::Centimes(12345));
    xbase::setOrder("", "commouvt");
    EXPECT_EQ(rows("commouvt", {"libelle", "repere1", "refpoint"}),
              (std::vector<std::string>{"(C) REMISE 7/P/AVR24", "CHQ DUPONT/P/AVR24",
                                        "CHQ MARTIN/P/AVR24", "VIR//", "CHQ SEUL//",
                                        "(C) REMISE 9//", " (C)REMISE 11/P/", "CHQ/P/",
                                        "(C) REMISE 12//", "(C) AUTRE//"}));
    EXPECT_TRUE(rows("rappdt", {"piece"}).empty());
}

TEST_F(Livre, QuilvanaLoadsOnItsOwnDateAndMarkAndFreesTheAccountWhenSavingOrValidating) {
    zd::globals().glogiciel = "K";
    zd::globals().gRapproMulti = true;
    lignes({{"512000", d(2024, 4, 2), "F1", 100, 0}});
    entrees({});
    rappbq({{t("512000"), vide, d(2024, 4, 1), d(2024, 4, 30), n(1000), n(1500), t("AVR24")}});
    {
        // Another workstation took the account.
        ouvrir("rappbq");
        xbase::workAreas().cursor("rappbq").go(1);
        xbase::workAreas().cursor("rappbq").put("rappuser", t("POSTE2\\marie"));
    }
    ledger("DATE_2000", "REPERE1",
           {{"512000", d(2024, 4, 1), "F1", "Loyer", 100, 0},
            {"512000", d(2024, 4, 2), "F2", "Fait", 100, 0, "P"},
            {"512000", d(2024, 5, 2), "F3", "Mai", 100, 0}},
           {{"_RAPPRO", "compte + repere1"}});
    for (const char* a : {"rappba", "rappdt", "commouvt"}) ouvrir(a);
    EXPECT_EQ(r._mrechercheecritures("512000", vide, fin), 1);
    EXPECT_EQ(entreesDe(),
              (std::vector<std::string>{"512000/01/04/2024/F1/Loyer/100.00/0.00/1/100.00/O/0"}));

    zd::CompteRappro c;
    c.compte = "512000";
    c.datedebut = "01/04/2024";
    c.datefin = "30/04/2024";
    c.soldedebut = zd::Centimes(100000);
    c.soldefin = zd::Centimes(150000);
    r._pTableauMulti.push_back(c);
    r._menregistrerrapproche(2, zd::Centimes(-10000), zd::Centimes(60000), zd::Centimes(90000));
    EXPECT_EQ(rows("rappbq", {"pointage", "difference", "solderapp", "datedebrel", "rappuser"}),
              (std::vector<std::string>{"-100.00/600.00/900.00/01/04/2024/"}));

    xbase::workAreas().cursor("rappbq").go(1);
    xbase::workAreas().cursor("rappbq").put("rappuser", t("POSTE2\\marie"));
    xbase::workAreas().cursor("rappdt").go(1);
    xbase::workAreas().cursor("rappdt").put("selection", l(true));
    r._mrapprochementecritures("AVR24", "512000", zd::Centimes(140000));
    EXPECT_EQ(marques("repere1"), (std::vector<std::string>{"F1/P/AVR24", "F2/P/", "F3//"}));
    EXPECT_EQ(rows("rappbq", {"solde", "daterel", "datedebrel", "pointage", "refpoint", "rappuser"}),
              (std::vector<std::string>{"1400.00/30/04/2024/  /  //0.00//"}));
}

TEST_F(Livre, HalvicWindowsSkipsMovementsMarkedReconciledOrOtherwiseAndMarksItsOwnField) {
    zd::globals().glogiciel = "PW";
    lignes({});
    entrees({});
    rappbq({});
    ledger("DATE", "POINTAGE",
           {{"512000", d(2024, 4, 9), "F1", "Neuf", 0, 10},
            {"512000", d(2024, 4, 3), "F2", "Pointe", 0, 10, "P"},
            {"512000", d(2024, 4, 3), "F3", "Rapproche", 0, 10, "R"},
            {"512000", d(2024, 4, 3), "F4", "Marque", 0, 10, "M"},
            {"512000", d(2024, 4, 1), "F5", "Autre", 0, 10, "X"}},
           {{"CPTDATE", "compte + DTOS(date)"}});
    for (const char* a : {"rappba", "rappdt", "rappbq", "commouvt"}) ouvrir(a);
    EXPECT_EQ(r._mrechercheecritures("512000", vide, fin), 2);
    xbase::setOrder("", "rappdt");
    EXPECT_EQ(rows("rappdt", {"piece", "mvtrecno"}), (std::vector<std::string>{"F5/5", "F1/1"}));
    xbase::Cursor& dt = xbase::workAreas().cursor("rappdt");
    dt.go(2);
    dt.put("selection", l(true));
    r._mrapprochementecritures("AVR24", "512000", zd::Centimes());
    EXPECT_EQ(marques("pointage"), (std::vector<std::string>{"F1/P/AVR24", "F2/P/", "F3/R/", "F4/M/",
                                                             "F5/X/"}));
}

TEST_F(Livre, StartingSavingAndValidatingRollTheAccountToTheNextStatement) {
    reconciliationJ({{"512000", d(2024, 1, 5), "F1", "Loyer", 100, 0},
                     {"512000", d(2024, 1, 6), "F2", "Frais", 0, 50}});
    r._mselectioncomptes();
    // Statements ending on the 31st of January of a leap year, on the
    // last day of a year, and on a 29th of February.
    struct Cas {
        std::string compte, debut, fin, prochainDebut, prochainFin;
    };
    const std::vector<Cas> cas = {{"512000", "01/01/2024", "31/01/2024", "01/02/2024", "29/02/2024"},
                                  {"512100", "01/12/2023", "31/12/2023", "01/01/2024", "31/01/2024"}};
    for (const Cas& c : cas) {
        zd::CompteRappro& row = r.ligne(r._mrechercherapproche(c.compte));
        row.datedebut = c.debut;
        row.datefin = c.fin;
        row.soldedebut = zd::Centimes(100000);
        row.soldefin = zd::Centimes(150000);
        row.soldecompta = zd::Centimes(20000);
        row.reference = "REF";
        r._msauvegardecompte(c.compte, r._mrechercherapproche(c.compte));
    }
    xbase::setOrder("", "rappbq");
    EXPECT_EQ(rows("rappbq", {"compte", "datedebrel", "datefinrel", "daterel", "solde", "soldefinal",
                              "solderapp", "soldecompt", "difference", "pointage", "refpoint"}),
              (std::vector<std::string>{
                  "512000/01/01/2024/31/01/2024/  /  //1000.00/1500.00/1000.00/200.00/500.00/0.00/REF",
                  "512100/01/12/2023/31/12/2023/  /  //1000.00/1500.00/1000.00/200.00/500.00/0.00/REF"}));
    // Saving keeps the progress; starting again puts the ticked total back to 0.
    const size_t n = r._mrechercherapproche("512000");
    r._menregistrerrapproche(n, zd::Centimes(-10000), zd::Centimes(40000), zd::Centimes(90000));
    xbase::workAreas().cursor("rappbq").go(1);
    EXPECT_EQ(rows("rappbq", {"pointage", "difference", "solderapp"})[0], "-100.00/400.00/900.00");
    r._msauvegardecompte("512000", n);
    EXPECT_EQ(rows("rappbq", {"pointage", "difference", "solderapp"})[0], "0.00/500.00/1000.00");

    // Validation with one ticked entry; the other account's work rows stay.
    EXPECT_EQ(r._mrechercheecritures("512000", vide, d(2024, 1, 31)), 2);
    xbase::Cursor& dt = xbase::workAreas().cursor("rappdt");
    for (dt.goTop(); !dt.eof(); dt.skip())
        if (xbase::trimRight(dt.get("piece").str()) == "F2") dt.put("selection", l(true));
    r._mrapprochementecritures("JAN24", "512000", zd::Centimes(145000));
    r._mrapprochementecritures("DEC23", "512100", zd::Centimes(150000));
    EXPECT_EQ(marques("vrappro"), (std::vector<std::string>{"F1//", "F2/P/JAN24"}));
    EXPECT_TRUE(rows("rappdt", {"piece"}).empty());
    xbase::setOrder("DATE", "rappba");
    EXPECT_TRUE(rows("rappba", {"piece"}).empty());
    xbase::setOrder("", "rappbq");
    EXPECT_EQ(rows("rappbq", {"compte", "solde", "daterel", "datedebrel", "difference", "refpoint"}),
              (std::vector<std::string>{"512000/1450.00/31/01/2024/  /  //0.00/",
                                        "512100/1500.00/31/12/2023/  /  //0.00/"}));
    r._mselectioncomptes();
    for (const Cas& c : cas) {
        const zd::CompteRappro& row = r.ligne(r._mrechercherapproche(c.compte));
        EXPECT_EQ(row.datedebut + " " + row.datefin, c.prochainDebut + " " + c.prochainFin) << c.compte;
    }
}

}  // namespace

namespace {

using namespace comptatest;

class LivreMulti : public Pointage {};

TEST_F(LivreMulti, AMultiAccountStartAndSaveWriteTheAccountsOwnRow) {
    zd::globals().gRapproMulti = true;
    rappbq({{t("512000"), d(2024, 3, 31), Value::date(0), Value::date(0), n(1000), n(0), t("")},
            {t("512100"), d(2024, 3, 31), Value::date(0), Value::date(0), n(50), n(0), t("")}});
    ouvrir("rappbq");
    zd::rapprochement r;
    zd::CompteRappro c;
    c.compte = "512100";
    c.datedebut = "01/04/2024";
    c.datefin = "30/04/2024";
    c.soldedebut = zd::Centimes(5000);
    c.soldefin = zd::Centimes(8000);
    c.reference = "AVR24";
    r._pTableauMulti.push_back(c);
    // The table was left on the other account's row.
    xbase::workAreas().cursor("rappbq").go(1);
    r._msauvegardecompte("", 2);
    EXPECT_EQ(rows("rappbq", {"compte", "solde", "datedebrel", "daterel", "difference", "refpoint"}),
              (std::vector<std::string>{"512000/1000.00/  /  //31/03/2024/9.00/",
                                        "512100/50.00/01/04/2024/  /  //30.00/AVR24"}));
    EXPECT_EQ(colonnes(r._pTableauMulti[1]), "0.00 50.00 30.00");
    // A third account without row gets its own.
    c.compte = "514000";
    r._pTableauMulti.push_back(c);
    r._msauvegardecompte("", 3);
    EXPECT_EQ(xbase::workAreas().reccount("rappbq"), 3);
    xbase::workAreas().cursor("rappbq").go(3);
    EXPECT_EQ(rows("rappbq", {"compte"}).back(), "514000");

    // Saving the progress frees the account, whatever the product.
    xbase::workAreas().cursor("rappbq").go(2);
    xbase::workAreas().cursor("rappbq").put("rappuser", t("POSTE1\\paul"));
    r._menregistrerrapproche(2, zd::Centimes(-1000), zd::Centimes(4000), zd::Centimes(4000));
    xbase::workAreas().cursor("rappbq").go(2);
    EXPECT_EQ(rows("rappbq", {"compte", "pointage", "difference", "solderapp", "datefinrel", "rappuser"})[1],
              "512100/-10.00/40.00/40.00/30/04/2024/");
}

}  // namespace
