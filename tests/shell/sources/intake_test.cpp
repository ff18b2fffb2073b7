// Listing intake over a start folder with real tables: the register plsbi
// (with its key tags), ptr, prp, psr and the packages' own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>

#include "common/data/sql.h"
#include "platform/odbc/sqlite_peer.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "shell/kit/erreur.h"
#include "shell/kit/tables.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"
#include "shell/sources/liaison_fixture.h"

namespace {

namespace fs = std::filesystem;
using liaisontest::PrpLine;
using xbase::Type;
using xbase::Value;

// A register record reduced to what the tests compare. The defaults br=2 and a2=0 are what intake
// gives a newly found, available listing, except for source 010, where br starts at 1.
struct Row {
    std::string source, mandataire, numero, numk;
    int br = 2, a2 = 0;
    bool f = false;
    int dt = 0;  // julian of dt_tr_f
    bool aTr = false, aSup = false;
    // Compares all members, so one differing flag or date is enough to fail a test.
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints rows with it when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.source << "|" << r.mandataire << "|" << r.numero << "|" << r.numk
              << " br=" << r.br << " a2=" << r.a2 << " f=" << r.f << " dt=" << r.dt
              << " aTr=" << r.aTr << " aSup=" << r.aSup;
}

// Turns the calls of an intake on its progress window into lines of text, so their order and
// captions can be compared as one list.
class RecordingProgress : public zd::IntakeProgress {
  public:
    explicit RecordingProgress(std::vector<std::string>& log) : log_(log) {}
    void setlib(const std::string& t) override { log_.push_back("lib " + t); }
    void show() override { log_.push_back("show"); }
    void setcntmax(long long n) override { log_.push_back("max " + std::to_string(n)); }
    // Only the latest count is kept, as a line per step would swamp the log; the destructor writes
    // it out.
    void setcnt(long long n) override { last_ = n; }
    void affiche() override {}
    // The "end" line appears when the intake releases its window, so it also proves that the
    // window was released.
    ~RecordingProgress() override { log_.push_back("end " + std::to_string(last_)); }

