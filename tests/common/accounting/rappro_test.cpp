// Reconciliation tables and the account table over small dossiers of each
// product layout, the wait for a table another program holds, and the
// Dorsemi tables in SQL.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "common/data/methodes.h"
#include "en_sql.h"
#include "rappro_fixture.h"

namespace {

using namespace comptatest;

// Only the accounts beginning with 51 are expected in the selections below; 401000 and 600000 are
// there to be left out. The two numbers are the ledger's debit and credit totals.
const std::vector<CompteLivre> kComptes = {{"401000", "Fournisseurs", 0, 0},
                                           {"512000", "Banque Centrale", 1500, 300},
                                           {"512100", "Caisse Epargne", 20, 70},
                                           {"514000", "CCP", 0, 0},
                                           {"600000", "Achats", 1, 0}};

// The part of a row after the bank identity. The last statement ended on 31/03/2024, so the next
// one is proposed from 01/04/2024 to 30/04/2024, and the empty reference takes that end date. The
// ledger balance is 1500 - 300 = 1200.00.
const std::string kEtat512000 = "|01/04/2024|30/04/2024|1234.50|99.00|31/03/2024|1200.00|30/04/2024|7.00|8.00|9.00";
// No last statement date here, so the period stored in rappbq (01/02/2024 to 29/02/2024) and its
// reference REF-02 come back as they are. The ledger balance is 20 - 70 = -50.00.
const std::string kEtat512100 = "|01/02/2024|29/02/2024|10.00|20.00|  /  /    |-50.00|REF-02|7.00|8.00|9.00";
// An account without a row in rappbq still gets its line, with blank dates, zero amounts and no
// reference.
const std::string kEtat514000 = "|  /  /    |  /  /    |0.00|0.00|  /  /    |0.00||0.00|0.00|0.00";

// Each test lays out the tables of one product, then compares the whole account table as text. A
// table must be created before selection() runs, because that call opens them.
class Tables : public Rappro {
  protected:
    void etats() {
        rappba({{t("512000"), d(2024, 3, 5), t("P1"), t("Ancien"), n(0), n(10)}});
        rappdt();
        rappautres();
        // The columns are account, last statement date, stored period start and end, opening
        // balance, final balance and reference. The two rows cover both ways of finding the
        // period: derived from the last date, or read as stored.
        rappbq({{t("512000"), d(2024, 3, 31), Value::date(0), Value::date(0), n(1234.5), n(99), t("")},
                {t("512100"), Value::date(0), d(2024, 2, 1), d(2024, 2, 29), n(10), n(20), t("REF-02")}});
    }
    // Only the bank code of BQ1 varies with the folder. Writing different codes in two folders
    // lets the expected row tell which one was read. The blanks around PARIS OPERA must be gone
    // from the result.
    void referencesJ(const std::string& sub, const std::string& banque) {
        references(sub, {{"BQ1", banque, "00123", "00012345678", "  PARIS OPERA  ", "12"},
                         {"BQ2", "10107", "00456", "00098765432", "LYON", "34"}});
    }
    std::vector<std::string> selection() {
        // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(r._mouverturetables());
        r._mselectioncomptes();
        return tableau(r);
    }

