// The table services of goSQLm over unixODBC and the SQLite driver: the
// XML backup and its restore, the bulk append, the supplier query and the
// column list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "platform/odbc/sqlite_peer.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "tsql_sqlite.h"

namespace {

namespace fs = std::filesystem;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

const char* kRows =
    "SELECT pk_id, no_lot, libelle, datetime(dispo), loyer, meuble, notes, pk_dossier, "
    "pk_folio, pk_archive FROM jolot ORDER BY pk_id;";

class TableServicesOverSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::sqlEnvironment();
        savedEnv = zd::methodesEnvironment();
        zd::sqlEnvironment().currentFolder = [this] { return db.dir(); };
        zd::sqlEnvironment().workstation = [] { return std::string("POSTE1 # agent"); };
        zd::setSqlDriver(&driver);
        g = zd::globals();
        zd::globals().gcdossier = "001";
        zd::globals().gcfolio = "G";
        zd::globals().gcsql = "O";
        peer = std::make_shared<zd::sql>();
        peer->base = db.file();
        zd::storeSqlGlobal("goSQLLite", peer);
        m.Init(std::string("Lite"));
        backupDir = db.dir() / "sauv";
        fs::create_directory(backupDir);
        folder = *plat::winpath::fromHost(backupDir.string());
        db.sqlite(
            "CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10) NOT NULL, "
            "libelle VARCHAR(40), dispo DATETIME, loyer NUMERIC(10,2), meuble BIT, notes TEXT, "
            "pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT, timestamp_column BLOB);\n"
            "INSERT INTO jolot VALUES (1,'L1','Studio l''\xe9t\xe9 <&>',"
            "'2025-03-04 10:30:00',650.5,1,'ligne 1' || char(13,10) || 'ligne 2','001','G',0,"
            "x'0001'),\n"
            "(2,'L2',NULL,NULL,0,0,NULL,'001','G',1,NULL),\n"
            "(3,'L3','Autre dossier','2024-01-01 00:00:00',1,0,'x','002','G',0,NULL),\n"
            "(4,'L4','Autre folio',NULL,2,0,NULL,'001','S',0,NULL);\n"
            "CREATE TABLE civilite (pk_id INTEGER PRIMARY KEY, code VARCHAR(4), "
            "libelle VARCHAR(20), pk_archive INT);\n");
    }
    void TearDown() override {
        zd::sqlCursors().closeAll();
        zd::setSqlDriver(nullptr);
        zd::sqlEnvironment() = saved;
        zd::methodesEnvironment() = savedEnv;
        zd::globals() = g;
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const fs::path& p, const std::string& text) const {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }

    testpeer::SqliteDb db;
    testpeer::TsqlOverSqlite driver;
    zd::SqlEnvironment saved;
    zd::MethodesEnvironment savedEnv;
    zd::Globals g;
    std::shared_ptr<zd::sql> peer;
    zd::Methodes m;
    fs::path backupDir;
    std::string folder;  // Windows form of backupDir
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(TableServicesOverSqlite, BackupAndRestoreGiveBackTheRowsOfTheDossierAndFolio) {
    const std::string before = db.sqlite(kRows);
    ASSERT_EQ(m._msauvetablesql("jolot", folder), "");
    EXPECT_TRUE(boxes->shown().empty());
    const fs::path xsd = backupDir / "jolot_001_G.xsd", xml = backupDir / "jolot_001_G.xml";
    ASSERT_TRUE(fs::exists(xsd));
    ASSERT_TRUE(fs::exists(xml));
    EXPECT_EQ(peer->handle, 0);

    // The data-set form the restore relies on.
    const std::string schema = read(xsd);
    EXPECT_NE(schema.find("xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"),
              std::string::npos);
    EXPECT_NE(schema.find("msdata:IsDataSet=\"true\">"), std::string::npos);
    EXPECT_NE(schema.find("<xsd:choice maxOccurs=\"unbounded\">"), std::string::npos);
    EXPECT_NE(schema.find("name=\"dispo\" minOccurs=\"0\" type=\"xsd:dateTime\""),
              std::string::npos);
    const std::string data = read(xml);
    EXPECT_NE(data.find("<no_lot>L1</no_lot>"), std::string::npos);
    EXPECT_NE(data.find("<no_lot>L2</no_lot>"), std::string::npos);  // archived rows too
    EXPECT_EQ(data.find("L3"), std::string::npos);
    EXPECT_EQ(data.find("L4"), std::string::npos);

    db.sqlite(
        "DELETE FROM jolot WHERE pk_id = 1; UPDATE jolot SET libelle = 'chang\xe9' WHERE "
        "pk_id = 2; INSERT INTO jolot VALUES (9,'L9',NULL,NULL,0,0,NULL,'001','G',0,NULL);"
        "UPDATE jolot SET libelle = 'autre' WHERE pk_id = 3;");
    EXPECT_EQ(m._mrestauretablesql("jolot", folder), "");
    EXPECT_TRUE(boxes->shown().empty());
    // The other dossier's row keeps what it was given meanwhile.
    std::string expected = before;
    const std::string old3 = "3|L3|Autre dossier|";
    expected.replace(expected.find(old3), old3.size(), "3|L3|autre|");
    EXPECT_EQ(db.sqlite(kRows), expected);
    EXPECT_FALSE(fs::exists(xsd));  // a restore consumes its backup
    EXPECT_FALSE(fs::exists(xml));
    EXPECT_EQ(peer->handle, 0);
    EXPECT_EQ(driver.count("BEGIN TRANSACTION TRESTSQL"), 1u);
    EXPECT_EQ(driver.count("COMMIT TRANSACTION TRESTSQL"), 1u);
}

