#include <gtest/gtest.h>

#include "common/data/methodes.h"
#include "platform/odbc/sql_fixture.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"

namespace {

using testpeer::FakeOutcome;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

const int32_t kMar4 = xbase::julianFromYmd(2025, 3, 4);

std::vector<FieldDef> rappbaColumns() {
    return {{"PK_ID", Type::Integer, 4},        {"COMPTE", Type::Character, 6},
            {"DATEOP", Type::DateTime, 8},      {"LIBELLE", Type::Character, 30},
            {"MONTANT", Type::Numeric, 12, 2},  {"POINTE", Type::Logical, 1},
            {"PK_DOSSIER", Type::Character, 3}, {"PK_FOLIO", Type::Character, 1},
            {"PK_ARCHIVE", Type::Integer, 4},   {"TIMESTAMP_COLUMN", Type::Memo, 0}};
}

class MethodesBuilders : public testpeer::SqlFixture {
  protected:
    void SetUp() override {
        SqlFixture::SetUp();
        zd::globals().gcdossier = "001";
        zd::globals().gcfolio = "G";
        peer = std::make_shared<zd::sql>();
        zd::storeSqlGlobal("goSQLTest", peer);
        m.Init(std::string("Test"));
        auto& o = scope.object("loRow");
        o.set("PK_ID", Value::integer(42));
        o.set("COMPTE", Value::text("512000"));
        o.set("DATEOP", Value::dateTime(0, 0));
        o.set("LIBELLE", Value::text("Loyer l'\xe9t\xe9"));
        o.set("MONTANT", Value::number(12.5, 12, 2));
        o.set("POINTE", Value::logical(true));
        o.set("PK_ARCHIVE", Value::integer(0));
        o.set("EXTRA", Value::text("not a column"));
    }
    void TearDown() override {
        // The named instance outlives the test: its session goes while the
        // scripted driver it belongs to is still there.
        zd::storeSqlGlobal("goSQLTest", nullptr);
        peer.reset();
        SqlFixture::TearDown();
    }
    FakeOutcome structure() { return FakeOutcome::rowsOf(rappbaColumns(), {}); }

