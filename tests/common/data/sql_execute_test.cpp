#include <gtest/gtest.h>

#include "common/data/sql.h"
#include "platform/odbc/sql_fixture.h"
#include "platform/xbase/error.h"

namespace {

using testpeer::FakeOutcome;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

const std::string kRule = "\r" + std::string(40, '-') + "\r";
const char* kErrLog = "sqlErreurPOSTE1 # agent.log";
const char* kExecLog = "sqlExecutionPOSTE1 # agent.log";
const char* kMarker = "LOGSQLPOSTE1 # agent.OPT";

FakeOutcome lots(std::vector<std::string> numbers) {
    std::vector<std::vector<Value>> rows;
    for (auto& n : numbers) rows.push_back({Value::text(n)});
    return FakeOutcome::rowsOf({FieldDef{"NO_LOT", Type::Character, 10}}, rows);
}

class SqlExecute : public testpeer::SqlFixture {};

TEST_F(SqlExecute, ResultGoesIntoTheNamedCursorWhichBecomesCurrent) {
    driver.then(lots({"L001", "L002"}));
    EXPECT_EQ(s.sqlexecute("SELECT no_lot FROM jolot WHERE Pk_Archive = 0", "jolot", true), 1);
    auto* c = zd::sqlCursors().find("JOLOT");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->recordCount(), 2);
    EXPECT_EQ(zd::sqlCursors().currentName(), "JOLOT");
    // Own connection: opened with the settings, closed afterwards.
    ASSERT_EQ(driver.connectionStrings.size(), 1u);
    EXPECT_EQ(driver.connectionStrings[0],
              "DRIVER=SQL Server;SERVER=SRV01;UID=agent;PWD=s3cret;DATABASE=DORSEMI");
    EXPECT_EQ(driver.openSessions, 0);
    EXPECT_EQ(s.handle, 0);
    EXPECT_FALSE(exists(kErrLog));
    EXPECT_FALSE(exists(kExecLog));  // no marker file

    // A second result under the same name replaces the first.
    driver.then(lots({"L009"}));
    s.sqlexecute("SELECT no_lot FROM jolot", "jolot", true);
    EXPECT_EQ(zd::sqlCursors().find("jolot")->recordCount(), 1);
}

TEST_F(SqlExecute, StatementWithoutResultLeavesAnOpenCursorAlone) {
    driver.then(lots({"L001", "L002", "L003"}));
    s.sqlexecute("SELECT no_lot FROM jolot", "rappba", true);
    xbase::Cursor* before = zd::sqlCursors().find("rappba");
    touch(kMarker);
    driver.then(FakeOutcome::success());
    EXPECT_EQ(s.sqlexecute("DELETE FROM rappba WHERE pk_archive = 0", "rappba", true), 1);
    EXPECT_EQ(zd::sqlCursors().find("rappba"), before);
    EXPECT_EQ(before->recordCount(), 3);
    // The execution log counts the cursor that was already open.
    EXPECT_NE(readFile(kExecLog).find("Curseur : rappba - Contient          3 Enregistrements\r"),
              std::string::npos);
}

TEST_F(SqlExecute, FailedStatementShowsTheBoxAndWritesTheErrorLogByteForByte) {
    touch(kMarker);
    stepPerStatement = 0.5;
    driver.then(FakeOutcome::error(208, "[SQL Server]Invalid object name 'jolotx'."));
    boxes->answer(plat::ui::Ok);
    const std::string stmt = "  SELECT * FROM jolotx WHERE Pk_Archive = 0  ";
    EXPECT_EQ(s.sqlexecute(stmt, "jolot", true), -1);
    EXPECT_EQ(zd::sqlCursors().find("jolot"), nullptr);

    auto shown = boxes->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "ERREUR SQLEXEC");
    EXPECT_EQ(shown[0].icon, plat::ui::Icon::None);
    EXPECT_EQ(shown[0].buttons, plat::ui::Buttons::Ok);
    EXPECT_EQ(
        shown[0].text,
        "Cette requ\xeate n'a pas fonctionn\xe9 : \rSELECT * FROM jolotx WHERE Pk_Archive = 0\r\r"
        "Appel\xe9"
        "e depuis  : pentree\r\r208\r[SQL Server]Invalid object name 'jolotx'.");

    EXPECT_EQ(readFile(kErrLog), kRule +
                                     "Le 06/12/2026 \xe0 09:05:07\r"
                                     "Programme : /braluweb/pentree/sql.sqlexecute/sql.mlog\r"
                                     "Curseur : jolot\r"
                                     "Requ\xeate : " +
                                     stmt);
    EXPECT_EQ(readFile(kExecLog),
              kRule +
                  "Le 06/12/2026 09:05:07 - Requ\xeate ECHEC -> Dur\xe9"
                  "e =            0.50\r"
                  "Programme : /braluweb/pentree/sql.sqlexecute/sql.mlogexecution\r"
                  "Requ\xeate : " +
                  stmt +
                  "\r"
                  "Curseur : jolot - Contient          0 Enregistrements\r");

    int n = 0;
    std::string msg;
    s.sqlerror(n, msg);
    EXPECT_EQ(n, 208);
    EXPECT_EQ(msg, "[SQL Server]Invalid object name 'jolotx'.");

    // Blocks are appended: the next block's leading CR ends the previous statement.
    driver.then(FakeOutcome::error(0, "General error", "HY000"));
    boxes->answer(plat::ui::Ok);
    s.sqlexecute("UPDATE x SET a = 1", "x", true);
    std::string log = readFile(kErrLog);
    EXPECT_NE(log.find(stmt + kRule + "Le "), std::string::npos);
    EXPECT_EQ(log.find('\n'), std::string::npos);
    s.sqlerror(n, msg);
    EXPECT_EQ(n, zd::kSqlGenericError);  // no native number
}