TEST_F(TableServicesOverSqlite, FileNamesAndSpaceFollowTheRowsSaved) {
    struct Case {
        const char* table;
        const char* base;
    } cases[] = {{"jolot", "jolot_001_G"}, {"civilite", "civilite"}};
    uintmax_t asked = 1;
    zd::methodesEnvironment().freeSpace = [&](const std::string&) {
        return asked;  // exactly what the rows need
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Two rows of the dossier and folio need 3000 bytes; an empty table none.
        asked = std::string(c.table) == "jolot" ? 3000 : 0;
        EXPECT_EQ(m._msauvetablesql(c.table, folder + "\\"), "");
        EXPECT_TRUE(fs::exists(backupDir / (std::string(c.base) + ".xml")));
        EXPECT_TRUE(fs::exists(backupDir / (std::string(c.base) + ".xsd")));
    }
    EXPECT_EQ(read(backupDir / "civilite.xml").find("<curcivilitesavexml"), std::string::npos);

    // One byte short: nothing is written, an earlier backup stays whole.
    const std::string earlier = read(backupDir / "jolot_001_G.xml");
    db.sqlite("INSERT INTO jolot VALUES (7,'L7',NULL,NULL,0,0,NULL,'001','G',0,NULL);");
    asked = 4499;
    EXPECT_EQ(m._msauvetablesql("jolot", folder), "Espace disque insuffisant.");
    EXPECT_EQ(read(backupDir / "jolot_001_G.xml"), earlier);
    // The restore of an empty table's backup leaves it empty and consumes it.
    EXPECT_EQ(m._mrestauretablesql("civilite", folder), "");
    EXPECT_FALSE(fs::exists(backupDir / "civilite.xml"));
    EXPECT_EQ(peer->handle, 0);
}

