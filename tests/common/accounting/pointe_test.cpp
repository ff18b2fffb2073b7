// Guarantee peak over small ledgers: the day walk and its marks, the
// owner and tenant groups, co-ownership buildings, the combined column, the
// chosen-folders variants, and the property-management ledger in SQL.
#include <gtest/gtest.h>

#include "common/accounting/pointe.h"
#include "dossier_fixture.h"
#include "platform/odbc/sqlite_peer.h"
#include "export/sql_server.h"

namespace {

using namespace comptatest;

// Runs the guarantee peak over ledgers of a few rows and compares the resulting day table as text.
// Each test writes a ledger and its Dorsemi.ini into a folder, calls the computation for a period,
// then reads the rows back in date order. Management, co-ownership and combined totals share that
// one table, so the order of the calls decides what a row holds. In the expected rows "Z" stands
// beside the highest total and "A" beside the lowest. A recording host keeps the messages, so that
// their sequence can be checked as well.
struct Mvt {
    std::string compte;
    Value date;
    double debit;
    double credit;
    std::string repere = "";
};

// What the host sees of the computation.
class Journal : public zd::AffichagePointe {
  public:
    // One entry per call, in call order, with the form name in brackets. An empty name shows as
    // "mess[]" or "wait[]".
    std::vector<std::string> lignes;
    void messVisible(const std::string& f, bool v) override {
        lignes.push_back("mess[" + f + "] " + (v ? "visible" : "hidden"));
    }
    void messTexte(const std::string& f, const std::string& t) override {
        lignes.push_back("mess[" + f + "] " + t);
    }
    void attenteOuvrir(const std::string& f, const std::string& t) override {
        lignes.push_back("wait[" + f + "] " + t);
    }
    void attenteTextes(const std::string& a, const std::string& b) override {
        lignes.push_back("text " + a + " | " + b);
    }
    void attenteFermer() override { lignes.push_back("wait closed"); }
    void echapCoupe() override { lignes.push_back("escape off"); }
};

class Pointe : public Dossier {
  protected:
    // The same day goes into DATE2 and DATE_2000, so the result does not depend on which of the
    // two is read. The tag sorts by day, which lets an example list its movements in any order.
    void ledger(const std::string& sub, const std::vector<Mvt>& mvts) {
        std::vector<std::vector<Value>> r;
        for (const Mvt& m : mvts)
            r.push_back({t(m.compte), m.date, m.date, n(m.debit), n(m.credit), t(m.repere)});
        table(sub, "commouvt",
              {{"COMPTE", Type::Character, 12},
               {"DATE2", Type::Date, 8},
               {"DATE_2000", Type::Date, 8},
               {"MONTANTD", Type::Numeric, 12, 2},
               {"MONTANTC", Type::Numeric, 12, 2},
               {"REPERE", Type::Character, 4}},
              r, {{"_date2", "DTOS(date2)"}});
    }
    // The owner prefix and the tenant account vary from test to test; the supplier account stays
    // 401000, the value that the tests find again in the globals.
    void settings(const std::string& sub, const std::string& propri, const std::string& loc) {
        file(sub, "Dorsemi.ini",
             "[PARAM]\r\ngmpropri=" + propri + "\r\ngmcptloc=" + loc + "\r\ngmcptfour=401000\r\n");
    }
    // Selects the date order first, since the rows are compared as a chronological list. An empty
    // mark leaves nothing between its slashes: "02/01/2024/0.00//65.00/Z/0.00/" has no management
    // mark and a "Z" for co-ownership.
    static std::vector<std::string> peak() {
        xbase::setOrder("date", zd::kVekpointe);
        return rows(zd::kVekpointe,
                    {"ddate", "ncreditg", "maxming", "ncredits", "maxmins", "ncreditc", "maxminc"});
    }
    // The management part of the same rows, for tests that leave the other two columns aside.
    static std::vector<std::string> gerance() {
        xbase::setOrder("date", zd::kVekpointe);
        return rows(zd::kVekpointe, {"ddate", "ncreditg", "maxming"});
    }

