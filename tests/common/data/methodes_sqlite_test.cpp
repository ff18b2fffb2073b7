// goSQLm over unixODBC and the SQLite driver: an UPDATE built from a scatter
// object, the cursor adapter's fill, update and soft delete, and the
// parameter-table cursors with the index catalogue.
#include <gtest/gtest.h>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "platform/odbc/sqlite_peer.h"
#include "platform/ui/scriptedboxes.h"

namespace {

using xbase::Type;
using xbase::Value;

class MethodesOverSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::sqlEnvironment();
        zd::sqlEnvironment().currentFolder = [this] { return db.dir(); };
        zd::sqlEnvironment().workstation = [] { return std::string("POSTE1 # agent"); };
        zd::setSqlDriver(nullptr);
        g = zd::globals();
        zd::globals().gcdossier = "001";
        zd::globals().gcfolio = "G";
        zd::globals().gcsql = "O";
        peer = std::make_shared<zd::sql>();
        peer->base = db.file();
        zd::storeSqlGlobal("goSQLLite", peer);
        m.Init(std::string("Lite"));
        db.sqlite(R"(
CREATE TABLE rappba (pk_id INTEGER PRIMARY KEY, compte VARCHAR(6), dateop DATETIME, libelle VARCHAR(30),
  montant FLOAT, pointe BIT, pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT, timestamp_column BLOB);
INSERT INTO rappba VALUES (42,'512000','2025-03-04 10:00:00','Loyer',10,0,'009','G',0,x'0001');
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot VALUES (1,'L1','001','G',0),(2,'L2','001','G',0),(3,'L3','001','G',1),(4,'L4','002','G',0),(5,'L5','001','G',0);
CREATE TABLE civilite (pk_id INTEGER PRIMARY KEY, code VARCHAR(4), libelle VARCHAR(20), pk_archive INT);
INSERT INTO civilite VALUES (1,'MME','Madame',0),(2,'M','Monsieur',0),(3,'MLLE','Mademoiselle',1);
CREATE TABLE cpville (pk_id INTEGER PRIMARY KEY, cp VARCHAR(5), ville VARCHAR(30), pk_archive INT);
INSERT INTO cpville VALUES (1,'75001','PARIS',0),(2,'13001','MARSEILLE',0),(3,'69001','LYON',0);
)");
    }
    void TearDown() override {
        zd::sqlCursors().closeAll();
        zd::sqlEnvironment() = saved;
        zd::globals() = g;
    }
    void catalogue() {
        db.sqlite(R"(
CREATE TABLE jgroutab (pk_id INTEGER PRIMARY KEY, groupe VARCHAR(10), nomtable VARCHAR(30), tri VARCHAR(3),
  nomtag VARCHAR(20), listechamp VARCHAR(100));
INSERT INTO jgroutab VALUES (1,'PARAM','cpville','001','iville','ville'),(2,'PARAM','cpville','002','icpv','cp+ville'),
  (3,'PARAM','cpville','003','icp','cp'),(4,'PARAM','civilite','001','code','code'),(5,'PARAM','civilite','002','','libelle');
)");
    }
    static std::vector<std::string> column(xbase::Cursor& c, const char* field) {
        std::vector<std::string> out;
        for (c.goTop(); !c.eof(); c.skip()) out.emplace_back(xbase::trimRight(c.get(field).str()));
        return out;
    }

    testpeer::SqliteDb db;
    zd::SqlEnvironment saved;
    zd::Globals g;
    std::shared_ptr<zd::sql> peer;
    zd::Methodes m;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(MethodesOverSqlite, UpdateFromAScatterObjectWritesTheServerRow) {
    peer->sqlexecute("SELECT * FROM rappba WHERE pk_id = 42", "rappba", true);
    zd::SqlVariables scope;
    auto& o = scope.object("loLigne");
    o = zd::ScatterObject::fromCursor(*zd::sqlCursors().find("rappba"));
    o.set("LIBELLE", Value::text("Loyer l'\xe9t\xe9"));
    o.set("DATEOP", Value::dateTime(0, 0));
    o.set("POINTE", Value::logical(true));
    m._mgatherupdate("rappba", "loLigne", scope);
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(db.sqlite("SELECT compte, dateop IS NULL, libelle, montant, pointe, pk_dossier, "
                        "pk_folio, hex(timestamp_column)"
                        " FROM rappba;"),
              "512000|1|Loyer l'\xe9t\xe9|10.0|1|001|G|0001\n");
}