  private:
    // A reference to the fixture's vector, which must outlive this object because the destructor
    // still writes to it.
    std::vector<std::string>& log_;
    // Stays at -1 if no count is ever set, which makes "end -1" distinct from a genuine "end 0".
    long long last_ = -1;
};

// The column order matters: ebien fills the records by position, with type, mandataire, number and
// progress code.
const std::vector<xbase::FieldDef> kEbien = {{"TYPE_TRANS", Type::Character, 20, 0},
                                             {"MANDATAIRE", Type::Character, 6, 0},
                                             {"NUMERO", Type::Character, 8, 0},
                                             {"AVANCEMNT", Type::Character, 3, 0}};

// Fixture with an empty, indexed register and an empty bralvelc table; each test then adds the
// types, folders and source tables it needs before calling pentree.
class Intake : public liaisontest::Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        makeTable("plsbi");
        // The tags are built on the table just created, so this has to follow makeTable.
        tags("plsbi");
        makeTable("bralvelc");
        hooks_.progress = [this] { return std::make_unique<RecordingProgress>(log_); };
        // The source list is global to the program; clearing it here and in TearDown keeps one
        // test's sources out of the next.
        zd::gasources().clear();
    }
    void TearDown() override {
        // The error handler is global as well. It is removed, and its folder and cancel action
        // reset, before the base class takes down the machine they refer to.
        zd::ErrorHandler::remove();
        zd::ErrorHandler::setLogFolder({});
        zd::ErrorHandler::setCancelAction({});
        zd::gasources().clear();
        Machine::TearDown();
    }

    fs::path table(const std::string& name) const { return root_ / "c" / "ZELBOR" / "DATA" / name; }

    // The layout's tags, written into the table's structural index.
    void tags(const char* name) {
        xbase::WorkAreas& w = xbase::workAreas();
        xbase::UseOptions o;
        // A private alias in a free area leaves any table that is already open undisturbed.
        o.alias = "FIXTAGS";
        o.exclusive = true;
        o.area = xbase::kFreeArea;
        w.use(table(std::string(name) + ".dbf").string(), o);
        // Tags come from the application's own layout, so the test index has the same keys as the
        // one the program expects.
        for (const zd::TagSpec& t : zd::applicationLayout(name)->tags)
            xbase::indexOn({t.name, t.expression, "", false, false}, "FIXTAGS");
        w.close("FIXTAGS");
    }

    void registerRows(const std::vector<Row>& rows) {
        std::vector<std::vector<Value>> out;
        for (const Row& r : rows) {
            // Values go in by position, in the column order of plsbi. The f flag fills two
            // neighbouring logical columns, while reg reads back only tr_able_f.
            out.push_back({Value::text(r.source), Value::text(r.mandataire), Value::text(r.numero),
                           Value::text(r.numk), Value::number(r.br), Value::number(r.a2),
                           Value::number(0), Value::number(0), Value::number(0),
                           Value::logical(r.f), Value::logical(r.f), Value::logical(r.aTr),
                           Value::logical(r.aSup), Value::date(r.dt)});
        }
        // A register still open under this alias is closed first, because the table is reopened
        // for exclusive use.
        xbase::workAreas().close("plsbi");
        xbase::WorkAreas& w = xbase::workAreas();
        xbase::UseOptions o;
        o.alias = "plsbi";
        o.exclusive = true;
        o.area = xbase::kFreeArea;
        w.use(table("plsbi.dbf").string(), o);
        for (const auto& r : out) w.cursor("plsbi").appendRecord(r);
        w.close("plsbi");
    }

    // The register in key order (closed first, so the file is what is read),
    // with the count of physical and deleted records.
    std::vector<Row> reg(int64_t* physical = nullptr) {
        xbase::workAreas().closeAll();
        auto t = xbase::Table::open(table("plsbi.dbf").string());
        std::vector<Row> out;
        // The record count includes rows marked as deleted; comparing it with the size of the
        // result shows whether the table was packed.
        if (physical) *physical = t->recordCount();
        for (int64_t i = 1; i <= t->recordCount(); ++i) {
            t->go(i);
            if (t->deleted()) continue;
            // Only trailing blanks go. Leading ones are part of the key, so lot 12 reads back as "
            // 12".
            auto s = [&](const char* f) { return std::string(xbase::trimRight(t->get(f).str())); };
            Row r;
            r.source = s("source");
            r.mandataire = s("mandataire");
            r.numero = s("numero");
            r.numk = s("numk");
            r.br = int(t->get("tr_able_br").num());
            r.a2 = int(t->get("tr_able_a2").num());
            r.f = t->get("tr_able_f").boolean();
            r.dt = t->get("dt_tr_f").julian();
            r.aTr = t->get("a_tr_f").boolean();
            r.aSup = t->get("a_sup_f").boolean();
            out.push_back(r);
        }
        // Expected lists must be written in this order: source, mandataire, numero, numk. It makes
        // the result independent of the physical order of the records.
        std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) {
            return std::tie(a.source, a.mandataire, a.numero, a.numk) <
                   std::tie(b.source, b.mandataire, b.numero, b.numk);
        });
        return out;
    }

    void ebien(const std::string& folder, const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::vector<Value>> v;
        // Each row must supply four strings, as they are read by index without a check.
        for (const auto& r : rows)
            v.push_back(
                {Value::text(r[0]), Value::text(r[1]), Value::text(r[2]), Value::text(r[3])});
        dbf(folder + "ebien.dbf", kEbien, v);
    }

    // The number of answers is the number of errors a test expects; a pendingAnswers of zero
    // afterwards shows that all of them were reported.
    void handlerAnsweringOk(int answers) {
        zd::ErrorHandler::setLogFolder(root_.string());
        // Cancelling would throw and so leave the intake, which makes an unexpected Cancel visible
        // in the test.
        zd::ErrorHandler::setCancelAction([] { throw std::runtime_error("cancelled"); });
        for (int i = 0; i < answers; ++i) boxes_->answer(plat::ui::Ok);
        zd::ErrorHandler::install();
    }

    std::vector<std::string> log_;
    // Handed to every pentree call; SetUp gives it a factory that creates a new recorder over log_
    // each time.
    zd::IntakeHooks hooks_;
};

