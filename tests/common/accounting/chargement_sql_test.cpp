// The Dorsemi reconciliation in SQL: movements queried from the dossier's
// live rows, entries inserted with their identity, ticks and validation
// written back to the database.
#include <gtest/gtest.h>

#include "common/data/methodes.h"
#include "en_sql.h"
#include "rappro_fixture.h"

namespace {

using namespace comptatest;

// The tables both fixtures share, as the Dorsemi database holds them.
constexpr const char* kTablesCommunes = R"(
CREATE TABLE rappba (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), date DATETIME, piece VARCHAR(7),
  libelle VARCHAR(30), debit NUMERIC(12,2), credit NUMERIC(12,2), pointe BIT, Banque VARCHAR(5),
  Guichet VARCHAR(5), Cpte VARCHAR(11), RMulti VARCHAR(1), pk_dossier CHAR(3), pk_folio CHAR(1),
  pk_archive INT DEFAULT 0);
CREATE TABLE rappbq (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), solde NUMERIC(12,2), daterel DATETIME,
  datedebrel DATETIME, datefinrel DATETIME, soldefinal NUMERIC(12,2), pointage NUMERIC(12,2),
  solderapp NUMERIC(12,2), soldecompt NUMERIC(12,2), difference NUMERIC(12,2), refpoint VARCHAR(10),
  RappUser VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT DEFAULT 0);
