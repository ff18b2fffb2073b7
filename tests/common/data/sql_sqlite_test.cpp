// goSQL over unixODBC and the SQLite driver standing in for SQL Server: the
// statements that the intake, the selection and the preparation send.
#include <gtest/gtest.h>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "platform/odbc/sqlite_peer.h"
#include "platform/ui/scriptedboxes.h"

namespace {

using xbase::Type;
using xbase::Value;

class SqlOverSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::sqlEnvironment();
        zd::sqlEnvironment().currentFolder = [this] { return db.dir(); };
        zd::sqlEnvironment().workstation = [] { return std::string("POSTE1 # agent"); };
        zd::setSqlDriver(nullptr);
        s.serveur = "SRV01";
        s.user = "agent";
        s.mdp = "s3cret";
        s.base = db.file();
        db.sqlite(R"(
CREATE TABLE lparame (pk_id INTEGER PRIMARY KEY, rep_trav VARCHAR(60), rep_fic VARCHAR(60), rep_phot VARCHAR(60), pk_archive INT);
INSERT INTO lparame VALUES (1, 'C:\OLD\TRAV  ', 'C:\OLD\FIC', 'C:\OLD\PHOTO', 1);
INSERT INTO lparame VALUES (2, 'D:\DORSEMI\TRAV  ', 'D:\DORSEMI\FIC', NULL, 0);
CREATE TABLE jdossier (pk_id INTEGER PRIMARY KEY, code CHAR(3), actif BIT, pk_archive INT);
INSERT INTO jdossier VALUES (1,'001',1,0),(2,'002',0,0),(3,'003',1,1),(4,'004',1,0);
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10), num_mandat VARCHAR(10), nos_prop VARCHAR(8),
  nos_locact VARCHAR(8), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot VALUES (1,'L1','M1','P1','T1','001','G',0),(2,'L2','M2','P2','','001','G',0),
  (3,'L3','M3','P1',NULL,'001','G',1),(4,'L1','M9','P9',NULL,'002','G',0),(5,'L5','M5','P1',NULL,'001','S',0);
CREATE TABLE jolot2 (pk_id INTEGER PRIMARY KEY, no_lot2 VARCHAR(10), dispo DATE, type_loca VARCHAR(4), loyech FLOAT,
  photo1 VARCHAR(80), photo2 VARCHAR(80), photo3 VARCHAR(80), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot2 VALUES (1,'L1','2025-07-01','HAB',650.5,'f1.jpg',NULL,'f3.jpg','001','G',0),
  (2,'L2',NULL,'COM',1200,NULL,NULL,NULL,'001','G',0),(3,'L1','2020-01-01','HAB',1,'old.jpg',NULL,NULL,'002','G',0);
CREATE TABLE joprop (pk_id INTEGER PRIMARY KEY, no_prop VARCHAR(8), nom_prop VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO joprop VALUES (1,'P1','Durand Lucie','001','G',0),(2,'P2','Ancien','001','G',1);
CREATE TABLE joloc (pk_id INTEGER PRIMARY KEY, no_loc VARCHAR(8), nom_loc VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO joloc VALUES (1,'T1','Martin','001','G',0);
CREATE TABLE jocoloc (pk_id INTEGER PRIMARY KEY, no_loc VARCHAR(8), no_coloc VARCHAR(8), nom VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jocoloc VALUES (1,'T1','C1','Bernard','001','G',0),(2,'T1','C1','Autre dossier','002','G',0),(3,'T1','C2','Archive','001','G',1);
CREATE TABLE jtypfisc (pk_id INTEGER PRIMARY KEY, code VARCHAR(4), libelle VARCHAR(40), pk_archive INT);
)"
                  "INSERT INTO jtypfisc VALUES (1,'LMNP','Meubl\xe9 non professionnel',0),"
                  "(2,'LMNP','Ancien libell\xe9',1);");
    }
    void TearDown() override {
        zd::sqlCursors().closeAll();
        zd::sqlEnvironment() = saved;
    }
    xbase::Cursor& cursor(const char* name) {
        xbase::Cursor* c = zd::sqlCursors().find(name);
        if (!c) throw std::runtime_error(std::string("no cursor ") + name);
        return *c;
    }
    static std::vector<std::string> column(xbase::Cursor& c, const char* field) {
        std::vector<std::string> out;
        for (c.goTop(); !c.eof(); c.skip()) out.emplace_back(xbase::trimRight(c.get(field).str()));
        return out;
    }

    testpeer::SqliteDb db;
    zd::SqlEnvironment saved;
    zd::sql s;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(SqlOverSqlite, SourceLinkingReadsFoldersAndDossiers) {
    EXPECT_EQ(s.sqlexecute("SELECT rep_trav, rep_fic, rep_phot FROM lparame WHERE Pk_Archive = 0",
                           "lparame", true),
              1);
    auto& p = cursor("lparame");
    ASSERT_EQ(p.recordCount(), 1);
    p.goTop();
    EXPECT_EQ(xbase::trimRight(p.get("rep_trav").str()), "D:\\DORSEMI\\TRAV");
    EXPECT_TRUE(p.get("rep_phot").isNull());

    s.sqlexecute("SELECT code FROM jdossier WHERE Pk_Archive = 0 and actif = 1", "jdossier", true);
    EXPECT_EQ(column(cursor("jdossier"), "code"), (std::vector<std::string>{"001", "004"}));
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(SqlOverSqlite, IntakeReadsTheLotsOfOneDataFolderThroughTextParameters) {
    zd::SqlVariables v;
    v.set("lcdossier", Value::text("001"));
    v.set("lcfolio", Value::text("G"));
    s.sqlexecute(
        "SELECT no_lot FROM jolot WHERE Pk_Archive = 0 AND Pk_Dossier = ?lcdossier AND Pk_Folio = "
        "?lcfolio",
        "jolot", true, &v);
    EXPECT_EQ(column(cursor("jolot"), "no_lot"), (std::vector<std::string>{"L1", "L2"}));
    s.sqlexecute(
        "SELECT no_lot2, dispo FROM jolot2 WHERE Pk_Archive = 0 AND Pk_Dossier = ?lcdossier AND "
        "Pk_Folio = ?lcfolio",
        "jolot2", true, &v);
    auto& l2 = cursor("jolot2");
    ASSERT_EQ(l2.recordCount(), 2);
    l2.goTop();
    EXPECT_EQ(l2.field(1).type, Type::Date);
    EXPECT_EQ(l2.get("dispo").dtos(), "20250701");
    l2.skip();
    EXPECT_TRUE(l2.get("dispo").isNull());
    // Both cursors stay open once the connections are closed.
    EXPECT_TRUE(zd::sqlCursors().used("jolot"));
    EXPECT_EQ(zd::sqlCursors().currentName(), "JOLOT2");
}

TEST_F(SqlOverSqlite, SelectionAndPreparationFetchWholeTablesOnce) {
    s.sqlexecute("SELECT no_lot, pk_dossier, pk_folio FROM jolot WHERE Pk_Archive = 0", "jolot",
                 true);
    EXPECT_EQ(cursor("jolot").recordCount(), 4);
    s.sqlexecute("SELECT * FROM jolot2 WHERE Pk_Archive = 0", "jolot2", true);
    auto& l2 = cursor("jolot2");
    EXPECT_EQ(l2.recordCount(), 3);
    l2.goTop();
    EXPECT_DOUBLE_EQ(l2.get("loyech").num(), 650.5);
    s.sqlexecute("SELECT * FROM joprop WHERE Pk_Archive = 0", "joprop", true);
    auto& pr = cursor("joprop");
    ASSERT_EQ(pr.recordCount(), 1);
    pr.goTop();
    EXPECT_EQ(xbase::trimRight(pr.get("nom_prop").str()), "Durand Lucie");
    s.sqlexecute("SELECT * FROM joloc WHERE Pk_Archive = 0", "joloc", true);
    EXPECT_EQ(column(cursor("joloc"), "no_loc"), (std::vector<std::string>{"T1"}));
}

TEST_F(SqlOverSqlite, ConvertersQueryCoTenantTaxCodeAndPhotosWithParameters) {
    zd::SqlVariables v;
    v.set("lcnoloc", Value::text("T1"));
    v.set("lcnocoloc", Value::text("C1"));
    v.set("lcdossier", Value::text("001"));
    v.set("lcfolio", Value::text("G"));
    s.sqlexecute(
        "SELECT * FROM jocoloc WHERE no_loc = ?lcnoloc AND no_coloc = ?lcnocoloc AND Pk_Archive = 0"
        " AND Pk_Dossier = ?lcdossier AND Pk_Folio = ?lcfolio",
        "jocoloc", true, &v);
    EXPECT_EQ(column(cursor("jocoloc"), "nom"), (std::vector<std::string>{"Bernard"}));

    v.set("lccode", Value::text("LMNP"));
    s.sqlexecute("SELECT libelle FROM jtypfisc WHERE Pk_Archive = 0 AND code = ?lccode", "jtypfisc",
                 true, &v);
    EXPECT_EQ(column(cursor("jtypfisc"), "libelle"),
              (std::vector<std::string>{"Meubl\xe9 non professionnel"}));

    v.set("lcnumero", Value::text("L1"));
    s.sqlexecute(
        "SELECT photo1, photo2, photo3 FROM jolot2 WHERE no_lot2 = ?lcnumero AND Pk_Archive = 0"
        " AND Pk_Dossier = ?lcdossier AND Pk_Folio = ?lcfolio",
        "jolot2", true, &v);
    auto& ph = cursor("jolot2");
    ASSERT_EQ(ph.recordCount(), 1);
    ph.goTop();
    EXPECT_EQ(xbase::trimRight(ph.get("photo1").str()), "f1.jpg");
    EXPECT_TRUE(ph.get("photo2").isNull());
    EXPECT_EQ(xbase::trimRight(ph.get("photo3").str()), "f3.jpg");
}

TEST_F(SqlOverSqlite, BitColumnsAreLogicalAndUnnamedColumnsAreExp) {
    s.sqlexecute("SELECT code, actif FROM jdossier ORDER BY code", "d", true);
    auto& d = cursor("d");
    EXPECT_EQ(d.field(1).type, Type::Logical);
    d.goTop();
    EXPECT_TRUE(d.get("actif").boolean());
    d.skip();
    EXPECT_FALSE(d.get("actif").boolean());

    EXPECT_EQ(s.sqlexecute("SELECT MAX(pk_id) AS \"\" FROM jolot", "CrsInsert", true), 1);
    auto& x = cursor("CrsInsert");
    x.goTop();
    EXPECT_EQ(x.field(0).name, "EXP");
    EXPECT_EQ(x.get("exp").num(), 5);
}

TEST_F(SqlOverSqlite, UpdateLeavesTheOpenCursorAndFailureIsReported) {
    s.sqlexecute("SELECT no_lot FROM jolot WHERE Pk_Archive = 0", "jolot", true);
    xbase::Cursor* before = &cursor("jolot");
    zd::SqlVariables v;
    v.set("lcnumero", Value::text("L2"));
    EXPECT_EQ(
        s.sqlexecute("UPDATE jolot SET pk_archive = 1 WHERE no_lot = ?lcnumero", "jolot", true, &v),
        1);
    EXPECT_EQ(&cursor("jolot"), before);
    EXPECT_EQ(before->recordCount(), 4);
    EXPECT_EQ(db.sqlite("SELECT pk_archive FROM jolot WHERE no_lot = 'L2';"), "1\n");

    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(s.sqlexecute("SELECT * FROM jolotx WHERE Pk_Archive = 0", "jolotx", true), -1);
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_NE(boxes->messages()[0].text.find("no such table: jolotx"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(db.dir() / "sqlErreurPOSTE1 # agent.log"));
    EXPECT_FALSE(zd::sqlCursors().used("jolotx"));
}

}  // namespace