TEST_F(MethodesOverSqlite, AdapterFillsLiveRowsOfTheFolderAndArchivesOnDelete) {
    peer->sqlconnect();
    auto ca = m._mdeclarepropriete_ca("jolot", false, "001", "G", -1);
    ASSERT_TRUE(ca->CursorFill());
    xbase::Cursor* c = zd::sqlCursors().find("ca_jolot");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(zd::sqlCursors().currentName(), "CA_JOLOT");
    EXPECT_EQ(c->field(0).name, "PK_ARCHIVE");
    EXPECT_EQ(column(*c, "no_lot"), (std::vector<std::string>{"L1", "L2", "L5"}));

    c->goTop();
    c->skip();  // L2
    EXPECT_TRUE(ca->DeleteCurrent());
    EXPECT_EQ(db.sqlite("SELECT no_lot, pk_archive FROM jolot WHERE pk_id = 2;"), "L2|1\n");

    c->goTop();
    c->put("no_lot", Value::text("L1bis"));
    EXPECT_TRUE(ca->UpdateCurrent());
    // A character field travels with its padding, as the cursor holds it.
    EXPECT_EQ(db.sqlite("SELECT no_lot, pk_dossier FROM jolot WHERE pk_id = 1;"),
              "L1bis     |001\n");
    peer->sqldeconnect();

    // Without a connection the fill fails.
    EXPECT_FALSE(ca->CursorFill());
}

TEST_F(MethodesOverSqlite, AdapterOfATableWithoutDossierTakesTheFirstRowsUpToTheLimit) {
    peer->sqlconnect();
    auto ca = m._mdeclarepropriete_ca("civilite", true, "001", "G", 1);
    EXPECT_EQ(ca->SelectCmd, "select pk_archive, * from civilite where pk_Archive = 0");
    ASSERT_TRUE(ca->CursorFill());
    EXPECT_EQ(column(*zd::sqlCursors().find("ca_civilite"), "code"),
              (std::vector<std::string>{"MME"}));
    peer->sqldeconnect();
}

TEST_F(MethodesOverSqlite, ParameterTablesOfThisApplication) {
    zd::globals().glogiciel = "D";
    m._mopentables();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_FALSE(zd::sqlCursors().used("Xgroutab"));
    EXPECT_EQ(column(*zd::sqlCursors().find("civilite"), "code"),
              (std::vector<std::string>{"MME", "M"}));
    EXPECT_EQ(zd::sqlCursors().find("cpville")->recordCount(), 3);
    EXPECT_EQ(zd::sqlCursors().order("cpville"), "");  // no catalogue: no order, no stop
    EXPECT_EQ(peer->handle, 0);
    m._mclosetables();
    EXPECT_FALSE(zd::sqlCursors().used("civilite"));
    EXPECT_FALSE(zd::sqlCursors().used("cpville"));
}

TEST_F(MethodesOverSqlite, CatalogueGivesTheParameterCursorsTheirTags) {
    catalogue();
    zd::globals().glogiciel = "JM";
    m._mopentables();
    EXPECT_TRUE(boxes->shown().empty());
    ASSERT_TRUE(zd::sqlCursors().used("Xgroutab"));
    EXPECT_EQ(zd::sqlCursors().tags("Xgroutab"), (std::vector<std::string>{"TRI", "NOMINDEX"}));
    EXPECT_EQ(zd::sqlCursors().tags("cpville"),
              (std::vector<std::string>{"IVILLE", "ICPV", "ICP"}));
    EXPECT_EQ(zd::sqlCursors().order("cpville"), "ICP");
    EXPECT_EQ(column(*zd::sqlCursors().find("cpville"), "cp"),
              (std::vector<std::string>{"13001", "69001", "75001"}));
    EXPECT_EQ(zd::sqlCursors().order("civilite"), "CODE");
    m._mclosetables();
    EXPECT_TRUE(zd::sqlCursors().used("Xgroutab"));  // the catalogue stays for the run
}

}  // namespace