CREATE TABLE rappsais (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
CREATE TABLE comcompt (pk_id INTEGER PRIMARY KEY, ncompte VARCHAR(12), libelle VARCHAR(30), gdebit NUMERIC(12,2),
  gcredit NUMERIC(12,2), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
CREATE TABLE comjour (pk_id INTEGER PRIMARY KEY, kjourn3 VARCHAR(12), coderef VARCHAR(3), pk_dossier CHAR(3),
  pk_folio CHAR(1), pk_archive INT);
CREATE TABLE jrefbque (pk_id INTEGER PRIMARY KEY, coderef VARCHAR(3), codeetabl VARCHAR(5), codeguich VARCHAR(5),
  numcompt VARCHAR(11), domiciliat VARCHAR(30), numrib VARCHAR(2), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
)";

class LivreSql : public EnSql<Rappro> {
  protected:
    void SetUp() override {
        EnSql<Rappro>::SetUp();
        server.db.sqlite(kTablesCommunes);
        server.db.sqlite(R"(
CREATE TABLE rappdt (pk_id INTEGER PRIMARY KEY, date DATETIME, piece VARCHAR(10), journal VARCHAR(3),
  libelle VARCHAR(30), debit NUMERIC(12,2), credit NUMERIC(12,2), mvtrecno INT, compte VARCHAR(6),
  montant NUMERIC(12,2), RMulti VARCHAR(1), selection BIT, reference VARCHAR(10), pk_dossier CHAR(3),
  pk_folio CHAR(1), pk_archive INT DEFAULT 0);
INSERT INTO rappba VALUES (1,'512000','2024-04-02 00:00:00','F1','VIR',100,0,0,'','','','','001','G',0),
  (2,'512000','2024-04-03 00:00:00','F9','CB',0,7,0,'','','','','001','G',0);
INSERT INTO comcompt VALUES (1,'512000','Banque Centrale',0,0,'001','G',0);
CREATE TABLE commouvt (pk_id INTEGER PRIMARY KEY, compte VARCHAR(12), date2 DATETIME, piece VARCHAR(10),
  journal VARCHAR(3), libelle VARCHAR(30), montantd NUMERIC(12,2), montantc NUMERIC(12,2), vrappro VARCHAR(1),
  refpoint VARCHAR(10), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO commouvt VALUES
  (11,'512000      ','2024-04-20 00:00:00','F1','BQ','Loyer',0,100,'','','001','G',0),
  (12,'512000      ','2024-04-01 00:00:00','F2','BQ','Frais',3,0,NULL,'','001','G',0),
  (13,'512000      ','2024-04-30 00:00:00','F3','BQ','Fin',0,7,' ','','001','G',0),
  (14,'512000      ','2024-05-01 00:00:00','F4','BQ','Mai',0,9,'','','001','G',0),
  (15,'512000      ','2024-04-02 00:00:00','F5','BQ','Fait',0,9,'P','','001','G',0),
  (16,'512000      ','2024-04-02 00:00:00','F6','BQ','Archive',0,9,'','','001','G',1),
  (17,'512000      ','2024-04-02 00:00:00','F7','BQ','Ailleurs',0,9,'','','002','G',0);
)");
    }

    static std::string colonnesDe(const zd::CompteRappro& c) {
        return c.pointage.texte() + " " + c.difference.texte();
    }
    zd::rapprochement r;
};

TEST_F(LivreSql, DorsemiMovementsEntriesTicksAndValidationReachTheDatabase) {
    ASSERT_TRUE(r._mouverturetables());
    r._mselectioncomptes();
    const size_t n = r._mrechercherapproche("512000");
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(r._mrechercheecritures("512000", Value::date(0), d(2024, 4, 30)), 3);
    EXPECT_EQ(r._mrechercheecritures("512000", Value::date(0), d(2024, 4, 30)), 0);
    EXPECT_TRUE(boxes->messages().empty()) << boxes->messages().front().text;
    // In date order, each with its movement's identity and the dossier's keys.
    EXPECT_EQ(server.db.sqlite("SELECT pk_id, date(date), rtrim(piece), debit, credit, mvtrecno, compte, montant, "
                               "pk_dossier, pk_folio, pk_archive FROM rappdt ORDER BY pk_id;"),
              "1|2024-04-01|F2|3|0|12|512000|3|001|G|0\n"
              "2|2024-04-20|F1|0|100|11|512000|100|001|G|0\n"
              "3|2024-04-30|F3|0|7|13|512000|7|001|G|0\n");
    EXPECT_EQ(rows("rappdt", {"piece", "pk_id"}),
              (std::vector<std::string>{"F2/1", "F1/2", "F3/3"}));

    // The single-account matching writes each tick by its identity.
    zd::CompteRappro& c = r.ligne(n);
    c.datedebut = "01/04/2024";
    c.datefin = "30/04/2024";
    c.soldedebut = zd::Centimes(100000);
    c.soldefin = zd::Centimes(90000);
    c.reference = "AVR24";
    r._msauvegardecompte("512000", n);
    xbase::setOrder("DATE", "rappba");
    r._mrapprochementauto(n, "", "", "1");
    EXPECT_EQ(server.db.sqlite("SELECT pk_id, pointe FROM rappba ORDER BY pk_id;"), "1|1\n2|0\n");
    EXPECT_EQ(server.db.sqlite("SELECT pk_id, selection, rtrim(reference) FROM rappdt ORDER BY pk_id;"),
              "1|0|\n2|1|AVR24\n3|0|\n");
    EXPECT_EQ(server.db.sqlite("SELECT compte, date(datedebrel), date(datefinrel), solde, soldefinal, "
                               "difference, rtrim(refpoint), pk_dossier FROM rappbq;"),
              "512000|2024-04-01|2024-04-30|1000|900|-100|AVR24|001\n");

    // The bank debit of 100 lowered the ticked total and raised the difference.
    EXPECT_EQ(colonnesDe(c), "-100.00 100.00");
    r._menregistrerrapproche(n, c.pointage, zd::Centimes(0), zd::Centimes(90000));
    EXPECT_EQ(server.db.sqlite("SELECT pointage, difference, solderapp FROM rappbq;"), "-100|0|900\n");

    r._mrapprochementecritures("AVR24", "512000", zd::Centimes(90000));
    EXPECT_TRUE(boxes->messages().empty()) << boxes->messages().front().text;
    EXPECT_EQ(server.db.sqlite("SELECT pk_id, vrappro, refpoint FROM commouvt WHERE pk_id <= 13 ORDER BY pk_id;"),
              "11|P|AVR24\n12||\n13| |\n");
    EXPECT_EQ(server.db.sqlite("SELECT DISTINCT pk_archive FROM rappdt;"), "1\n");
    EXPECT_EQ(server.db.sqlite("SELECT DISTINCT pk_archive FROM rappba;"), "1\n");
    EXPECT_EQ(server.db.sqlite("SELECT solde, date(daterel), datedebrel, pointage, rtrim(refpoint) FROM rappbq;"),
              "900|2024-04-30||0|\n");
}

}  // namespace

namespace {

using namespace comptatest;

class MultiSql : public EnSql<Rappro> {
  protected:
    void SetUp() override {
        EnSql<Rappro>::SetUp();
        zd::globals().gRapproMulti = true;
        server.db.sqlite(kTablesCommunes);
        server.db.sqlite(R"(
CREATE TABLE rappdt (pk_id INTEGER PRIMARY KEY, date DATETIME, piece VARCHAR(10), libelle VARCHAR(30),
  debit NUMERIC(12,2), credit NUMERIC(12,2), mvtrecno INT, compte VARCHAR(6), montant NUMERIC(12,2),
  selection BIT, pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT DEFAULT 0);
INSERT INTO rappba VALUES (1,'512000','2024-03-02 00:00:00','OLD','Ancien',5,0,0,'','','','','001','G',0),
  (2,'512100','2024-03-02 00:00:00','KEEP','Autre',5,0,0,'','','','','001','G',0);
INSERT INTO comcompt VALUES (1,'512000','Banque Centrale',100,40,'001','G',0),
  (2,'512000','Autre dossier',0,0,'002','G',0);
INSERT INTO comjour VALUES (1,'519999','BQ1','001','G',1),(2,' 512000 ','BQ1','001','G',0);
INSERT INTO jrefbque VALUES (1,'BQ1','30004','00123','00012345678',' OPERA ','12','001','G',0);
)");
    }
    zd::rapprochement r;
};

TEST_F(MultiSql, DorsemiStatementReplacesTheAccountsLinesInTheDatabase) {
    ASSERT_TRUE(r._mouverturetables());
    file("banque", "multi.txt",
         fichier({enr("01", kA, "010424", "0000000012345{"),
                  enr("04", kA, "020424", "0000000000800{", "01", "VIR LOYER", "REF0001"),
                  enr("07", kA, "300424", "0000000013089B")}));
    EXPECT_EQ(r._mdonnecompte(kA), "512000");
    EXPECT_EQ(r._mdonnecompte(kB), "");
    EXPECT_EQ(r._mlecturemulti(folder("banque") + "multi.txt"), kA);
    EXPECT_TRUE(boxes->messages().empty()) << boxes->messages().front().text;
    ASSERT_EQ(r._pTableauMulti.size(), 2u);
    EXPECT_EQ(resume(r._pTableauMulti[1]),
              "512000|Banque Centrale|30004|00123|00012345678|OPERA|12|01/04/2024|30/04/2024|1234.50|"
              "1308.92|01/04/2024|60.00||0.00|0.00|74.42");
    EXPECT_EQ(server.db.sqlite("SELECT pk_id, compte, rtrim(piece), credit, RMulti, Banque FROM rappba ORDER BY pk_id;"),
              "2|512100|KEEP|0||\n3|512000|REF0001|80|O|30004\n");
}

}  // namespace