    zd::rapprochement r;
};

// The bank is reached in two steps: the account gives a journal's reference code in comjour, and
// that code gives the identity in jrefbque. 512000 leads to BQ1 and so to 30004; 514000 has no
// journal, so its five bank fields stay empty.
TEST_F(Tables, DorsemiAccountsTakeTheirBankFromTheJournalAndTheReferenceFolderFromTheVersion) {
    etats();
    comptes("data", kComptes);
    mouvements("comjdate", "DTOS(date2)");
    // The first journal of the account counts, blanks around it aside.
    journaux({{" 512000 ", "BQ1"}, {"512000", "BQ9"}, {"512100", "BQ2"}});
    referencesJ("data", "30004");
    referencesJ("commun", "99999");
    const std::vector<std::string> attendu = {
        "512000|Banque Centrale|30004|00123|00012345678|PARIS OPERA|12" + kEtat512000,
        "512100|Caisse Epargne|10107|00456|00098765432|LYON|34" + kEtat512100,
        "514000|CCP|||||" + kEtat514000};
    EXPECT_EQ(selection(), attendu);
    // Slot 0 of the table is a blank entry and the accounts start at index 1, so code that walks
    // the accounts must skip it.
    EXPECT_EQ(r._pTableauDesComptes[0].compte, "");
    for (const char* a : {"rappdt", "rappba", "rappbq", "rappref", "rappsais", "comcompt",
                          "commouvt", "comjour", "jrefbque"})
        EXPECT_TRUE(xbase::workAreas().used(a)) << a;
    EXPECT_EQ(xbase::orderName("commouvt"), "COMJDATE");

    // Before version 391 the bank references live in the common folder.
    r._mfermeturetables();
    // Closing the reconciliation leaves ledger tables such as comcompt open, so everything is
    // closed here to make the second opening start from nothing.
    xbase::workAreas().closeAll();
    version(390);
    // The first 41 characters stop inside the account number. That is enough to show 99999, the
    // code written in the common folder, in place of 30004.
    EXPECT_EQ(selection()[0].substr(0, 41), "512000|Banque Centrale|99999|00123|000123");
}

// The account number itself is the key into krefbque, without going through a journal, which is
// why comjour can be empty.
TEST_F(Tables, QuilvanaAccountsComeFromTheCommonFolderAndTheHostsBankTable) {
    zd::globals().glogiciel = "K";
    etats();
    comptes("commun", kComptes);
    mouvements("date2000", "DTOS(date_2000)");
    journaux({});
    // The key 5121 is a prefix of 512100 and must not be taken for it: 512100 has to find 11315,
    // not 20041. No row carries 512000, so that account keeps an empty identity.
    table("data", "krefbque",
          {{"CODEETABL", Type::Character, 5},
           {"CODEGUICH", Type::Character, 5},
           {"NUMCOMPT", Type::Character, 11},
           {"DOMICILIAT", Type::Character, 30},
           {"NUMRIB", Type::Character, 2},
           {"BQ_BANQUE", Type::Character, 20},
           {"CPTCPTA", Type::Character, 12}},
          {{t("11315"), t("00001"), t("08001234567"), t(" MARSEILLE "), t("56"), t("CE"), t("512100")},
           {t("20041"), t("01005"), t("01234567890"), t("NICE"), t("78"), t("LBP"), t("5121")}},
          {{"IKBQUE", "ALLTRIM(cptcpta)"}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(folder("data") + "krefbque", o);  // the host keeps it open
    EXPECT_EQ(selection(), (std::vector<std::string>{
                               "512000|Banque Centrale|||||" + kEtat512000,
                               "512100|Caisse Epargne|11315|00001|08001234567|MARSEILLE|56" + kEtat512100,
                               "514000|CCP|||||" + kEtat514000}));
    EXPECT_EQ(xbase::orderName("commouvt"), "DATE2000");
}

// The accounts are read from the data folder but the references from the common one. The row in
// data with code 99999 is a decoy that would show up if the folders were swapped.
TEST_F(Tables, HalvicAccountsTakeTheirReferencesFromTheCommonFolder) {
    zd::globals().glogiciel = "P";
    etats();
    comptes("data", kComptes);
    mouvements("comjdate", "DTOS(date2)");
    journaux({{"512000", "BQ1"}});
    referencesJ("commun", "30004");
    referencesJ("data", "99999");
    EXPECT_EQ(selection(), (std::vector<std::string>{
                               "512000|Banque Centrale|30004|00123|00012345678|PARIS OPERA|12" + kEtat512000,
                               "512100|Caisse Epargne|||||" + kEtat512100,
                               "514000|CCP|||||" + kEtat514000}));
}

// 512000 has a journal pointing to BQ1, yet its bank fields are expected empty: for this product
// the journal does not lead to an identity.
TEST_F(Tables, HalvicWindowsAccountsAreCollectiveAccountsWithoutBankIdentity) {
    zd::globals().glogiciel = "PW";
    etats();
    // The rows are written out of order, 512100 before 512000, while the expected table has them
    // in account order. 514000 is absent from this ledger and so from the result.
    table("data", "comcompt",
          {{"COLLECTIF", Type::Character, 12},
           {"LIBELLE", Type::Character, 30},
           {"DEBIT", Type::Numeric, 12, 2},
           {"CREDIT", Type::Numeric, 12, 2}},
          {{t("600000"), t("Achats"), n(1), n(0)},
           {t("512100"), t("Caisse Epargne"), n(20), n(70)},
           {t("411000"), t("Clients"), n(5), n(0)},
           {t("512000"), t("Banque Centrale"), n(1500), n(300)}},
          {{"COLLECTIF", "ALLTRIM(collectif)"}});
    mouvements("DATPIECE", "DTOS(date) + piece");
    journaux({{"512000", "BQ1"}}, "NUMERO");
    EXPECT_EQ(selection(), (std::vector<std::string>{"512000|Banque Centrale|||||" + kEtat512000,
                                                     "512100|Caisse Epargne|||||" + kEtat512100}));
    // Closing leaves this product's reconciliation tables open.
    r._mfermeturetables();
    for (const char* a : {"rappba", "rappbq", "rappdt", "rappref"})
        EXPECT_TRUE(xbase::workAreas().used(a)) << a;
    EXPECT_FALSE(xbase::workAreas().used("rappsais"));
}

// The period starts the day after the last statement and ends with that day's month. After
// 30/01/2023 this gives the single day 31/01/2023; after 31/01/2024 it reaches 29/02/2024, the
// leap day; after 31/12/2023 it moves into the next year.
TEST_F(Tables, NextStatementProposalsFollowTheMonthOfTheDayAfterTheLastOne) {
    rappba({});
    rappdt();
    rappautres();
    rappbq({{t("515000"), d(2024, 3, 31), Value::date(0), Value::date(0), n(0), n(0), t("")},
            {t("516000"), d(2023, 1, 30), Value::date(0), Value::date(0), n(0), n(0), t("")},
            {t("517000"), d(2024, 1, 31), Value::date(0), Value::date(0), n(0), n(0), t("")},
            {t("518000"), d(2023, 12, 31), Value::date(0), Value::date(0), n(0), n(0), t("")}});
    comptes("data", {{"515000", "A", 0, 0}, {"516000", "B", 0, 0}, {"517000", "C", 0, 0},
                     {"518000", "D", 0, 0}});
    mouvements("comjdate", "DTOS(date2)");
    journaux({});
    referencesJ("data", "30004");
    selection();
    const std::vector<std::array<std::string, 3>> attendu = {
        {"01/04/2024", "30/04/2024", "30/04/2024"},
        {"31/01/2023", "31/01/2023", "31/01/2023"},
        {"01/02/2024", "29/02/2024", "29/02/2024"},
        {"01/01/2024", "31/01/2024", "31/01/2024"}};
    // One more than the accounts because of the blank slot 0, hence the i + 1 below. The check is
    // fatal since the loop indexes the table.
    ASSERT_EQ(r._pTableauDesComptes.size(), attendu.size() + 1);
    for (size_t i = 0; i < attendu.size(); ++i) {
        const zd::CompteRappro& c = r._pTableauDesComptes[i + 1];
        EXPECT_EQ((std::array<std::string, 3>{c.datedebut, c.datefin, c.reference}), attendu[i])
            << c.compte;
    }
}

// A line is empty when it has no piece, no label and two zero amounts; a date alone does not keep
// it. So the lines of 06/03 and without a date go, while a label (Frais) or a credit of 1 is
// enough to stay.
TEST_F(Tables, OpeningCompactsTheTablesAndDropsEmptyStatementLines) {
    rappba({{t("512000"), d(2024, 3, 5), t("P1"), t(""), n(0), n(0)},
            {t("512000"), d(2024, 3, 6), t(""), t(""), n(0), n(0)},
            {t("512000"), Value::date(0), t(""), t(""), n(0), n(0)},
            {t("512000"), d(2024, 3, 7), t(""), t("Frais"), n(0), n(0)},
            {t("512000"), d(2024, 3, 8), t(""), t(""), n(0), n(1)}});
    {
        // The first record is marked deleted beforehand, so the compaction has something to remove
        // besides the empty lines. The table is opened exclusively and must be closed again before
        // the opening under test, which would otherwise wait for it.
        auto tb = xbase::Table::open((host("data") / "rappba.dbf").string(), true);
        tb->go(1);
        tb->remove();
        tb->close();
    }
    rappdt();
    rappautres();
    rappbq({});
    comptes("data", kComptes);
    mouvements("comjdate", "DTOS(date2)");
    journaux({});
    referencesJ("data", "30004");
    ASSERT_TRUE(r._mouverturetables());
    // Five records less the deleted one and two empty ones. Deleted records still count in
    // reccount until the table is compacted, so 2 shows they were physically removed.
    EXPECT_EQ(xbase::workAreas().reccount("rappba"), 2);
    // Compaction needs the table to itself, but it must end up shared, or other programs would
    // stay locked out during the whole reconciliation.
    EXPECT_FALSE(xbase::workAreas().table("rappba")->exclusive());
    EXPECT_FALSE(xbase::workAreas().table("rappdt")->exclusive());
    xbase::setOrder("DATE", "rappba");
    EXPECT_EQ(rows("rappba", {"date", "libelle", "credit"}),
              (std::vector<std::string>{"07/03/2024/Frais/0.00", "08/03/2024//1.00"}));
    EXPECT_EQ(boxes->shown().front().text,
              "Veuillez patienter quelques instants, ouverture des rapprochements bancaires ...");
    r._mfermeturetables();
    for (const char* a : {"rappba", "rappbq", "rappdt", "rappref", "rappsais"})
        EXPECT_FALSE(xbase::workAreas().used(a)) << a;
    EXPECT_TRUE(xbase::workAreas().used("comcompt"));
}

// Another program holds rappba exclusively until told to let go.
class Detenteur {
  public:
    explicit Detenteur(const std::string& dbf) {
        // Each side closes the ends it does not use. Otherwise the parent's read would not see end
        // of file if the child died before writing, and the child would not notice that the parent
        // is gone.
        int vers[2], retour[2];
        EXPECT_EQ(::pipe(vers), 0);
        EXPECT_EQ(::pipe(retour), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(vers[1]);
            ::close(retour[0]);
            // The child reports through its exit code: 0 when it held and released the table, 1 on
            // an exception, 2 if it could not announce itself. It leaves by _exit so that the
            // copied test runner neither goes on with the tests nor runs its exit handlers.
            int code = 0;
            try {
                auto tb = xbase::Table::open(dbf, true);
                char c = 'x';
                if (::write(retour[1], &c, 1) != 1) code = 2;
                ::read(vers[0], &c, 1);  // until told, or the parent is gone
                tb->close();
            } catch (...) {
                // No exception may leave this block, or the child would unwind into its own copy
                // of the test runner.
                code = 1;
            }
            ::_exit(code);
        }
        ::close(vers[0]);
        ::close(retour[1]);
        vers_ = vers[1];
        char c = 0;
        // Blocks until the child has the table. If the opening failed, the child exits without
        // writing, the read returns 0 and the expectation fails.
        EXPECT_EQ(::read(retour[0], &c, 1), 1) << "the holder could not open the table";
        ::close(retour[0]);
    }
    void lacher() {
        // A second call does nothing, which lets a test release the table early and the destructor
        // call this again.
        if (vers_ < 0) return;
        char c = 'x';
        EXPECT_EQ(::write(vers_, &c, 1), 1);
        ::close(vers_);
        vers_ = -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Waiting for the child reaps it and also guarantees that the table is closed when this
        // method returns.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ~Detenteur() { lacher(); }

  private:
    pid_t pid_ = -1;
    int vers_ = -1;
};

// Refusing to wait makes the opening fail after one question; accepting makes it try again until
// the table is free.
TEST_F(Tables, ATableHeldElsewhereIsWaitedForUntilTheUserGivesUp) {
    reconciliation();
    comptes("data", kComptes);
    mouvements("comjdate", "DTOS(date2)");
    journaux({});
    referencesJ("data", "30004");
    // Short delays keep the test quick. The 150 ms are the wait before the question, as the
    // elapsed time measured below confirms.
    r.attenteTables = std::chrono::milliseconds(150);
    r.essaiTables = std::chrono::milliseconds(10);
    const std::string dbf = (host("data") / "rappba.dbf").string();
    const std::string question =
        "Ouverture des fichiers de rapprochements (RAPPBA) \rVoulez-vous attendre encore un peu ?";
    {
        Detenteur autre(dbf);
        boxes->answer(plat::ui::No);
        const auto debut = std::chrono::steady_clock::now();
        EXPECT_FALSE(r._mouverturetables());
        EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(150));
        const auto m = boxes->messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, question);
        // The literal is cut after \xe9 because a hexadecimal escape takes every hex digit that
        // follows, and the next letter, e, is one.
        EXPECT_EQ(m[0].title, "Compression des donn\xe9" "es");
        EXPECT_EQ(m[0].buttons, plat::ui::Buttons::YesNo);
        // The waiting notice must be taken down on the failure path too, or it would stay on
        // screen after the user gave up.
        EXPECT_EQ(boxes->shown().back().kind, plat::ui::ScriptedBoxes::Kind::ClearNotice);
        bool attente = false;
        for (const auto& s : boxes->shown())
            attente = attente || s.text == "Veuillez patienter quelques instants, ouverture des "
                                           "rapprochements - RAPPBA";
        EXPECT_TRUE(attente);
        // The table opened before stays open.
        EXPECT_TRUE(xbase::workAreas().used("rappdt"));
        EXPECT_FALSE(xbase::workAreas().used("rappba"));
    }
    {
        // Yes waits again; the table freed meanwhile opens shared.
        auto autre = std::make_unique<Detenteur>(dbf);
        // With a release after 250 ms and a question about every 150 ms, one Yes should do: asked
        // at 150, freed at 250, opened in the second wait. The other two cover a slow machine.
        boxes->answer(plat::ui::Yes).answer(plat::ui::Yes).answer(plat::ui::Yes);
        std::thread liberer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            autre->lacher();
        });
        const bool ouvert = r._mouverturetables();
        // Joined before the checks and before the holder goes out of scope, since the thread still
        // uses it, and destroying a joinable thread would end the program.
        liberer.join();
        EXPECT_TRUE(ouvert);
        EXPECT_TRUE(xbase::workAreas().used("rappba"));
        // At least one answer was used, so the table really was found held and the question asked.
        EXPECT_LT(boxes->pendingAnswers(), 3u);
    }
}