    std::shared_ptr<zd::sql> peer;
    zd::Methodes m;
    zd::SqlVariables scope;
};

TEST(Mcv, LiteralsByType) {
    struct Case {
        Value v;
        const char* literal;
    } cases[] = {
        {Value::text("l'eau"), "l''eau"},
        {Value::text("  a b  "), "  a b  "},
        {Value::text("x'y'", true), "x''y''"},
        {Value::number(12.5), "12.50000"},
        {Value::number(-3), "-3.00000"},
        {Value::integer(42), "42.00000"},
        {Value::doubleValue(0.123456), "0.12346"},
        {Value::logical(true), "1"},
        {Value::logical(false), "0"},
        {Value::dateYmd(2025, 3, 4), "'04/03/2025'"},
        {Value::dateTime(kMar4, 10 * 3600000), "'04/03/2025'"},
        {Value::date(0), "null"},
        {Value::dateTime(0, 0), "null"},
        {Value::null(Type::Character), "null"},
        {Value(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(zd::Methodes::_mcv(c.v), c.literal);
    }
}

TEST_F(MethodesBuilders, UpdateSetsEveryCarriedColumnAndTheCurrentDossier) {
    driver.then(structure()).then(FakeOutcome::success());
    m._mgatherupdate("rappba", "loRow", scope);
    ASSERT_EQ(driver.executed.size(), 2u);
    EXPECT_EQ(driver.executed[0].text, "Select * From rappba where 1 = 0");
    const std::string expected =
        "Update rappba set COMPTE=?loRow.COMPTE,DATEOP= NULL "
        ",LIBELLE=?loRow.LIBELLE,MONTANT=?loRow.MONTANT,"
        "POINTE=?loRow.POINTE,PK_DOSSIER=?loRow.PK_DOSSIER,PK_FOLIO=?loRow.PK_FOLIO,PK_ARCHIVE=?"
        "loRow.PK_ARCHIVE"
        " where pk_id = ?loRow.pk_id";
    EXPECT_EQ(m._pgatherupdate, expected);
    EXPECT_EQ(m._pupdatablefieldlist,
              "COMPTE,DATEOP,LIBELLE,MONTANT,POINTE,PK_DOSSIER,PK_FOLIO,PK_ARCHIVE");
    EXPECT_EQ(m._pupdatenamelist,
              "COMPTE loRow.COMPTE,DATEOP loRow.DATEOP,LIBELLE loRow.LIBELLE,MONTANT "
              "loRow.MONTANT,POINTE "
              "loRow.POINTE,PK_DOSSIER loRow.PK_DOSSIER,PK_FOLIO loRow.PK_FOLIO,PK_ARCHIVE "
              "loRow.PK_ARCHIVE");
    // Values travel bound, the text unchanged.
    const auto& p = driver.executed[1].params;
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].str(), "512000");
    EXPECT_EQ(p[1].str(), "Loyer l'\xe9t\xe9");
    EXPECT_EQ(p[4].str(), "001");
    EXPECT_EQ(p[5].str(), "G");
    EXPECT_EQ(p[7].num(), 42);
    EXPECT_EQ(scope.findObject("loRow")->find("PK_DOSSIER")->str(),
              "001");  // written into the object
    EXPECT_FALSE(zd::sqlCursors().used("CrsStru_rappba"));
    EXPECT_FALSE(exists("sqlErreurPOSTE1 # agent.log"));
}

TEST_F(MethodesBuilders, InsertReturnsTheIdentityReadInTheSameBatch) {
    driver.then(structure())
        .then(FakeOutcome::rowsOf({{"EXP", Type::Numeric, 20}}, {{Value::number(77)}}));
    std::optional<double> id = m._mgatherinsert("rappba", "loRow", scope);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 77);
    EXPECT_EQ(m._pgatherinsert,
              "Insert into rappba "
              "(COMPTE,DATEOP,LIBELLE,MONTANT,POINTE,PK_DOSSIER,PK_FOLIO,PK_ARCHIVE) values "
              "(?loRow.COMPTE,NULL "
              ",?loRow.LIBELLE,?loRow.MONTANT,?loRow.POINTE,?loRow.PK_DOSSIER,?loRow.PK_FOLIO,"
              "?loRow.PK_ARCHIVE) ;SELECT SCOPE_IDENTITY()");
    EXPECT_EQ(driver.executed[1].params.size(), 7u);
    EXPECT_FALSE(zd::sqlCursors().used("CrsInsert"));
    EXPECT_TRUE(m.fieldCacheEmpty());                // filled for this call only
    EXPECT_EQ(driver.connectionStrings.size(), 2u);  // each statement its own connection
}

TEST_F(MethodesBuilders, FailedUpdateLogsASecondCopyWithTheValues) {
    driver.then(structure()).then(FakeOutcome::error(547, "conflict"));
    boxes->answer(plat::ui::Ok);
    m._mgatherupdate("rappba", "loRow", scope);
    std::string log = readFile("sqlErreurPOSTE1 # agent.log");
    const std::string copy =
        "Update rappba set COMPTE='512000',DATEOP= NULL ,LIBELLE='Loyer "
        "l''\xe9t\xe9',MONTANT=12.50000,POINTE=1,"
        "PK_DOSSIER='001',PK_FOLIO='G',PK_ARCHIVE=0.00000 where pk_id = 42.00000";
    EXPECT_NE(log.find("Curseur : rappba\rRequ\xeate : Update rappba set COMPTE=?loRow.COMPTE"),
              std::string::npos);
    const std::string second =
        "Programme : /braluweb/pentree/methodes._mgatherupdate/sql.mlog\rCurseur : rappba\r"
        "Requ\xeate : " +
        copy;
    ASSERT_GE(log.size(), second.size());
    EXPECT_EQ(log.substr(log.size() - second.size()), second);
}

TEST_F(MethodesBuilders, FailedStructureQueryInsertsNothing) {
    driver.then(FakeOutcome::error(208, "Invalid object name 'rappbx'."));
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    EXPECT_FALSE(m._mgatherinsert("rappbx", "loRow", scope));
    EXPECT_EQ(driver.executed.size(), 1u);
    auto shown = boxes->messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Probl\xe8me de requ\xeate sur rappbx dans methodes._mgather");
    EXPECT_EQ(shown[1].title, "Contr\xf4le");
    EXPECT_FALSE(scope.findObject("loRow")->has("PK_DOSSIER"));

    // An object name that names nothing is the caller's error, before any query.
    EXPECT_THROW(m._mgatherupdate("rappba", "loAbsent", scope), xbase::Error);
    EXPECT_EQ(driver.executed.size(), 1u);
}