TEST_F(SqlExecute, DeadlockVictimOnceThenSuccessIsSilent) {
    touch(kMarker);
    stepPerStatement = 1.25;
    driver.then(FakeOutcome::error(1205, "deadlock victim", "40001")).then(lots({"L001"}));
    EXPECT_EQ(s.sqlexecute("SELECT no_lot FROM jolot", "jolot", true), 1);
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_FALSE(exists(kErrLog));
    EXPECT_EQ(driver.executed.size(), 2u);
    EXPECT_EQ(zd::sqlCursors().find("jolot")->recordCount(), 1);
    // The duration covers both attempts.
    EXPECT_NE(readFile(kExecLog).find("Requ\xeate EXECUTEE -> Dur\xe9"
                                      "e =            2.50\r"),
              std::string::npos);
}

TEST_F(SqlExecute, DeadlockRetriesWarnAfterEachFurtherFailure) {
    driver.then(FakeOutcome::error(1205, "deadlock", "40001"))
        .then(FakeOutcome::error(1205, "deadlock", "40001"))
        .then(FakeOutcome::error(1205, "deadlock", "40001"))
        .then(lots({"L001"}));
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    EXPECT_EQ(s.sqlexecute("SELECT no_lot FROM jolot", "jolot", true), 1);
    auto shown = boxes->messages();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& b : shown) {
        EXPECT_EQ(b.text, "Un fichier est en cours d'utilisation, veuillez patienter...");
        EXPECT_EQ(b.title, "Erreur SQL");
        EXPECT_EQ(b.icon, plat::ui::Icon::Exclamation);
    }
    EXPECT_FALSE(exists(kErrLog));
}

TEST_F(SqlExecute, DeadlockRetriesAreBoundedAndAnotherErrorEndsThem) {
    for (int i = 0; i < zd::kDeadlockAttempts; ++i)
        driver.then(FakeOutcome::error(1205, "deadlock", "40001"));
    for (int i = 0; i < zd::kDeadlockAttempts - 2; ++i) boxes->answer(plat::ui::Ok);
    boxes->answer(plat::ui::Ok);  // the failure box
    EXPECT_EQ(s.sqlexecute("SELECT 1", "c", true), -1);
    EXPECT_EQ(driver.executed.size(), size_t(zd::kDeadlockAttempts));
    EXPECT_EQ(boxes->messages().back().title, "ERREUR SQLEXEC");
    EXPECT_TRUE(exists(kErrLog));
    EXPECT_TRUE(driver.script.empty());

    // The error is read again after each try: a lost connection is reported as itself.
    driver.executed.clear();
    driver.then(FakeOutcome::error(1205, "deadlock", "40001"))
        .then(FakeOutcome::error(10054, "Communication link failure", "08S01"));
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(s.sqlexecute("SELECT 1", "c", true), -1);
    EXPECT_EQ(driver.executed.size(), 2u);
    EXPECT_NE(boxes->messages().back().text.find("\r10054\rCommunication link failure"),
              std::string::npos);
}