TEST_F(TableServicesOverSqlite, RestoreWithoutBothFilesTouchesNoRow) {
    ASSERT_EQ(m._msauvetablesql("jolot", folder), "");
    const std::string before = db.sqlite(kRows);
    for (const char* missing : {"jolot_001_G.xsd", "jolot_001_G.xml"}) {
        SCOPED_TRACE(missing);
        const fs::path p = backupDir / missing;
        const std::string keep = read(p);
        fs::remove(p);
        driver.sent.clear();
        std::string r = m._mrestauretablesql("jolot", folder);
        EXPECT_EQ(r, "Le fichier " + folder + "\\" + missing + " est introuvable.");
        EXPECT_EQ(db.sqlite(kRows), before);
        EXPECT_EQ(driver.count("BEGIN TRANSACTION TRESTSQL"), 0u);
        write(p, keep);
    }
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(TableServicesOverSqlite, RestoreThatCannotLoadKeepsRowsAndFiles) {
    ASSERT_EQ(m._msauvetablesql("jolot", folder), "");
    const fs::path xsd = backupDir / "jolot_001_G.xsd", xml = backupDir / "jolot_001_G.xml";
    const std::string schema = read(xsd), data = read(xml);
    db.sqlite("UPDATE jolot SET libelle = 'depuis' WHERE pk_id = 1;");
    const std::string before = db.sqlite(kRows);

    // A value its type refuses: found before any statement runs.
    std::string bad = data;
    bad.replace(bad.find("<loyer>650.5</loyer>"), 20, "<loyer>six cents</loyer>");
    write(xml, bad);
    driver.sent.clear();
    EXPECT_EQ(m._mrestauretablesql("jolot", folder),
              "Le fichier " + folder +
                  "\\jolot_001_G.xml contient une valeur invalide pour la "
                  "colonne loyer : six cents");
    EXPECT_EQ(driver.count("BEGIN TRANSACTION TRESTSQL"), 0u);
    EXPECT_EQ(db.sqlite(kRows), before);

    // A row the server refuses (its key twice): the deletion is undone too.
    std::string twice = data;
    size_t row = twice.find("\t<curjolotsavexml>");
    size_t end = twice.find("</curjolotsavexml>", row) + 19;
    twice.insert(end, twice.substr(row, end - row));
    write(xml, twice);
    boxes->answer(plat::ui::Ok);  // the statement's failure box
    std::string r = m._mrestauretablesql("jolot", folder);
    EXPECT_NE(r.find("UNIQUE"), std::string::npos) << r;
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].title, "ERREUR SQLEXEC");
    EXPECT_EQ(db.sqlite(kRows), before);
    EXPECT_EQ(driver.count("ROLLBACK TRANSACTION TRESTSQL"), 1u);
    EXPECT_EQ(driver.count("COMMIT TRANSACTION TRESTSQL"), 0u);
    EXPECT_EQ(read(xsd), schema);  // both files as the backup left them
    EXPECT_EQ(read(xml), twice);
    EXPECT_EQ(peer->handle, 0);

    // Put back as they were, the same files load.
    write(xml, data);
    EXPECT_EQ(m._mrestauretablesql("jolot", folder), "");
    EXPECT_EQ(db.sqlite("SELECT libelle FROM jolot WHERE pk_id = 1;"), "Studio l'\xe9t\xe9 <&>\n");
}