const std::string kBralune = "C:\\BRALUNE\\DATA\\";

// The agency package's sales and rentals: modes kept, new rows with their
// defaults, unavailable listings reset, vanished and other-agency rows and
// rows of unnamed sources removed, nothing deleted left behind.
TEST_F(Intake, AgencyPackageRegisterFollowsTheSource) {
    // S has an empty source, so the seasonal rental S1 has nowhere to go and must not reach the
    // register.
    types({{"V", "001"}, {"L", "001"}, {"S", ""}});
    zd::gasources() = {"001"};
    addPrp({"001", "D", "", true, kBralune});
    // Sets the folder's dossier code to AG0001. Rows of another mandataire count as another
    // agency's, which excludes V9.
    mem(kBralune + "gwdoss.mem", {{"doss_code", "AG0001"}});
    ebien(kBralune, {{"Vente", "AG0001", "V1", ""},
                     {"", "AG0001", "V2", "ACT"},  // new, unavailable
                     {"location", "AG0001", "L1", ""},
                     {"Location saisonnière", "AG0001", "S1", ""},  // no source for S
                     {"Vente", "AG0002", "V9", ""},                 // other agency
                     {"vente", "AG0001", "V3", "RET"},              // turned RET
                     {"Bureaux", "AG0001", "X1", ""}});             // no transaction matches
    const int day = xbase::julianFromYmd(2024, 3, 1);
    // V3 starts as published, with f, a date and a_tr_f set, so that its turn to RET shows
    // everything a withdrawal has to reset.
    registerRows({{"001", "AG0001", "V1", "", 3, 1},
                  {"001", "AG0001", "V3", "", 3, 2, true, day, true, false},
                  {"001", "AG0001", "GONE", "", 3, 0},
                  {"001", "AG0002", "V9", "", 2, 0},  // other agency
                  {"004", "GS", "   12", "", 2, 0},   // source no type names
                  {"001", "", "V7", "", 2, 0}});      // no dossier code
    zd::pentree(hooks_);

    int64_t physical = 0;
    // V1 keeps its modes 3 and 1. V2 is new but unavailable, so br is 0 and a_sup_f stays off. V3
    // loses its br, flag and date but keeps a2=2, and a_sup_f comes on because it had been
    // published.
    std::vector<Row> expected = {{"001", "AG0001", "L1", "", 2, 0},
                                 {"001", "AG0001", "V1", "", 3, 1},
                                 {"001", "AG0001", "V2", "", 0, 0},
                                 {"001", "AG0001", "V3", "", 0, 2, false, 0, false, true}};
    EXPECT_EQ(reg(&physical), expected);
    // Six rows at the start, four removed (GONE, V9, the 004 row and V7) and two added (L1 and V2)
    // leave four physical records.
    EXPECT_EQ(physical, 4) << "deleted rows are packed away";
}