    // Must stay declared before p: members are initialised in declaration order and p takes this
    // pointer. The test and the computation then share one journal.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    zd::pointe p{journal};
};

// One ledger, its two account settings, the period and the rows expected from it.
struct Exemple {
    const char* nom;
    std::string propri, loc;
    std::vector<Mvt> mvts;
    Value debut, fin;
    std::vector<std::string> attendu;  // ddate/ncreditg/maxming
};

// In the first example day 1 totals 100. On day 2 the first owner falls to 50 and the second
// brings 50, so the total is 100 again and "Z" goes to this later day. Day 3 leaves 50 and takes
// "A". When the period yields a single row, that row carries "Z" and no "A".
TEST_F(Pointe, ManagementExamples) {
    const std::vector<Exemple> exemples = {
        {"equal maxima: the later day is marked",
         "41", "411000",
         {{"410001", d(2024, 1, 1), 0, 100},
          {"410002", d(2024, 1, 2), 0, 50},
          {"410001", d(2024, 1, 2), 50, 0},
          {"410001", d(2024, 1, 3), 50, 0}},
         d(2024, 1, 1), d(2024, 1, 3),
         {"01/01/2024/100.00/", "02/01/2024/100.00/Z", "03/01/2024/50.00/A"}},
        {"the end date is reached from a day without movement",
         "41", "411000",
         {{"410001", d(2024, 1, 1), 0, 100}, {"410001", d(2024, 1, 2), 0, 20}},
         d(2024, 1, 1), d(2024, 1, 5),
         {"01/01/2024/100.00/A", "02/01/2024/120.00/", "05/01/2024/120.00/Z"}},
        {"the end date right after a computed day, without movement, is not computed",
         "41", "411000",
         {{"410001", d(2024, 1, 1), 0, 100}, {"410001", d(2024, 1, 2), 0, 20}},
         d(2024, 1, 1), d(2024, 1, 3),
         {"01/01/2024/100.00/A", "02/01/2024/120.00/Z"}},
        {"movements before the period count; a start without movement is computed",
         "41", "411000",
         {{"410001", d(2023, 12, 1), 0, 70}, {"410001", d(2024, 1, 4), 0, 5}},
         d(2024, 1, 2), d(2024, 1, 9),
         {"02/01/2024/70.00/A", "04/01/2024/75.00/", "09/01/2024/75.00/Z"}},
        {"a one-character owner prefix matches no account",
         "4", "999999",
         {{"410001", d(2024, 1, 1), 0, 100}},
         d(2024, 1, 1), d(2024, 1, 1),
         {}},
        {"owner groups take six characters; debtor groups do not count",
         "41", "999999",
         {{"410001A", d(2024, 1, 1), 0, 100},
          {"410001B", d(2024, 1, 1), 30, 0},
          {"410002", d(2024, 1, 1), 80, 10},
          {"510000", d(2024, 1, 1), 0, 999}},
         d(2024, 1, 1), d(2024, 1, 1),
         {"01/01/2024/70.00/Z"}},
        {"an identical owner and tenant row counts once",
         "41", "411000",
         {{"411000", d(2024, 1, 1), 0, 100}, {"411000B", d(2024, 1, 2), 0, 30}},
         d(2024, 1, 1), d(2024, 1, 2),
         // Day 2: owner group 411000 (130), tenants 411000 (100) and 411000B (30).
         {"01/01/2024/100.00/A", "02/01/2024/260.00/Z"}},
        {"a tenant account in credit without any owner group",
         "40", "411000",
         {{"411000AB", d(2024, 1, 1), 0, 45}, {"411000CD", d(2024, 1, 1), 10, 0}},
         d(2024, 1, 1), d(2024, 1, 1),
         {"01/01/2024/45.00/Z"}},
        {"a day whose total is zero gets no row",
         "41", "411000",
         {{"410001", d(2024, 1, 1), 0, 100}, {"410001", d(2024, 1, 2), 100, 0},
          {"410001", d(2024, 1, 3), 0, 40}},
         d(2024, 1, 1), d(2024, 1, 3),
         {"01/01/2024/100.00/Z", "03/01/2024/40.00/A"}},
    };
    // The same p serves every example, so the exact row lists also show that nothing of the
    // previous example stays in the result. The work areas are closed before the ledger of folder
    // "g" is written again.
    for (const Exemple& e : exemples) {
        SCOPED_TRACE(e.nom);
        xbase::workAreas().closeAll();
        ledger("g", e.mvts);
        settings("g", e.propri, e.loc);
        ASSERT_TRUE(p.pointe_gerance(e.debut, e.fin, folder("g")));
        EXPECT_EQ(gerance(), e.attendu);
        // A completed run closes the ledger it opened; the interrupted run further down leaves it
        // open.
        EXPECT_FALSE(xbase::workAreas().used("cmvtg"));
    }
}

// With glogiciel "J" the messages go to the form vekgarantie. The tests that leave it alone find
// empty brackets instead.
TEST_F(Pointe, ManagementReadsTheFolderSettingsAndTellsTheHost) {
    ledger("g", {{"410001", d(2024, 1, 1), 0, 100}, {"410001", d(2024, 1, 2), 0, 1}});
    settings("g", "41", "411000");
    zd::globals().glogiciel = "J";
    // A folder name of blanks ends the call with false before the host hears anything, which the
    // empty journal confirms.
    EXPECT_FALSE(p.pointe_gerance(d(2024, 1, 1), d(2024, 1, 2), "  "));
    EXPECT_TRUE(journal->lignes.empty());
    ASSERT_TRUE(p.pointe_gerance(d(2024, 1, 1), d(2024, 1, 2), folder("g")));
    // These three values come from the Dorsemi.ini of the folder passed in, read during the call.
    EXPECT_EQ(zd::globals().gmpropri, "41");
    EXPECT_EQ(zd::globals().gmcptloc, "411000");
    EXPECT_EQ(zd::globals().gmcptfour, "401000");
    // The exact sequence counts: the form appears, gets its title, then one text for each day
    // walked, the closing text, and is hidden last. The day follows the title after a carriage
    // return.
    EXPECT_EQ(journal->lignes,
              (std::vector<std::string>{
                  "mess[vekgarantie] visible", "mess[vekgarantie] Pointe de garantie G\xe9rance",
                  "mess[vekgarantie] Pointe de garantie G\xe9rance\r01/01/2024",
                  "mess[vekgarantie] Pointe de garantie G\xe9rance\r02/01/2024",
                  "mess[vekgarantie] Fin du traitement G\xe9rance", "mess[vekgarantie] hidden"}));
}

// The two computations look at the stop flag at different moments. Management stops before its
// first row, co-ownership after it.
TEST_F(Pointe, InterruptionKeepsTheRowsAndSetsNoMark) {
    ledger("g", {{"410001", d(2024, 1, 1), 0, 100}, {"410001", d(2024, 1, 2), 0, 1}});
    settings("g", "41", "411000");
    // Set before the call, so the flag is already up when the day walk begins.
    zd::globals().garret = true;
    EXPECT_FALSE(p.pointe_gerance(d(2024, 1, 1), d(2024, 1, 2), folder("g")));
    EXPECT_TRUE(gerance().empty());
    EXPECT_TRUE(xbase::workAreas().used("cmvtg"));
    EXPECT_EQ(journal->lignes.back(), "mess[] hidden");
    // Third from the end: the interruption text and the hiding of the form come after it.
    EXPECT_EQ(journal->lignes[journal->lignes.size() - 3], "escape off");

    // Co-ownership records its first day before it sees the flag.
    ledger("s", {{"450000", d(2024, 1, 1), 0, 10, "B1"}, {"450000", d(2024, 1, 2), 0, 5, "B1"}});
    // Emptied so that the check on the last lines sees the co-ownership run only.
    journal->lignes.clear();
    EXPECT_FALSE(p.pointe_syndic(d(2024, 1, 1), d(2024, 1, 2), folder("s")));
    xbase::setOrder("date", zd::kVekpointe);
    // Day 1 has its total of 10 but no mark, since the marks are set only when the walk reaches
    // its end.
    EXPECT_EQ(rows(zd::kVekpointe, {"ddate", "ncredits", "maxmins"}),
              (std::vector<std::string>{"01/01/2024/10.00/"}));
    EXPECT_EQ(journal->lignes[journal->lignes.size() - 2],
              "mess[] Interruption du traitement : Pointe de garantie Syndic");
}

// Both computations run before pointe_commune(), which builds the combined column from the totals
// they left in the rows.
TEST_F(Pointe, CoOwnershipBuildingsThenTheCombinedColumnCarriesTotalsForward) {
    ledger("g", {{"410001", d(2024, 1, 1), 0, 100}, {"410001", d(2024, 1, 3), 0, 200}});
    settings("g", "41", "411000");
    // Day 1 counts B1 alone, 40. Day 2 adds B2 for 65; the debtor B3 is left out, not deducted. On
    // day 4 B1 (40 - 40 - 25) is a debtor and B2 (25 - 25) is at zero.
    ledger("s", {{"450000", d(2024, 1, 1), 0, 40, "B1"},
                 {"450000", d(2024, 1, 1), 0, 999, "  "},    // no building
                 {"512000", d(2024, 1, 1), 0, 999, "B1"},    // bank account
                 {"450000", d(2024, 1, 2), 0, 25, "B2"},
                 {"450001", d(2024, 1, 2), 30, 0, "B3"},     // debtor building
                 {"450000", d(2024, 1, 4), 65, 0, "B1"},
                 {"450000", d(2024, 1, 4), 25, 0, "B2"}});
    ASSERT_TRUE(p.pointe_gerance(d(2024, 1, 1), d(2024, 1, 4), folder("g")));
    ASSERT_TRUE(p.pointe_syndic(d(2024, 1, 1), d(2024, 1, 4), folder("s")));
    EXPECT_FALSE(xbase::workAreas().used("cmvts"));
    // Day 4: every building is settled, a zero total that still gets its row.
    // Day 3 has no co-ownership movement and is not computed for it.
    EXPECT_EQ(peak(), (std::vector<std::string>{"01/01/2024/100.00/A/40.00//0.00/",
                                                "02/01/2024/0.00//65.00/Z/0.00/",
                                                "03/01/2024/300.00/Z/0.00//0.00/",
                                                "04/01/2024/0.00//0.00/A/0.00/"}));
    // Where a column holds zero it takes the last total before it: management repeats 100 on day
    // 2, co-ownership 65 on days 3 and 4. Days 3 and 4 then both combine to 365, and "Z" goes to
    // the later one.
    p.pointe_commune();
    EXPECT_EQ(peak(), (std::vector<std::string>{"01/01/2024/100.00/A/40.00//140.00/A",
                                                "02/01/2024/100.00//65.00/Z/165.00/",
                                                "03/01/2024/300.00/Z/65.00//365.00/",
                                                "04/01/2024/300.00//65.00/A/365.00/Z"}));

    // Computed again over a shorter period, co-ownership keeps no total or
    // mark of the first computation.
    ASSERT_TRUE(p.pointe_syndic(d(2024, 1, 1), d(2024, 1, 2), folder("s")));
    xbase::setOrder("date", zd::kVekpointe);
    // The rows of days 3 and 4 stay in the table, with the co-ownership total back at zero and its
    // mark empty. The 65 that the combined step had carried there is gone too.
    EXPECT_EQ(rows(zd::kVekpointe, {"ddate", "ncredits", "maxmins"}),
              (std::vector<std::string>{"01/01/2024/40.00/A", "02/01/2024/65.00/Z",
                                        "03/01/2024/0.00/", "04/01/2024/0.00/"}));
}

// The call order matters: ouvrefichiers() opens the ledgers of the ticked rows, the two multi
// computations read them, and fermefichiers() closes them at the end.
TEST_F(Pointe, ChosenFoldersAddOnlyPositiveSumsAndCloseWhatTheyOpened) {
    // Day 1 takes 100 from folder 001 and 10 from 410009 in folder 002, whose debit of -20 is not
    // subtracted because the sum is not positive. On day 2 account 410005 is a creditor too, the
    // debits of folder 002 come to 50 - 20 = 30, and 190 - 30 gives 160.
    ledger("g/001", {{"410001", d(2024, 1, 1), 0, 100}});
    settings("g/001", "41", "411000");
    // A debtor group alone on day 1; a negative debit that a single folder
    // would subtract.
    ledger("g/002", {{"410005", d(2024, 1, 1), 50, 0},
                     {"410009", d(2024, 1, 1), -20, 10},
                     {"410005", d(2024, 1, 2), 0, 80}});
    settings("g/002", "41", "411000");
    // Code "DU" reads the ledger in the folder itself, "B7" the one in its subfolder. B9 is 10 in
    // debit on day 1 and does not count, leaving 40; on day 2 it stands at 20 and the total is 60.
    ledger("s", {{"450000", d(2024, 1, 1), 0, 40, "B1"}});
    ledger("s/B7", {{"450000", d(2024, 1, 1), 10, 0, "B9"}, {"450000", d(2024, 1, 2), 0, 30, "B9"}});
    // The rows cover a folder pair, a management folder alone, an unticked row, a co-ownership
    // folder alone, a repeated code and a ticked row without any code.
    table("", "liste",
          {{"SELECTION", Type::Logical, 1}, {"CODE", Type::Character, 3}, {"DOSK", Type::Character, 3}},
          {{l(true), t("001"), t("DU")},
           {l(true), t("002"), t("")},
           {l(false), t("003"), t("B7")},
           {l(true), t(""), t("B7")},
           {l(true), t("001"), t("")},
           {l(true), t(""), t("")}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(folder() + "liste", o);

    p.ouvrefichiers("liste", folder("g"), folder("s"));
    // A reference to the global list, not a copy. Slot 0 stays empty and the folders start at slot
    // 1. The unticked row, the repeated 001 and the blank row open no ledger.
    const auto& f = zd::globals().gaFichiersPointeMulti;
    EXPECT_EQ(f, (std::vector<std::array<std::string, 2>>{
                     {"", ""}, {"cmvtJ001", "cmvtKDU"}, {"cmvtJ002", ""}, {"", "cmvtKB7"}, {"", ""}}));
    EXPECT_EQ(zd::globals().gaParamDorsemi[2], (std::array<std::string, 3>{"41", "411000", "401000"}));

    ASSERT_TRUE(p.pointe_gerance_multi(d(2024, 1, 1), d(2024, 1, 2)));
    // Day 1: 100 + 10; day 2: credits 100 + 90, debits 30.
    EXPECT_EQ(gerance(), (std::vector<std::string>{"01/01/2024/110.00/A", "02/01/2024/160.00/Z"}));
    // The number shown is the slot index plus one, over the size of the list: folder 001 in slot 1
    // reads 2/5. Slot 3 has no management ledger and gets no text.
    EXPECT_EQ(journal->lignes,
              (std::vector<std::string>{"wait[] Pointe de garantie G\xe9rance",
                                        "text 01/01/2024 | Dossier n\xb0 2/5",
                                        "text 01/01/2024 | Dossier n\xb0 3/5",
                                        "text 02/01/2024 | Dossier n\xb0 2/5",
                                        "text 02/01/2024 | Dossier n\xb0 3/5",
                                        "text Fin du traitement G\xe9rance | ", "wait closed"}));

    ASSERT_TRUE(p.pointe_syndic_multi(d(2024, 1, 1), d(2024, 1, 2)));
    xbase::setOrder("date", zd::kVekpointe);
    EXPECT_EQ(rows(zd::kVekpointe, {"ddate", "ncredits", "maxmins"}),
              (std::vector<std::string>{"01/01/2024/40.00/A", "02/01/2024/60.00/Z"}));

    // Closes the four ledgers and empties the list of slots, but leaves "liste" open, since the
    // test itself opened that one.
    p.fermefichiers();
    for (const char* a : {"cmvtJ001", "cmvtJ002", "cmvtKDU", "cmvtKB7"})
        EXPECT_FALSE(xbase::workAreas().used(a)) << a;
    EXPECT_TRUE(xbase::workAreas().used("liste"));
    EXPECT_TRUE(zd::globals().gaFichiersPointeMulti.empty());
}

// No commouvt table is written in this test, so every amount has to come from the server.
TEST_F(Pointe, SqlLedgerOfTheFolderCountsLiveRowsAndAFolderChosenTwiceOnce) {
    TestSqlServer server;
    // Rows 1 and 5 are the ones that count. Row 2 has a nonzero Pk_Archive, row 3 belongs to
    // folder 002, row 4 to another folio and row 6 falls after the period. Their amounts differ,
    // so a wrongly included row shows in the total.
    server.db.sqlite(R"(
CREATE TABLE commouvt (pk_id INTEGER PRIMARY KEY, compte VARCHAR(12), Date2 DATETIME,
  Montantd NUMERIC(12,2), Montantc NUMERIC(12,2), Pk_Archive INT, Pk_Dossier CHAR(3), Pk_Folio CHAR(1));
INSERT INTO commouvt VALUES
  (1,'410001','2024-01-01 00:00:00',0,100,0,'001','G'),
  (2,'410001','2024-01-01 00:00:00',0,999,1,'001','G'),
  (3,'410001','2024-01-01 00:00:00',0,555,0,'002','G'),
  (4,'410001','2024-01-02 00:00:00',0,777,0,'001','S'),
  (5,'411000AB','2024-01-03 00:00:00',0,25.5,0,'001','G'),
  (6,'410001','2024-01-09 00:00:00',0,1,0,'001','G');
)");
    auto& g = zd::globals();
    // "O" selects the SQL ledger; the folder and folio then pick the rows of the single run.
    g.gcsql = "O";
    g.gcdossier = "001";
    g.gcfolio = "G";
    settings("g", "41", "411000");
    // Day 3 is 100 + 25.50 + 25.50 = 151, and day 5 is the end of the period reached from a day
    // without movement.
    ASSERT_TRUE(p.pointe_gerance(d(2024, 1, 1), d(2024, 1, 5), folder("g")));
    // The folio "S" row of day 2 is another folio: day 2 is not walked. On
    // day 3 the owner group 411000 and the tenant 411000AB are two rows.
    EXPECT_EQ(gerance(), (std::vector<std::string>{"01/01/2024/100.00/A", "03/01/2024/151.00/",
                                                   "05/01/2024/151.00/Z"}));
    EXPECT_TRUE(boxes->shown().empty());

    settings("g/001", "41", "411000");
    table("", "liste",
          {{"SELECTION", Type::Logical, 1}, {"CODE", Type::Character, 3}, {"DOSK", Type::Character, 3}},
          {{l(true), t("001"), t("")}, {l(true), t("001"), t("")}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(folder() + "liste", o);
    p.ouvrefichiers("liste", folder("g"), "");
    // With SQL a slot holds the folder code where the table variant holds an alias.
    EXPECT_EQ(g.gaFichiersPointeMulti,
              (std::vector<std::array<std::string, 2>>{{"", ""}, {"001", ""}, {"", ""}}));
    // 100 and not 200: the second row with code 001 adds nothing.
    ASSERT_TRUE(p.pointe_gerance_multi(d(2024, 1, 1), d(2024, 1, 1)));
    EXPECT_EQ(gerance(), (std::vector<std::string>{"01/01/2024/100.00/Z"}));
    p.fermefichiers();
}

}  // namespace