TEST_F(TableServicesOverSqlite, AppendFromAsksTheStructureOnceAndWritesTheKeysBack) {
    db.sqlite(
        "CREATE TABLE jotiers (pk_id INTEGER PRIMARY KEY, nom VARCHAR(20) NOT NULL UNIQUE, "
        "ville VARCHAR(20), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT DEFAULT 0);");
    const std::string local = (db.dir() / "tiers.dbf").string();
    xbase::Table::create(
        local, {FieldDef{"NOM", Type::Character, 20}, FieldDef{"VILLE", Type::Character, 20},
                FieldDef{"PK_ID", Type::Numeric, 10}, FieldDef{"PK_DOSSIER", Type::Character, 3}});
    {
        xbase::UseOptions use;
        use.alias = "TIERS";
        use.area = xbase::kFreeArea;
        xbase::workAreas().use(local, use);
        xbase::Cursor& c = xbase::workAreas().cursor("TIERS");
        for (const char* n : {"Durand", "Martin", "Durand", "Bernard"})
            c.appendRecord({Value::text(n), Value::text("Lyon")});
        xbase::workAreas().close("TIERS");
    }
    boxes->answer(plat::ui::Ok);  // the second Durand breaks the unique name
    m._mappendfrom("jotiers", local, "", true);
    EXPECT_EQ(driver.count("Select * From jotiers where 1 = 0"), 1u);
    EXPECT_TRUE(m.fieldCacheEmpty());
    EXPECT_EQ(peer->handle, 0);
    EXPECT_FALSE(zd::sqlCursors().used("ficTmpSQLAppendFrom"));
    EXPECT_EQ(db.sqlite("SELECT pk_id, trim(nom), trim(ville), pk_dossier, pk_folio FROM "
                        "jotiers ORDER BY pk_id;"),
              "1|Durand|Lyon|001|G\n2|Martin|Lyon|001|G\n3|Bernard|Lyon|001|G\n");

    xbase::UseOptions use;
    use.alias = "TIERS";
    use.area = xbase::kFreeArea;
    xbase::workAreas().use(local, use);
    xbase::Cursor& c = xbase::workAreas().cursor("TIERS");
    std::vector<std::string> keys;
    for (c.goTop(); !c.eof(); c.skip())
        keys.push_back(std::to_string(static_cast<int>(c.get("PK_ID").num())) + "/" +
                       c.get("PK_DOSSIER").str());
    // The refused row keeps its blank key; the table has no pk_Folio field.
    EXPECT_EQ(keys, (std::vector<std::string>{"1/001", "2/001", "0/   ", "3/001"}));

    xbase::workAreas().close("TIERS");

    // An open alias, on the caller's connection; an empty table adds nothing
    // and the caller's selection comes back.
    const std::string empty = (db.dir() / "vide.dbf").string();
    xbase::Table::create(empty, {FieldDef{"NOM", Type::Character, 20}});
    use.alias = "VIDE";
    xbase::workAreas().use(empty, use);
    zd::sqlCursors().open("autre", std::make_unique<xbase::MemCursor>(
                                       std::vector<FieldDef>{FieldDef{"X", Type::Logical, 1}}));
    peer->sqlconnect();
    driver.sent.clear();
    m._mappendfrom("jotiers", "", "VIDE", false);
    EXPECT_EQ(driver.sent, (std::vector<std::string>{"Select * From jotiers where 1 = 0"}));
    EXPECT_TRUE(m.fieldCacheEmpty());
    EXPECT_GT(peer->handle, 0);
    EXPECT_TRUE(zd::sqlCursors().used("VIDE"));
    EXPECT_EQ(zd::sqlCursors().currentName(), "AUTRE");

    // A field list the caller cached serves without asking the server, and
    // is emptied afterwards all the same.
    xbase::Cursor& vide = xbase::workAreas().cursor("VIDE");
    vide.appendRecord({Value::text("Petit")});
    m.palistechamps = {FieldDef{"PK_ID", Type::Integer, 4}, FieldDef{"NOM", Type::Character, 20}};
    m.pnfieldcount = 2;
    driver.sent.clear();
    m._mappendfrom("jotiers", "", "VIDE", false);
    EXPECT_EQ(driver.count("Select * From jotiers where 1 = 0"), 0u);
    EXPECT_TRUE(m.fieldCacheEmpty());
    // Only the cached columns are written: the codes come from the cache too.
    EXPECT_EQ(db.sqlite("SELECT trim(nom), ville IS NULL, pk_dossier IS NULL FROM jotiers "
                        "WHERE pk_id = 4;"),
              "Petit|1|1\n");
    peer->sqldeconnect();
}

