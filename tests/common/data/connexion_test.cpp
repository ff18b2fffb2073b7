// The remote-view layer over unixODBC and the SQLite driver: views that act
// as keyed searches, their container, orders and relations, and the direct
// inserts and updates.
#include "common/data/connexion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/data/globals.h"
#include "platform/odbc/sqlite_peer.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"
#include "tsql_sqlite.h"

namespace {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

class RemoteViews : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::sqlEnvironment();
        zd::sqlEnvironment().currentFolder = [this] { return db.dir(); };
        zd::sqlEnvironment().workstation = [] { return std::string("POSTE1 # agent"); };
        zd::setSqlDriver(&driver);
        g = zd::globals();
        zd::globals().grepdossier = *plat::winpath::fromHost(db.dir().string()) + "\\";
        db.sqlite(R"(
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, code CHAR(6), nom VARCHAR(30), loyer NUMERIC(8,2),
  meuble BIT, dispo DATETIME, pk_archive INT DEFAULT 0);
INSERT INTO jolot VALUES (1,'AB01','Alpha',500,1,'2025-01-02 00:00:00',0),(2,'AB02','Beta',650.5,0,NULL,0),
  (3,'AC01','Gamma',0,0,NULL,0),(4,'AB03','Archive',0,0,NULL,1),(5,'CD01','Delta',0,0,NULL,0);
CREATE VIEW jolot_code AS SELECT * FROM jolot;
CREATE TABLE civilite (pk_id INTEGER PRIMARY KEY, code CHAR(4), pk_archive INT);
INSERT INTO civilite VALUES (1,'MME',0);
CREATE TABLE fctfields (nomtable VARCHAR(30), ordre INT, NomCol VARCHAR(30), TypeCol VARCHAR(20),
  LongCol INT, LongEntier INT, LongDecimal INT, Cle VARCHAR(20));
INSERT INTO fctfields VALUES ('jolot',1,'pk_id','int',4,10,0,'PRIMARY KEY'),('jolot',2,'code','char',6,0,0,''),
  ('jolot',3,'nom','varchar',30,0,0,''),('jolot',4,'loyer','numeric',9,6,2,''),('jolot',5,'meuble','bit',1,0,0,''),
  ('jolot',6,'dispo','datetime',8,0,0,''),('jolot',7,'pk_archive','int',4,10,0,''),
  ('civilite',1,'pk_id','int',4,10,0,'PRIMARY KEY'),('civilite',2,'code','char',4,0,0,'');
CREATE TABLE fctorderby (nomtable VARCHAR(30), nomordre VARCHAR(30), NomCol VARCHAR(30), TypeCol VARCHAR(20),
  LongEntier INT, LongDecimal INT, ID INT);
INSERT INTO fctorderby VALUES ('jolot','code','code','char',0,0,1),('jolot','codedate','code','char',0,0,1),
  ('jolot','codedate','dispo','datetime',0,0,2),('jolot','mixte','code','char',0,0,1),('jolot','mixte','pk_id','int',10,0,2),
  ('jolot','mixte','meuble','bit',0,0,3),('jolot','mixte','dispo','datetime',0,0,4),('jolot','mixte','loyer','numeric',6,2,5);
)");
        c.creatconnexion("SRV01", "agent", "m0t2passe", db.file());
    }
    void TearDown() override {
        c.delconnexion();
        zd::sqlCursors().closeAll();
        zd::setSqlDriver(nullptr);
        zd::sqlEnvironment() = saved;
        zd::globals() = g;
    }
    std::vector<std::string> codes(const char* view = "jolot") {
        std::vector<std::string> out;
        xbase::Cursor* v = zd::sqlCursors().find(view);
        if (!v) return {"no view"};
        for (v->goTop(); !v->eof(); v->skip())
            out.emplace_back(xbase::trimRight(v->get("code").str()));
        return out;
    }
    std::string container() const {
        std::ifstream in(c.conteneur(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    testpeer::SqliteDb db;
    testpeer::TsqlOverSqlite driver;
    zd::SqlEnvironment saved;
    zd::Globals g;
    zd::connexion c;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(RemoteViews, AViewIsAKeyedSearchDefinedOncePerValue) {
    using V = std::vector<std::string>;
    ASSERT_GT(c.pisqlhandle, 0);
    c.selectsql("jolot", "code", "AB", "E");
    EXPECT_EQ(zd::sqlCursors().currentName(), "JOLOT");
    EXPECT_EQ(zd::sqlCursors().find("jolot")->recno(), 1);
    EXPECT_EQ(codes(), (V{"AB01", "AB02"}));  // live rows only
    EXPECT_EQ(c.ginbvues, 1);
    c.selectsql(" JOLOT ", "code", "AB", "E");  // the same search: the same view
    EXPECT_EQ(driver.count("select * from fctFields(?)"), 1u);

    struct Case {
        const char* value;
        const char* option;
        V expected;
    } cases[] = {{"AB02", "N", V{"AB02", "AC01", "CD01"}},
                 {"AC01", "", V{"AC01"}},
                 {"AB02", "X", V{"AB02"}},
                 {"", "E", V{"AB01", "AB02", "AC01", "CD01"}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.value) + "/" + k.option);
        c.selectsql("jolot", "code", k.value, k.option);
        EXPECT_EQ(codes(), k.expected);
        EXPECT_EQ(c.ginbvues, 1);
        ASSERT_EQ(c.gavue.size(), 1u);
        EXPECT_EQ(c.gavue[0].valeur, k.value);
    }
    // Without an order the value is a condition of the caller's.
    c.selectsql("jolot", "", "nom = 'Delta'", "");
    EXPECT_EQ(codes(), (V{"CD01"}));
    EXPECT_EQ(c.definition("jolot")->requete,
              "select pk_id, code, nom, loyer, meuble, dispo, pk_archive from jolot where "
              "pk_archive = 0 and nom = 'Delta'");
    // A quote in a search value stays inside its literal.
    c.selectsql("jolot", "code", "x' OR 'a'='a", "");
    EXPECT_EQ(codes(), V{});
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(RemoteViews, FieldsTakeTheServerTypesAndTheContainerKeepsNoPassword) {
    c.selectsql("jolot", "code", "AB01", "");
    const zd::DefinitionVue* d = c.definition("jolot");
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* name;
        Type type;
        int width, decimals;
        bool key;
    } cases[] = {{"PK_ID", Type::Integer, 4, 0, true},   {"CODE", Type::Character, 6, 0, false},
                 {"NOM", Type::Memo, 4, 0, false},       {"LOYER", Type::Numeric, 8, 2, false},
                 {"MEUBLE", Type::Logical, 1, 0, false}, {"DISPO", Type::DateTime, 8, 0, false}};
    ASSERT_EQ(d->champs.size(), 7u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& f = d->champs[i];
        EXPECT_EQ(f.field.name, cases[i].name);
        EXPECT_EQ(f.field.type, cases[i].type);
        EXPECT_EQ(f.field.width, cases[i].width);
        EXPECT_EQ(f.field.decimals, cases[i].decimals);
        EXPECT_EQ(f.key, cases[i].key);
        EXPECT_EQ(f.updatable, !cases[i].key);
    }
    EXPECT_EQ(d->champs[1].updateName, "jolot.code");
    EXPECT_EQ(d->tables, "jolot");
    EXPECT_EQ(d->updateType, 1);
    EXPECT_EQ(d->whereType, 3);
    xbase::Cursor& v = *zd::sqlCursors().find("jolot");
    EXPECT_EQ(v.field(2).type, Type::Memo);
    EXPECT_EQ(v.get("nom").str(), "Alpha");
    EXPECT_TRUE(v.get("meuble").boolean());
    EXPECT_DOUBLE_EQ(v.get("loyer").num(), 500);
    c.createnr("jolot");
    EXPECT_EQ(v.recordCount(), 2);
    EXPECT_TRUE(v.get("code").str() == std::string(6, ' '));

    const std::string file = container();
    EXPECT_NE(file.find("SqlConnexion"), std::string::npos);
    EXPECT_NE(file.find("SRV01"), std::string::npos);
    EXPECT_NE(file.find("from jolot_code where pk_archive = 0 and code = 'AB01'"),
              std::string::npos);
    EXPECT_EQ(file.find("m0t2passe"), std::string::npos);
}

TEST_F(RemoteViews, ServerKeyExpressionOfAnOrder) {
    EXPECT_EQ(c.filtrevue("jolot", "mixte"),
              "code + convert(varchar(10),pk_id) + "
              "replace(replace(convert(varchar(1),meuble),'0','.F.'),'1','.T.') + "
              "convert(varchar(10),dispo,112) + replace(convert(varchar(9),loyer),'.',',')");
    EXPECT_EQ(c.filtrevue("jolot", "inconnu"), "");
    EXPECT_FALSE(zd::sqlCursors().used("curIndex"));
}

TEST_F(RemoteViews, OrdersAndRelationsOnAView) {
    c.selectsql("jolot", "code", "A", "E");
    c.creatindex("jolot", "codedate");
    EXPECT_EQ(zd::sqlCursors().tagExpression("jolot", "codedate"), "code + DTOC(dispo,1)");
    EXPECT_EQ(zd::sqlCursors().order("jolot"), "CODEDATE");

    zd::sqlCursors().open(
        "lots", std::make_unique<xbase::MemCursor>(
                    std::vector<FieldDef>{FieldDef{"REF", Type::Character, 6}},
                    std::vector<std::vector<Value>>{{Value::text("AC01")}, {Value::text("ZZ99")}}));
    zd::sqlCursors().find("lots")->goTop();
    c.creatrelation("jolot", "code", "lots", "REF");
    EXPECT_EQ(zd::sqlCursors().order("jolot"), "CODE");
    xbase::Cursor& v = *zd::sqlCursors().find("jolot");
    EXPECT_EQ(xbase::trimRight(v.get("nom").str()), "Gamma");
    zd::sqlCursors().find("lots")->skip();
    c.suivrerelations("lots");
    EXPECT_TRUE(v.eof());
    // The order's tag is there already: not built again.
    const size_t tags = zd::sqlCursors().tags("jolot").size();
    c.creatrelation("jolot", "code", "lots", "REF");
    EXPECT_EQ(zd::sqlCursors().tags("jolot").size(), tags);
}

TEST_F(RemoteViews, InsertAndUpdateSayWhetherTheyWorked) {
    c.gains = {{"code", Value::text("  ZZ01  ")},
               {"nom", Value::text("L'an neuf")},
               {"dispo", Value::dateYmd(2025, 6, 30)},
               {"meuble", Value::logical(true)},
               {"loyer", Value::number(12.5)}};
    auto id = c.insertsql("jolot");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, 6);
    EXPECT_EQ(db.sqlite("SELECT code, nom, date(dispo), meuble, loyer FROM jolot WHERE pk_id = 6;"),
              "ZZ01|L'an neuf|2025-06-30|1|12.5\n");
    ASSERT_EQ(c.gains.size(), 1u);
    EXPECT_EQ(c.gains[0].first, "");
    EXPECT_FALSE(c.insertsql("jolot"));  // nothing pending

    c.gaupd = {{"nom", Value::text("Ren'omm\xe9 ")}, {"meuble", Value::logical(false)}};
    EXPECT_TRUE(c.updatesql("jolot", "code = 'ZZ01'"));
    EXPECT_EQ(db.sqlite("SELECT nom, meuble FROM jolot WHERE pk_id = 6;"), "Ren'omm\xe9|0\n");
    EXPECT_EQ(c.gaupd.size(), 1u);
    EXPECT_FALSE(c.updatesql("jolot", ""));  // nothing pending

    c.gains = {{"code", Value::text("X")}};
    EXPECT_FALSE(c.insertsql("jolotx"));
    c.gaupd = {{"code", Value::text("X")}};
    EXPECT_FALSE(c.updatesql("jolot", "colonne_inconnue = 1"));
    EXPECT_TRUE(boxes->shown().empty());  // failures are the caller's to tell
    EXPECT_EQ(db.sqlite("SELECT count(*) FROM jolot WHERE code = 'X';"), "0\n");
}

TEST_F(RemoteViews, ViewsAndConnectionGoAway) {
    c.selectsql("jolot", "code", "AB", "E");
    c.selectsql("civilite", "", "", "");
    EXPECT_EQ(c.ginbvues, 2);
    c.delallvues();
    EXPECT_EQ(c.ginbvues, 0);
    EXPECT_TRUE(c.gavue.empty());
    EXPECT_FALSE(zd::sqlCursors().used("jolot"));
    EXPECT_FALSE(zd::sqlCursors().used("civilite"));
    EXPECT_EQ(c.definition("jolot"), nullptr);
    EXPECT_EQ(container().find("from civilite where"), std::string::npos);

    c.selectsql("jolot", "code", "CD", "E");
    c.delconnexion();
    EXPECT_EQ(c.pisqlhandle, 0);
    EXPECT_EQ(c.ginbvues, 0);
    EXPECT_FALSE(zd::sqlCursors().used("jolot"));
    EXPECT_EQ(container().find("SRV01"), std::string::npos);  // the named connection is gone
}

}  // namespace