TEST_F(MethodesBuilders, CachedFieldListSavesTheStructureQuery) {
    m.palistechamps = rappbaColumns();
    m.pnfieldcount = static_cast<int>(m.palistechamps.size());
    m._pupdatecmd = "kept";
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(m._mgatherinsert("rappba", "loRow", scope, true).value_or(-1),
              -1);  // no connection open
    EXPECT_TRUE(driver.executed.empty());
    peer->sqlconnect();
    driver.then(FakeOutcome::rowsOf({{"EXP", Type::Numeric, 20}}, {{Value::number(5)}}));
    EXPECT_EQ(m._mgatherinsert("rappba", "loRow", scope, true).value_or(-1), 5);
    EXPECT_EQ(driver.executed.back().text.rfind("Insert into rappba (COMPTE,", 0), 0u);
    EXPECT_EQ(driver.executed.size(), 1u);  // no structure query at all
    EXPECT_FALSE(m.fieldCacheEmpty());      // the caller's cache stays
    EXPECT_EQ(m._pupdatecmd, "kept");       // INSERT builds only its own lists
    peer->sqldeconnect();
}

TEST_F(MethodesBuilders, ScatterTimeToDateKeepsInsertAndUpdateStamps) {
    zd::sqlCursors().open("rappba", std::make_unique<xbase::MemCursor>(std::vector<FieldDef>{
                                        {"PK_ID", Type::Integer, 4},
                                        {"DATEOP", Type::DateTime, 8},
                                        {"DATEINSERT", Type::DateTime, 8},
                                        {"DATEVAL", Type::DateTime, 8, 0, true},
                                        {"LIBELLE", Type::Character, 10}}));
    zd::sqlCursors().open("other", std::make_unique<xbase::MemCursor>(std::vector<FieldDef>{}));
    const Value stamp = Value::dateTime(kMar4, 10 * 3600000);
    scope.set("dateop", stamp);
    scope.set("dateinsert", stamp);
    scope.set("dateval", Value::null(Type::DateTime));
    m._mscattertimetodate("rappba", scope);
    EXPECT_EQ(scope.variable("dateop")->type(), Type::Date);
    EXPECT_EQ(scope.variable("dateop")->julian(), kMar4);
    EXPECT_EQ(scope.variable("dateinsert")->type(), Type::DateTime);
    EXPECT_EQ(scope.variable("dateval")->type(), Type::Date);
    EXPECT_EQ(scope.variable("dateval")->julian(), 0);
    EXPECT_FALSE(scope.variable("dateval")->isNull());
    EXPECT_EQ(zd::sqlCursors().currentName(), "RAPPBA");

    auto& o = scope.object("loLigne");
    o.set("DATEOP", Value::dateTime(0, 0));
    o.set("DATEINSERT", stamp);
    m._mscattertimetodate("rappba", scope, std::string("loLigne"));
    EXPECT_EQ(o.find("DATEOP")->type(), Type::Date);
    EXPECT_EQ(o.find("DATEOP")->julian(), 0);
    EXPECT_EQ(o.find("DATEINSERT")->type(), Type::DateTime);
}