TEST_F(SqlExecute, FailedOwnConnectionRunsNothingAndReportsOnce) {
    touch(kMarker);
    driver.refuseConnections = true;
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(s.sqlexecute("SELECT no_lot FROM jolot", "jolot", true), -1);
    EXPECT_TRUE(driver.executed.empty());
    auto shown = boxes->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "La connexion \xe0 la base SQL a \xe9"
              "chou\xe9 ...");
    EXPECT_EQ(shown[0].title, "Erreur SQL");
    EXPECT_EQ(shown[0].icon, plat::ui::Icon::None);
    EXPECT_EQ(readFile(kErrLog),
              kRule +
                  "Le 06/12/2026 \xe0 09:05:07\r"
                  "Programme : /braluweb/pentree/sql.sqlexecute/sql.sqlconnect/sql.mlog\r"
                  "Curseur : \r"
                  "Requ\xeate : La connexion \xe0 la base SQL a \xe9"
                  "chou\xe9 ...");
    EXPECT_NE(readFile(kExecLog).find("ECHEC"), std::string::npos);
    EXPECT_EQ(s.handle, 0);
    // Nothing of the password reaches a log or a box.
    EXPECT_EQ(readFile(kErrLog).find("s3cret"), std::string::npos);
    EXPECT_EQ(readFile(kExecLog).find("s3cret"), std::string::npos);
}

TEST_F(SqlExecute, CallerConnectionServesSeveralStatements) {
    s.sqlconnect();
    EXPECT_GT(s.handle, 0);
    driver.then(lots({"A"})).then(lots({"B"}));
    s.sqlexecute("SELECT 1", "c1", false);
    s.sqlexecute("SELECT 2", "c2", false);
    EXPECT_EQ(driver.connectionStrings.size(), 1u);
    EXPECT_EQ(driver.openSessions, 1);
    s.sqldeconnect();
    EXPECT_EQ(s.handle, 0);
    EXPECT_EQ(driver.openSessions, 0);

    // Without a connection a statement fails like any other.
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(s.sqlexecute("SELECT 3", "c3", false), -1);
    EXPECT_TRUE(exists(kErrLog));
}

TEST_F(SqlExecute, ExecutionLogFollowsItsMarkerFile) {
    s.sqlexecute("SELECT 1", "a", true);
    EXPECT_FALSE(exists(kExecLog));
    touch(kMarker);
    driver.then(lots({"L1", "L2"}));
    stepPerStatement = 0.004;
    s.sqlexecute("SELECT no_lot FROM jolot", "jolot", true);
    EXPECT_EQ(readFile(kExecLog),
              kRule +
                  "Le 06/12/2026 09:05:07 - Requ\xeate EXECUTEE -> Dur\xe9"
                  "e =            0.00\r"
                  "Programme : /braluweb/pentree/sql.sqlexecute/sql.mlogexecution\r"
                  "Requ\xeate : SELECT no_lot FROM jolot\r"
                  "Curseur : jolot - Contient          2 Enregistrements\r");
    std::filesystem::remove(dir / kMarker);
    s.sqlexecute("SELECT 2", "b", true);
    EXPECT_EQ(readFile(kExecLog).find("SELECT 2"), std::string::npos);
}

TEST_F(SqlExecute, NamedMarkersAreBoundFromTheCallersValues) {
    zd::SqlVariables vars;
    vars.set("lcnumero", Value::text("L'01"));
    vars.object("loLot").set("pk_dossier", Value::text("001"));
    s.sqlexecute(
        "SELECT * FROM jolot WHERE no_lot = ?lcnumero AND pk_dossier = ?loLot.pk_dossier AND x = "
        "'?y'",
        "jolot", true, &vars);
    ASSERT_EQ(driver.executed.size(), 1u);
    EXPECT_EQ(driver.executed[0].text,
              "SELECT * FROM jolot WHERE no_lot = ? AND pk_dossier = ? AND x = '?y'");
    ASSERT_EQ(driver.executed[0].params.size(), 2u);
    EXPECT_EQ(driver.executed[0].params[0].str(), "L'01");
    EXPECT_EQ(driver.executed[0].params[1].str(), "001");

    // An unknown name is a failed statement, not text sent to the server.
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(s.sqlexecute("SELECT * FROM jolot WHERE no_lot = ?lcautre", "jolot", true, &vars),
              -1);
    EXPECT_EQ(driver.executed.size(), 1u);
    EXPECT_NE(boxes->messages()[0].text.find("LCAUTRE"), std::string::npos);
}

TEST_F(SqlExecute, InstancesAreReachedThroughTheirGlobalNames) {
    auto other = std::make_shared<zd::sql>();
    other->Init(std::string("Compta"));
    EXPECT_EQ(other->objname, "Compta");
    zd::storeSqlGlobal("goSQLCompta", other);
    EXPECT_EQ(&zd::sqlGlobal("goSQLCompta"), other.get());
    EXPECT_EQ(&zd::sqlGlobal("goSQL"), &zd::goSQL());
    EXPECT_EQ(zd::goSQL().objname, "");
    EXPECT_THROW(zd::sqlGlobal("goSQLNone"), xbase::Error);
    other->Init();
    EXPECT_EQ(other->objname, "");
}

}  // namespace