TEST_F(Intake, SecondIntakeLeavesTheRegisterByteIdentical) {
    types({{"V", "001"}, {"L", "001"}});
    zd::gasources() = {"001"};
    addPrp({"001", "D", "", true, kBralune});
    ebien(kBralune, {{"Vente", "000001", "V1", ""}, {"Location", "000001", "L1", "RET"}});
    // OLD is missing from the source, so the first intake has a removal to carry out and the
    // comparison starts from a register that has already been cleaned.
    registerRows({{"001", "000001", "OLD", "", 2, 0}});
    zd::pentree(hooks_);
    // Closing the tables puts any pending writes on disk before the bytes are read; the same is
    // done after the second run.
    xbase::workAreas().closeAll();
    std::string dbf = read("C:\\ZELBOR\\DATA\\plsbi.dbf"),
                cdx = read("C:\\ZELBOR\\DATA\\plsbi.cdx");
    ASSERT_EQ(reg().size(), 2u);
    zd::pentree(hooks_);
    xbase::workAreas().closeAll();
    // Comparing bytes also catches changes that a comparison of rows would miss, such as a
    // rewritten header, a moved record or a rebuilt index.
    EXPECT_EQ(read("C:\\ZELBOR\\DATA\\plsbi.dbf"), dbf);
    EXPECT_EQ(read("C:\\ZELBOR\\DATA\\plsbi.cdx"), cdx);
}

// A source whose table cannot be read (a share that is not there) keeps its
// register rows; the error goes to the handler, once for the import and
// once for the prune pass.
TEST_F(Intake, UnreadableSourceKeepsItsRows) {
    types({{"V", "001"}});
    zd::gasources() = {"001"};
    // The folder is declared but no ebien table is put in it, so both passes fail on opening the
    // source.
    addPrp({"001", "D", "", true, kBralune});
    registerRows({{"001", "000001", "V1", "", 3, 2}, {"001", "000001", "V2", "", 1, 0}});
    handlerAnsweringOk(2);
    zd::pentree(hooks_);
    // Both answers are used up: one for the import error, one for the prune error.
    EXPECT_EQ(boxes_->pendingAnswers(), 0u);
    // An empty read must not be taken for an empty source, which would have removed both rows.
    std::vector<Row> expected = {{"001", "000001", "V1", "", 3, 2},
                                 {"001", "000001", "V2", "", 1, 0}};
    EXPECT_EQ(reg(), expected);
}

TEST_F(Intake, AgencyFilterOffTakesEveryMandataireAndOnRemovesThemLater) {
    types({{"V", "001"}});
    zd::gasources() = {"001"};
    addPrp({"001", "D", "", true, kBralune});
    ebien(kBralune, {{"Vente", "000001", "A", ""}, {"Vente", "000002", "B", ""}});
    // With the filter off, mandataire 000002 enters the register. Once it is on again, B is
    // removed although the source still lists it, and A of 000001 remains.
    zd::globals().glfiltreag = false;
    zd::pentree(hooks_);
    EXPECT_EQ(reg().size(), 2u);
    zd::globals().glfiltreag = true;
    zd::pentree(hooks_);
    std::vector<Row> expected = {{"001", "000001", "A", "", 2, 0}};
    EXPECT_EQ(reg(), expected);
}

// Rows of 001-003 whose source has no data folder left are kept.
TEST_F(Intake, AgencyRowsWithoutAnyFolderStay) {
    types({{"V", "002"}});
    zd::gasources() = {"002"};
    // The filter is off so that it cannot influence the outcome; the row's fate depends only on
    // the source having no folder.
    zd::globals().glfiltreag = false;
    registerRows({{"002", "000001", "V1", "", 3, 0}});
    zd::pentree(hooks_);
    EXPECT_EQ(reg().size(), 1u);
}

// jolot says which lots exist and jolot2 whether they are free; the two are matched on NO_LOT and
// NO_LOT2.
const std::vector<xbase::FieldDef> kJolot = {{"NO_LOT", Type::Numeric, 6, 0}};
const std::vector<xbase::FieldDef> kJolot2 = {{"NO_LOT2", Type::Numeric, 6, 0},
                                              {"DISPO", Type::Logical, 1, 0}};