TEST_F(MethodesBuilders, ListsForTheCursorAdapter) {
    driver.then(FakeOutcome::rowsOf({{"PK_ID", Type::Integer, 4},
                                     {"NO_LOT", Type::Character, 10},
                                     {"PK_DOSSIER", Type::Character, 3},
                                     {"PK_ARCHIVE", Type::Integer, 4},
                                     {"timestamp_column", Type::Memo, 0}},
                                    {}));
    peer->sqlconnect();
    auto ca = m._mdeclarepropriete_ca("jolot", false, "0'1", "G", -1);
    EXPECT_EQ(m.oca, ca);
    EXPECT_EQ(driver.executed[0].text, "Select * From jolot where 1 = 0");
    EXPECT_FALSE(zd::sqlCursors().used("CrsT_jolot"));
    EXPECT_EQ(m._pdossierfolio, "O");
    EXPECT_EQ(m._pupdatablefieldlist, "NO_LOT,PK_DOSSIER,PK_ARCHIVE");
    EXPECT_EQ(m._pinsertcmdchamps, m._pupdatablefieldlist);
    EXPECT_EQ(
        m._pupdatenamelist,
        "NO_LOT ca_jolot.NO_LOT,PK_DOSSIER ca_jolot.PK_DOSSIER,PK_ARCHIVE ca_jolot.PK_ARCHIVE");
    EXPECT_EQ(
        m._pupdatecmd,
        "NO_LOT=?ca_jolot.NO_LOT,PK_DOSSIER=?ca_jolot.PK_DOSSIER,PK_ARCHIVE=?ca_jolot.PK_ARCHIVE");
    EXPECT_EQ(m._pinsertcmdvaleurs, "?ca_jolot.NO_LOT,?ca_jolot.PK_DOSSIER,?ca_jolot.PK_ARCHIVE");
    EXPECT_EQ(ca->DataSource, peer->handle);
    EXPECT_EQ(ca->Alias, "ca_jolot");
    // The dossier code is a quoted literal: its quote is doubled.
    EXPECT_EQ(ca->SelectCmd,
              "select pk_archive, * from jolot where pk_dossier= '0''1' and pk_Folio = 'G' and "
              "pk_Archive = 0 order by pk_id");
    EXPECT_EQ(ca->UpdateCmd,
              "update jolot set " + m._pupdatecmd + " where pk_id = ?ca_jolot.pk_id");
    EXPECT_EQ(ca->InsertCmd,
              "insert into jolot (NO_LOT,PK_DOSSIER,PK_ARCHIVE) values "
              "(?ca_jolot.NO_LOT,?ca_jolot.PK_DOSSIER,?ca_jolot.PK_ARCHIVE)");
    EXPECT_EQ(ca->InsertCmdRefreshCmd, "select pk_id from jolot where pk_id = @@IDENTITY");
    EXPECT_EQ(ca->DeleteCmd, "Update jolot set pk_Archive = 1 where pk_id=?ca_jolot.pk_id");
    EXPECT_EQ(ca->KeyFieldList, "pk_id");
    EXPECT_EQ(ca->FetchSize, 100);
    EXPECT_EQ(ca->MaxRecords, -1);
    peer->sqldeconnect();
}

TEST_F(MethodesBuilders, AdapterSelectCommands) {
    const std::vector<FieldDef> withDossier = {{"PK_ID", Type::Integer, 4},
                                               {"PK_FOLIO", Type::Character, 1}};
    const std::vector<FieldDef> without = {{"PK_ID", Type::Integer, 4},
                                           {"CODE", Type::Character, 4}};
    struct Case {
        bool dossier;
        bool archived;
        int max;
        const char* select;
    } cases[] = {
        {true, false, 50,
         "select pk_archive, * from (select top 50 * from jolot where pk_dossier= '001' and "
         "pk_Folio = 'G' and "
         "pk_Archive = 0 order by pk_id desc) as a order by a.pk_id"},
        {true, true, -1,
         "select pk_archive, * from jolot where pk_dossier= '001' and pk_Folio = 'G' order by "
         "pk_id"},
        {true, true, 50,
         "select pk_archive, * from (select top 50 * from jolot where pk_dossier= '001' and "
         "pk_Folio = 'G' order by "
         "pk_id desc) as a order by a.pk_id"},
        {false, true, 50, "select pk_archive, * from jolot where pk_Archive = 0"},
    };
    peer->sqlconnect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        driver.then(FakeOutcome::rowsOf(c.dossier ? withDossier : without, {}));
        auto ca = m._mdeclarepropriete_ca("jolot", c.archived, "001", "G", c.max);
        EXPECT_EQ(ca->SelectCmd, c.select);
        EXPECT_EQ(m._pdossierfolio, c.dossier ? "O" : "");
    }
    // An odd table name goes in brackets, never as bare text.
    driver.then(FakeOutcome::rowsOf(without, {}));
    auto odd = m._mdeclarepropriete_ca("lots; drop", false, "001", "G", -1);
    EXPECT_EQ(odd->SelectCmd, "select pk_archive, * from [lots; drop] where pk_Archive = 0");
}

}  // namespace