class SuppliersOverSqlite : public TableServicesOverSqlite {
  protected:
    void SetUp() override {
        TableServicesOverSqlite::SetUp();
        savedBase = zd::goSQL().base;
        zd::goSQL().base = db.file();  // these two services use goSQL itself
        db.sqlite(
            "CREATE TABLE jofourn (pk_id INTEGER PRIMARY KEY, focode VARCHAR(6), forais "
            "VARCHAR(30), fonom VARCHAR(30), foprofess VARCHAR(10), fo_pno VARCHAR(10), fomode "
            "VARCHAR(3), focaf VARCHAR(10), Pk_Archive INT);\n"
            "INSERT INTO jofourn VALUES (1,'F1','','DUPONT','PLOMB','','CHQ','',0),"
            "(2,'F2','','DUPRE','ELEC','','VIR','',0),(3,'F3','L''Atelier','L''ATELIER','',"
            "'','','',0),(4,'F4','','DUMAS','','','','',0),(5,'F5','','DUPUIS','','','','',1),"
            "(6,'F6','','ABEL','','','','',0);\n"
            "CREATE TABLE jfourdos (pk_id INTEGER PRIMARY KEY, code_four VARCHAR(6), code_dos "
            "CHAR(3), pk_archive INT);\n"
            // F1 twice in 001; F2 only in 002; F3 without link; F4 archived link in 001;
            // F6 in 001 and 002.
            "INSERT INTO jfourdos VALUES (1,'F1','001',0),(2,'F1','001',0),(3,'F2','002',0),"
            "(4,'F4','001',1),(5,'F6','001',0),(6,'F6','002',0);\n");
    }
    void TearDown() override {
        zd::goSQL().base = savedBase;
        TableServicesOverSqlite::TearDown();
    }
    std::vector<std::string> codes(const char* cursor = "jofourn") {
        std::vector<std::string> out;
        xbase::Cursor* c = zd::sqlCursors().find(cursor);
        if (!c) return {"no cursor"};
        for (c->goTop(); !c->eof(); c->skip())
            out.emplace_back(xbase::trimRight(c->get("focode").str()));
        return out;
    }
    std::string savedBase;
};

TEST_F(SuppliersOverSqlite, ConditionDossierAndOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* code;
        std::optional<std::string> value;
        std::variant<bool, std::string> dossier;
        V expected;
        bool ordered = true;  // false: the order is the server's
    } cases[] = {
        // Pattern on the name, current dossier: sorted, a supplier once per live link.
        {"N", "DUP%", false, V{"F1", "F1"}},
        {"N", "DUP%", true, V{"F1", "F2"}},
        {"N", "DUP%", std::string("002"), V{"F2"}},
        // A quote in the value finds the supplier whose name holds it.
        {"R", "L'Atelier", false, V{"F3"}},
        // Blank code: every live supplier of the dossier, linked or never linked.
        {" ", std::nullopt, false, V{"F1", "F1", "F3", "F6"}, false},
        {"AF", "", true, V{"F1", "F2", "F3", "F4", "F6"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value.value_or("(none)"));
        m._mfournisseur(c.code, c.value, c.dossier);
        V got = codes();
        if (!c.ordered) std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
    m._mfournisseur("C", std::string("F6"), true, std::string("curFour"));
    EXPECT_EQ(codes("curFour"), V{"F6"});
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(zd::goSQL().handle, 0);
}

TEST_F(SuppliersOverSqlite, ColumnListOfATable) {
    EXPECT_EQ(m._mlistecolonnes("civilite", false), "code, libelle, pk_archive");
    EXPECT_EQ(m._mlistecolonnes("civilite", true), "pk_id, code, libelle, pk_archive");
    db.sqlite("CREATE TABLE seul (PK_ID INTEGER PRIMARY KEY);");
    EXPECT_EQ(m._mlistecolonnes("seul", false), "");
    EXPECT_EQ(m._mlistecolonnes("inconnue", true), "");
    EXPECT_EQ(m._mlistecolonnes("x' OR '1'='1", true), "");
    EXPECT_TRUE(boxes->shown().empty());
}

}  // namespace