// Lots of the rental package: rentals only, availability from jolot2, the
// mandataire is the folder's dossier code and the number is padded to 5.
TEST_F(Intake, RentalLotsAvailabilityAndFolders) {
    // V names source 004 too, yet each lot must appear once, as a rental.
    types({{"L", "004"}, {"V", "004"}});
    const std::string gs = "C:\\LOC\\TRAV\\", hg = "C:\\LOC\\HIST\\";
    addPrp({"004", "D", "GS", true, gs});
    // The false flag makes this folder inactive, and no tables are created for it.
    addPrp({"004", "D", "HG", false, hg});
    dbf(gs + "jolot.dbf", kJolot, {{Value::number(12)}, {Value::number(13)}, {Value::number(14)}});
    dbf(gs + "jolot2.dbf", kJolot2,
        {{Value::number(12), Value::logical(true)}, {Value::number(13), Value::logical(false)}});
    // Two kinds of absence are told apart: HG still has a prp row but is inactive, so its lot
    // goes, while XX has no prp row at all and its lot stays.
    registerRows({{"004", "GS", "   12", "", 3, 1},
                  {"004", "GS", "   99", "", 3, 1},    // lot gone
                  {"004", "HG", "    5", "", 3, 1},    // folder now inactive
                  {"004", "XX", "    7", "", 3, 1}});  // folder row no longer exists
    zd::pentree(hooks_);
    // Lot 12 keeps its modes. Lots 13 and 14 are new with br=0, since a missing jolot2 row counts
    // the same as a false dispo.
    std::vector<Row> expected = {{"004", "GS", "   12", "", 3, 1},
                                 {"004", "GS", "   13", "", 0, 0},  // dispo false
                                 {"004", "GS", "   14", "", 0, 0},  // no jolot2 row
                                 {"004", "XX", "    7", "", 3, 1}};
    EXPECT_EQ(reg(), expected);
}