namespace {

class MethodesParamTables : public testpeer::SqlFixture {
  protected:
    void SetUp() override {
        SqlFixture::SetUp();
        letter = zd::globals().glogiciel;
        zd::globals().gcsql = "O";
        // Every statement gets an empty result shaped like the catalogue.
        driver.otherwise = FakeOutcome::rowsOf({{"GROUPE", Type::Character, 10},
                                                {"NOMTABLE", Type::Character, 30},
                                                {"TRI", Type::Character, 3},
                                                {"NOMTAG", Type::Character, 20},
                                                {"LISTECHAMP", Type::Character, 100}},
                                               {});
        zd::storeSqlGlobal("goSQLP", std::make_shared<zd::sql>());
        m.Init(std::string("P"));
    }
    void TearDown() override {
        zd::globals().glogiciel = letter;
        SqlFixture::TearDown();
    }
    std::vector<std::string> loaded() const {
        std::vector<std::string> out;
        for (const auto& e : driver.executed) out.push_back(e.text);
        return out;
    }
    std::string letter;
    zd::Methodes m;
};

TEST_F(MethodesParamTables, EachLetterLoadsItsGroupsThroughOneConnection) {
    struct Case {
        const char* letter;
        size_t statements;
        const char* first;
    } cases[] = {
        {"D", 2, "SELECT * FROM civilite WHERE Pk_Archive = 0"},
        {"K", 2, "SELECT * FROM civilite WHERE Pk_Archive = 0"},
        {"JM", 3, "SELECT * FROM jgroutab"},
        {"J", 1 + 13 + 1 + 1 + 2 + 1 + 2, "SELECT * FROM jgroutab"},
        {"L", 1 + 13 + 1 + 1 + 17 + 1 + 2, "SELECT * FROM jgroutab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        zd::globals().glogiciel = c.letter;
        driver.executed.clear();
        driver.connectionStrings.clear();
        zd::sqlCursors().closeAll();
        // The empty catalogue lacks every tag: each one is asked for and declined.
        for (int i = 0; i < 80; ++i) boxes->answer(plat::ui::No);
        m._mopentables();
        EXPECT_EQ(driver.connectionStrings.size(), 1u);
        EXPECT_EQ(driver.openSessions, 0);
        ASSERT_EQ(driver.executed.size(), c.statements);
        EXPECT_EQ(driver.executed[0].text, c.first);
        EXPECT_EQ(driver.executed.back().text, "SELECT * FROM cpville WHERE Pk_Archive = 0");
    }
}

TEST_F(MethodesParamTables, CloseLeavesTheCursorsThatOutliveTheWindow) {
    // Letter J: ecatprof, joavis, Message and the catalogue stay open.
    zd::globals().glogiciel = "J";
    for (int i = 0; i < 80; ++i) boxes->answer(plat::ui::No);
    m._mopentables();
    m._mclosetables();
    for (const char* open : {"ecatprof", "joavis", "Message", "Xgroutab"})
        EXPECT_TRUE(zd::sqlCursors().used(open)) << open;
    for (const char* closed : {"jobaux", "Jtypfisc", "Tva", "civilite", "cpville"})
        EXPECT_FALSE(zd::sqlCursors().used(closed)) << closed;

    // Letter L closes ecatprof and, when other code opened them, ltranshg and sparame.
    zd::sqlCursors().closeAll();
    zd::globals().glogiciel = "L";
    for (int i = 0; i < 80; ++i) boxes->answer(plat::ui::No);
    m._mopentables();
    s.sqlconnect();
    s.sqlexecute("SELECT 1", "ltranshg", false);
    s.sqlexecute("SELECT 1", "sparame", false);
    s.sqldeconnect();
    m._mclosetables();
    for (const char* open : {"joavis", "lparame", "Xgroutab"})
        EXPECT_TRUE(zd::sqlCursors().used(open)) << open;
    for (const char* closed : {"ecatprof", "ltranshg", "sparame", "lmail"})
        EXPECT_FALSE(zd::sqlCursors().used(closed)) << closed;
}

}  // namespace