// The result is the index plus one, so that 0 can mean not found. 512100 sits at index 2 and gives
// 3; a match on the label or bank of the entry before it would give 2.
TEST_F(Tables, AnAccountIsFoundInTheAccountColumnOnly) {
    r._pTableauDesComptes.resize(3);
    r._pTableauDesComptes[1].compte = "512000";
    r._pTableauDesComptes[1].libelle = "512100";
    r._pTableauDesComptes[1].banque = "512100";
    r._pTableauDesComptes[2].compte = "512100";
    EXPECT_EQ(r._mrechercherapproche("512100"), 3u);
    EXPECT_EQ(r._mrechercherapproche("512000  "), 2u);
    EXPECT_EQ(r._mrechercherapproche("5120"), 0u);
    // The blank slot 0 has an empty account, yet an empty search must not find it.
    EXPECT_EQ(r._mrechercherapproche(""), 0u);
}

class TablesSql : public EnSql<Tables> {
  protected:
    void SetUp() override {
        EnSql<Tables>::SetUp();
        // The live rows are those of dossier 001, folio G, archive 0; the rest are decoys. In
        // comjour, BQ9 belongs to ' 001' with a leading blank, which is another dossier, so BQ1
        // comes first for 512000. The only journal of 512100 is archived, which leaves that
        // account without a bank.
        server.db.sqlite(R"(
CREATE TABLE rappdt (pk_id INTEGER PRIMARY KEY, date DATETIME, piece VARCHAR(10), libelle VARCHAR(30),
  debit NUMERIC(12,2), credit NUMERIC(12,2), mvtrecno INT, compte VARCHAR(6), montant NUMERIC(12,2),
  selection BIT, pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO rappdt VALUES (1,'2024-04-02 00:00:00','F12','Loyer',0,80,3,'512000',80,0,'001','G',0),
  (2,'2024-04-02 00:00:00','F13','Vieux',0,80,4,'512000',80,0,'001','G',1),
  (3,'2024-04-02 00:00:00','F14','Autre',0,80,5,'512000',80,0,'002','G',1);
CREATE TABLE rappba (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), date DATETIME, piece VARCHAR(7),
  libelle VARCHAR(30), debit NUMERIC(12,2), credit NUMERIC(12,2), pointe BIT, Banque VARCHAR(5),
  Guichet VARCHAR(5), Cpte VARCHAR(11), RMulti VARCHAR(1), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO rappba VALUES (1,'512000','2024-03-05 00:00:00','P1','Ancien',0,10,0,'','','','','001','G',0),
  (2,'512000',NULL,'','',0,0,0,'','','','','001','G',0),
  (3,'512000',NULL,'','',0,0,0,'','','','','002','G',0),
  (4,'512100','2024-03-05 00:00:00','P2','Autre compte',0,10,0,'','','','','001','G',0);
CREATE TABLE rappbq (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), solde NUMERIC(12,2), daterel DATETIME,
  datedebrel DATETIME, datefinrel DATETIME, soldefinal NUMERIC(12,2), pointage NUMERIC(12,2),
  solderapp NUMERIC(12,2), soldecompt NUMERIC(12,2), difference NUMERIC(12,2), refpoint VARCHAR(10),
  RappUser VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO rappbq VALUES (1,'512000',1234.5,'2024-03-31 00:00:00',NULL,NULL,99,7,8,0,9,'','','001','G',0),
  (2,'512100',10,NULL,'2024-02-01 00:00:00','2024-02-29 00:00:00',20,7,8,0,9,'REF-02','','001','G',0),
  (3,'514000',55,'2020-01-31 00:00:00',NULL,NULL,0,0,0,0,0,'','','002','G',0);
CREATE TABLE rappsais (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
CREATE TABLE comcompt (pk_id INTEGER PRIMARY KEY, ncompte VARCHAR(12), libelle VARCHAR(30), gdebit NUMERIC(12,2),
  gcredit NUMERIC(12,2), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO comcompt VALUES (1,'514000','CCP',0,0,'001','G',0),(2,'512100','Caisse Epargne',20,70,'001','G',0),
  (3,'512000','Banque Centrale',1500,300,'001','G',0),(4,'401000','Fournisseurs',0,0,'001','G',0),
  (5,'513000','Archive',0,0,'001','G',1),(6,'519000','Autre dossier',0,0,'002','G',0);
CREATE TABLE comjour (pk_id INTEGER PRIMARY KEY, kjourn3 VARCHAR(12), coderef VARCHAR(3), pk_dossier CHAR(3),
  pk_folio CHAR(1), pk_archive INT);
INSERT INTO comjour VALUES (1,'512000 ','BQ9',' 001','G',0),(2,' 512000','BQ1','001','G',0),
  (3,'512000','BQ2','001','G',0),(4,'512100','BQ2','001','G',1);
CREATE TABLE jrefbque (pk_id INTEGER PRIMARY KEY, coderef VARCHAR(3), codeetabl VARCHAR(5), codeguich VARCHAR(5),
  numcompt VARCHAR(11), domiciliat VARCHAR(30), numrib VARCHAR(2), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jrefbque VALUES (1,'BQ1','30004','00123','00012345678','  PARIS OPERA ','12','001','G',0),
  (2,'BQ2','10107','00456','00098765432','LYON','34','001','G',0);
)");
    }
};

// Opening also cleans the database, but only for the current dossier: rappdt row 2 is deleted
// while row 3, archived too but in dossier 002, stays.
TEST_F(TablesSql, DorsemiTablesComeFromTheDossiersLiveRows) {
    ASSERT_TRUE(r._mouverturetables());
    r._mselectioncomptes();
    EXPECT_TRUE(boxes->messages().empty()) << boxes->messages().front().text;
    EXPECT_EQ(tableau(r),
              (std::vector<std::string>{
                  "512000|Banque Centrale|30004|00123|00012345678|PARIS OPERA|12" + kEtat512000,
                  "512100|Caisse Epargne|||||" + kEtat512100, "514000|CCP|||||" + kEtat514000}));
    // Archived rows of the dossier are gone from the database; the empty
    // statement line was archived then removed; other dossiers untouched.
    EXPECT_EQ(server.db.sqlite("SELECT pk_id FROM rappdt ORDER BY pk_id;"), "1\n3\n");
    EXPECT_EQ(server.db.sqlite("SELECT pk_id FROM rappba ORDER BY pk_id;"), "1\n3\n4\n");
    EXPECT_EQ(rows("rappdt", {"piece"}), (std::vector<std::string>{"F12"}));
    xbase::setOrder("DATE", "rappba");
    EXPECT_EQ(rows("rappba", {"compte", "piece"}),
              (std::vector<std::string>{"512000/P1", "512100/P2"}));
    EXPECT_EQ(xbase::workAreas().reccount("rappbq"), 2);
    EXPECT_TRUE(xbase::workAreas().used("rappsais"));
    // The Dorsemi ledger is not opened as tables in SQL mode.
    EXPECT_FALSE(xbase::workAreas().used("comcompt"));
    EXPECT_FALSE(xbase::workAreas().used("rappcomptes"));

    // The statement replaces the account's live rows of the dossier in the
    // database; each new line keeps the identity of its row.
    file("banque", "releve.txt",
         fichier({enr("01", kA, "010424", "0000000012345{"),
                  enr("04", kA, "020424", "0000000000800{", "01", "VIR SEPA LOYER", "REF0001"),
                  enr("04", kA, "030424", "0000000000450}", "01", "PRLV EDF", "F000002"),
                  enr("07", kA, "300424", "0000000013089B")}));
    // The reading accepts this statement because it opens on 01/04/2024, the day after the stored
    // 31/03/2024, with the stored balance of 1234.50, and its identity is the one selected through
    // BQ1.
    ASSERT_TRUE(r._mlecturefichier(folder("banque") + "releve.txt", r._mrechercherapproche("512000")));
    EXPECT_TRUE(boxes->messages().empty()) << boxes->messages().front().text;
    // Row 1, the old line of 512000, is gone and the two movements are new rows 5 and 6. A
    // positive amount goes to credit (80) and a negative one to debit (45). The lines of 512100
    // and of dossier 002 are untouched.
    EXPECT_EQ(server.db.sqlite("SELECT pk_id, compte, date(date), piece, rtrim(libelle), debit, credit, pointe, "
                               "pk_dossier, pk_folio, pk_archive FROM rappba ORDER BY pk_id;"),
              "3|512000||||0|0|0|002|G|0\n"
              "4|512100|2024-03-05|P2|Autre compte|0|10|0|001|G|0\n"
              "5|512000|2024-04-02|REF0001|VIR SEPA LOYER|0|80|0|001|G|0\n"
              "6|512000|2024-04-03|F000002|PRLV EDF|45|0|0|001|G|0\n");
    xbase::setOrder("DATE", "rappba");
    // The open table must show the same keys as the database, 5 and 6, or a later change to a line
    // would reach the wrong row.
    EXPECT_EQ(rows("rappba", {"compte", "piece", "pk_id"}),
              (std::vector<std::string>{"512000/REF0001/5", "512000/F000002/6", "512100/P2/4"}));
}

}  // namespace