// Lots on the SQL server: the folder's dossier and folio as parameters,
// archived rows left out, one statement per folder and one for the prune.
TEST_F(Intake, RentalLotsInSqlMode) {
    // A SQLite database plays the part of the server. Declared first, it is destroyed last, after
    // the connection has been closed and the environment restored.
    testpeer::SqliteDb db;
    db.sqlite(R"(
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot VALUES (1,'L1','001','G',0),(2,'L2','001','G',0),(3,'L3','001','G',1),(4,'L4','002','G',0),(5,'L5','001','S',0);
CREATE TABLE jolot2 (pk_id INTEGER PRIMARY KEY, no_lot2 VARCHAR(10), dispo BIT, pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot2 VALUES (1,'L1',1,'001','G',0),(2,'L2',0,'001','G',0),(3,'L4',1,'002','G',0);
)");
    // The environment is shared by the whole program, and the lambda set next refers to the local
    // db, so the original must be put back before the test ends.
    zd::SqlEnvironment saved = zd::sqlEnvironment();
    zd::sqlEnvironment().currentFolder = [&] { return db.dir(); };
    zd::sqlEnvironment().workstation = [] { return std::string("POSTE1 # agent"); };
    zd::sql& s = zd::goSQL();
    s.serveur = "SRV01";
    s.user = "agent";
    s.mdp = "s3cret";
    s.base = db.file();
    // "O" switches the lot reading from the folder's tables to the SQL server; the folder path
    // below is never given any files.
    zd::globals().gcsqldorsemi = "O";
    types({{"L", "004"}});
    // The name G001 carries both parameters: folio G and dossier 001. Of the five lots, L3 is
    // archived, L4 belongs to dossier 002 and L5 to folio S, which leaves L1 and L2.
    addPrp({"004", "D", "G001", true, "C:\\DORSEMI\\G001\\"});
    registerRows({{"004", "G001", "   L1", "", 3, 1},
                  {"004", "G001", "   L9", "", 3, 1},
                  {"004", "G001", "   L4", "", 3, 1}});
    zd::pentree(hooks_);
    // Disconnects while the connection settings are still in place, then clears them for later
    // tests.
    s.sqldeconnect();
    s.serveur = s.user = s.mdp = s.base = "";
    zd::sqlEnvironment() = saved;
    std::vector<Row> expected = {
        {"004", "G001", "   L1", "", 3, 1},
        {"004", "G001", "   L2", "", 0, 0}};  // dispo 0; L4 is another dossier's
    EXPECT_EQ(reg(), expected);
}

// Velcomira: numbers without their first two characters, genres and
// transactions filtered, nothing for seasonal rentals.
TEST_F(Intake, VelcomiraExportRows) {
    types({{"L", "009"}, {"V", "009"}, {"S", "009"}});
    addPrp({"009", "D", "", true, "C:\\BRALUNE.INT\\"});
    auto row = [](const char* n, const char* tr, const char* g) {
        std::vector<Value> r = {Value::text(n), Value::text("AG"), Value::text(tr), Value::text(g)};
        return r;
    };
    // VE1001 becomes 1001 and LO2002 becomes 2002. VE1002 is dropped for its genre x, while the
    // lower-case v, m and i show that letter case does not matter.
    appendRows("bralvelc", {row("VE1001", "V", "A"), row("VE1002", "v", "x"),
                            row("LO2001", "L", "m"), row("LO2002", "v", "i")});
    registerRows({{"009", "000009", "GONE", "", 3, 0}, {"009", "000009", "1001", "", 3, 2}});
    zd::pentree(hooks_);
    // The mandataire is 000009 for every row, not the AG found in the export. 1001 keeps its modes
    // and GONE is pruned.
    std::vector<Row> expected = {{"009", "000009", "1001", "", 3, 2},
                                 {"009", "000009", "2001", "", 2, 0},
                                 {"009", "000009", "2002", "", 2, 0}};
    EXPECT_EQ(reg(), expected);
}

// The last three widths, 6, 5 and 4, are the ones numk is padded to, 15 characters in all: 12, 3
// and 7 give 000012, 00003 and 0007.
const std::vector<xbase::FieldDef> kHklot = {{"LT_DDEP", Type::Date, 8, 0},
                                             {"LT_IMM", Type::Character, 6, 0},
                                             {"LT_LOCAL", Type::Character, 5, 0},
                                             {"LT_LOT", Type::Character, 4, 0}};

// Quilvana: numk zero-padded, slot-1 default 1, lots with a departure date
// left out under DateVente "O" without losing their row, never pruned.
TEST_F(Intake, QuilvanaLotsByNumk) {
    types({{"A", "010"}});
    const std::string ss = "C:\\QUILVANA\\DATA\\";
    addPrp({"010", "D", "SS", true, ss});
    // With this setting a lot that has a departure date counts as sold and is not read; the zero
    // date of lot 7 is an empty date.
    file("C:\\ZELBOR\\param.ini", "[QUILVANA]\r\nDateVente=O\r\n");
    dbf(ss + "hklot.dbf", kHklot,
        {{Value::date(0), Value::text("12"), Value::text(" 3"), Value::text("7")},
         {Value::dateYmd(2024, 1, 5), Value::text("12"), Value::text("3"), Value::text("8")}});
    registerRows({{"010", "SS", "", "000012000030008", 3, 1},    // sold: stays
                  {"010", "SS", "", "999999999999999", 0, 0}});  // not in hklot: stays
    zd::pentree(hooks_);
    // Lot 7 enters with br=1, where other sources give 2. The sold lot and the unknown one keep
    // their rows untouched.
    std::vector<Row> expected = {{"010", "SS", "", "000012000030007", 1, 0},
                                 {"010", "SS", "", "000012000030008", 3, 1},
                                 {"010", "SS", "", "999999999999999", 0, 0}};
    EXPECT_EQ(reg(), expected);
}

// Dulvaren affairs: one register row whatever the type that read them;
// the agency number and the affair type filter.
TEST_F(Intake, DulvarenAffairsFromTheView) {
    // V and L both lead to 007, so the same view is read for two types and affair 7 must still
    // give a single row.
    types({{"V", "007"}, {"L", "007"}});
    zd::globals().gndoss007 = 42;
    std::vector<xbase::FieldDef> f = {{"NUMEROAGENCE", Type::Numeric, 6, 0},
                                      {"NUMEROAFFAIRE", Type::Numeric, 8, 0},
                                      {"TYPE", Type::Character, 1, 0}};
    // An in-memory cursor under the alias affaire takes the place of the linked view, so no
    // package has to be installed for this test.
    auto view = std::make_shared<xbase::MemCursor>(
        f,
        std::vector<std::vector<Value>>{{Value::number(42), Value::number(7), Value::text("a")},
                                        {Value::number(42), Value::number(8), Value::text("z")},
                                        {Value::number(41), Value::number(9), Value::text("a")}});
    xbase::workAreas().useCursor(view, "affaire");
    addPrp({"007", "D", "", true, "C:\\DULVAREN\\DATA\\"});
    registerRows({{"007", "000042", "000003", "", 3, 0}});
    zd::pentree(hooks_);
    // Agency 42 and affair 7 become "000042" and "000007". Affair 8 falls to its type z, affair 9
    // to agency 41, and 000003 is pruned as absent from the view.
    std::vector<Row> expected = {{"007", "000042", "000007", "", 2, 0}};
    EXPECT_EQ(reg(), expected);
}

TEST_F(Intake, ProgressCaptionsAndAZeroMaximum) {
    types({{"V", "001"}});
    zd::gasources() = {"001"};
    // Names a source that no type uses; the expected log has no caption for it.
    appendRows("psr", {{Value::text("002"), Value::text("Ovrin")}});
    addPrp({"001", "D", "", true, kBralune});
    ebien(kBralune, {});
    zd::pentree(hooks_);
    // A source without rows still runs both passes, each announcing a maximum of 0. "end 0" shows
    // that the counter was set, as an untouched one would give -1.
    std::vector<std::string> expected = {
        "lib " + plat::text::cp("Récupération des affaires ..."),
        "show",
        "max 0",
        "lib " + plat::text::cp("Récupération des affaires : Bralune - ..."),
        "lib " + plat::text::cp("Recherche des affaires supprimées..."),
        "max 0",
        "end 0"};
    EXPECT_EQ(log_, expected);
}

TEST(IntakeKeys, Helpers) {
    // An empty transaction type is accepted for V, blanks and letter case are ignored, and a
    // seasonal rental belongs to S and not to L.
    struct Case {
        const char* tr;
        const char* typeTrans;
        bool taken;
    } cases[] = {{"V", "", true},
                 {"V", " Vente maison ", true},
                 {"V", "Location", false},
                 {"L", "LOCATION", true},
                 {"L", "location saisonnière", false},
                 {"S", "Saisonnier", true},
                 {"S", "location", false},
                 {"A", "bureaux", true}};
    for (const Case& c : cases)
        EXPECT_EQ(zd::typeTransMatches(c.tr, plat::text::cp(c.typeTrans)), c.taken)
            << c.tr << " " << c.typeTrans;
    // Each part is trimmed and then padded with zeros to its own width: 000012, 00003 and 0045.
    EXPECT_EQ(zd::numk010(" 12", "3 ", "45"), "000012000030045");
    // A part that is too long is kept whole, so seven digits followed by two empty parts give 16
    // characters instead of 15.
    EXPECT_EQ(zd::numk010("1234567", "", ""), "1234567000000000");
    EXPECT_EQ(zd::zeroPadded(42, 6), "000042");
    // The width is a minimum: a longer number is returned uncut.
    EXPECT_EQ(zd::zeroPadded(1234567, 6), "1234567");
    // A leading blank before the code is ignored, but case counts: "ret" in the next loop leaves
    // the listing available.
    for (const char* a : {"COM", "ACT", "RET", "EST", " RET"})
        EXPECT_TRUE(zd::avancementUnavailable(a)) << a;
    for (const char* a : {"", "VEN", "ret"}) EXPECT_FALSE(zd::avancementUnavailable(a)) << a;
}

}  // namespace
