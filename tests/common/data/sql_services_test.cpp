#include <gtest/gtest.h>

#include "common/data/sql.h"
#include "platform/decoder/decoder.h"
#include "platform/odbc/sql_fixture.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/settings.h"

namespace {

using testpeer::FakeOutcome;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

FakeOutcome oneRow() {
    return FakeOutcome::rowsOf({FieldDef{"NAME", Type::Character, 20}}, {{Value::text("x")}});
}
FakeOutcome noRow() {
    return FakeOutcome::rowsOf({FieldDef{"NAME", Type::Character, 20}}, {});
}

class SqlServices : public testpeer::SqlFixture {
  protected:
    // The index catalogue as the products' jgroutab describes their tags.
    void loadCatalogue(std::vector<std::array<const char*, 3>> rows) {
        std::vector<std::vector<Value>> values;
        for (auto& r : rows)
            values.push_back({Value::text("G"), Value::text(r[0]), Value::text("001"),
                              Value::text(r[1]), Value::text(r[2])});
        zd::sqlCursors().open("Xgroutab",
                              std::make_unique<xbase::MemCursor>(
                                  std::vector<FieldDef>{{"GROUPE", Type::Character, 10},
                                                        {"NOMTABLE", Type::Character, 30},
                                                        {"TRI", Type::Character, 3},
                                                        {"NOMTAG", Type::Character, 20},
                                                        {"LISTECHAMP", Type::Character, 100}},
                                  std::move(values)));
    }
    xbase::Cursor& openLots(const char* name) {
        std::vector<std::vector<Value>> values;
        for (auto [n, l] : {std::pair{"L3", "studio"}, {"L1", "maison"}, {"L2", "Appart"}})
            values.push_back({Value::text(n), Value::text(l)});
        return zd::sqlCursors().open(name,
                                     std::make_unique<xbase::MemCursor>(
                                         std::vector<FieldDef>{{"NO_LOT", Type::Character, 6},
                                                               {"LIBELLE", Type::Character, 10}},
                                         std::move(values)));
    }
    static std::vector<std::string> walk(xbase::Cursor& c, const char* field) {
        std::vector<std::string> out;
        for (c.goTop(); !c.eof(); c.skip()) out.emplace_back(xbase::trimRight(c.get(field).str()));
        return out;
    }
};

TEST_F(SqlServices, ExistsTableBindsTheNameAndLooksInTheBackupBase) {
    driver.then(oneRow()).then(noRow());
    EXPECT_TRUE(s.sqlexistetable("jolot", true));
    EXPECT_FALSE(s.sqlexistetable("x'; DROP TABLE jolot --", true, "SAV"));
    ASSERT_EQ(driver.executed.size(), 2u);
    EXPECT_EQ(driver.executed[0].text,
              "SELECT * FROM [DORSEMI].INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?");
    EXPECT_EQ(driver.executed[0].params[0].str(), "jolot");
    EXPECT_EQ(driver.executed[1].text,
              "SELECT * FROM [DORSEMI_SAV].INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?");
    EXPECT_EQ(driver.executed[1].params[0].str(), "x'; DROP TABLE jolot --");
    EXPECT_FALSE(zd::sqlCursors().used("xTableExiste"));
    EXPECT_EQ(driver.connectionStrings.size(), 2u);  // one per call
    EXPECT_EQ(driver.openSessions, 0);
}

TEST_F(SqlServices, PackDeletesArchivedRowsOfTheCurrentDossierWhenTheTableHasIt) {
    zd::globals().gcdossier = "001";
    zd::globals().gcfolio = "G";
    driver.then(oneRow()).then(noRow()).then(FakeOutcome::success());
    s.sqlpack("jolot", true);
    ASSERT_EQ(driver.executed.size(), 3u);
    EXPECT_EQ(driver.executed[0].text,
              "SELECT * FROM sys.columns WHERE Name = 'pk_dossier' AND Object_ID = Object_ID(?)");
    EXPECT_EQ(driver.executed[0].params[0].str(), "jolot");
    EXPECT_EQ(driver.executed[1].text,
              "SELECT * FROM sys.columns WHERE Name = 'pk_folio' AND Object_ID = Object_ID(?)");
    EXPECT_EQ(driver.executed[2].text,
              "DELETE FROM [jolot] WHERE pk_archive = 1 AND pk_dossier = ?");
    ASSERT_EQ(driver.executed[2].params.size(), 1u);
    EXPECT_EQ(driver.executed[2].params[0].str(), "001");
    EXPECT_EQ(driver.connectionStrings.size(), 1u);  // one connection for the three statements
    EXPECT_FALSE(zd::sqlCursors().used("syscolumns"));

    driver.executed.clear();
    driver.then(noRow()).then(noRow()).then(FakeOutcome::success());
    s.sqlpack("dbo.lparame", true);
    EXPECT_EQ(driver.executed[2].text, "DELETE FROM [dbo].[lparame] WHERE pk_archive = 1");
    EXPECT_TRUE(driver.executed[2].params.empty());
}

TEST_F(SqlServices, FailedOwnConnectionOfATableServiceIsReportedOnce) {
    driver.refuseConnections = true;
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    EXPECT_FALSE(s.sqlexistetable("jolot", true));
    s.sqlpack("jolot", true);
    EXPECT_TRUE(driver.executed.empty());
    ASSERT_EQ(boxes->messages().size(), 2u);
    for (const auto& b : boxes->messages()) EXPECT_EQ(b.title, "Erreur SQL");
    EXPECT_EQ(s.handle, 0);
}

TEST(SqlQuoteName, BracketsEachPartAndDoublesClosingBrackets) {
    EXPECT_EQ(zd::sqlQuoteName("jolot"), "[jolot]");
    EXPECT_EQ(zd::sqlQuoteName("dbo.jolot"), "[dbo].[jolot]");
    EXPECT_EQ(zd::sqlQuoteName("[dbo].jolot"), "[dbo].[jolot]");
    EXPECT_EQ(zd::sqlQuoteName("a]b; DROP"), "[a]]b; DROP]");
}

TEST_F(SqlServices, CopyStructureMakesTheLocalTableFromTheServerColumns) {
    zd::globals().gcsql = "O";
    loadCatalogue({{"jolot", "JOLOT", "no_lot"}, {"jolot", "LIB", "upper(libelle)"}});
    driver.then(FakeOutcome::rowsOf({{"NO_LOT", Type::Character, 6},
                                     {"LIBELLE", Type::Character, 10},
                                     {"DISPO", Type::DateTime, 8},
                                     {"TIMESTAMP_COLUMN", Type::Memo, 0},
                                     {"TIMESTAMP_COLUMN2", Type::Character, 4}},
                                    {}));
    const std::string file = (dir / "cpy.dbf").string();
    s.sqlcopystru("jolot", file, "cpy", true, true);
    EXPECT_EQ(driver.executed[0].text, "Select * From [jolot] where 1 = 0");
    EXPECT_EQ(zd::sqlCursors().currentName(), "CPY");
    EXPECT_FALSE(zd::sqlCursors().used("curTableACopier"));
    xbase::Cursor* c = zd::sqlCursors().find("cpy");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->recordCount(), 0);
    EXPECT_EQ(zd::sqlCursors().tags("cpy"), (std::vector<std::string>{"JOLOT", "LIB"}));
    EXPECT_EQ(zd::sqlCursors().order("cpy"), "LIB");
    zd::sqlCursors().close("cpy");
    // Another program reads the fields of the table we wrote.
    std::string cmd = "/usr/bin/python3 -c \"import dbfread; t = dbfread.DBF('" + file +
                      "'); print(','.join(f.name + ':' + f.type for f in t.fields))\"";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    ASSERT_EQ(pclose(p), 0) << "python3-dbfread is needed";
    EXPECT_EQ(std::string(buf, n), "NO_LOT:C,LIBELLE:C,DISPO:T,TIMESTAMP_:M,TIMESTAMP1:C\n");
}

TEST_F(SqlServices, OrderBuildsAMissingTagFromTheCatalogue) {
    zd::globals().gcsql = "O";
    loadCatalogue({{"jolot", "NOLOT", " no_lot "},
                   {"jolot", "LIB", "upper(libelle)"},
                   {"jolot2", "NOLOT", "libelle"}});
    xbase::Cursor& c = openLots("jolot");
    c.goBottom();
    c.skip();  // past the last row
    ASSERT_TRUE(c.eof());
    zd::sqlCursors().select("Xgroutab");
    s.sqlorder("jolot", "nolot", true);
    EXPECT_EQ(zd::sqlCursors().currentName(), "JOLOT");
    EXPECT_EQ(zd::sqlCursors().order("jolot"), "NOLOT");
    EXPECT_EQ(zd::sqlCursors().tagExpression("jolot", "NOLOT"), "NO_LOT");
    EXPECT_FALSE(c.eof());
    EXPECT_EQ(xbase::trimRight(c.get("no_lot").str()), "L1");  // back on the first row
    EXPECT_EQ(walk(c, "no_lot"), (std::vector<std::string>{"L1", "L2", "L3"}));

    // A tag named after another table of the catalogue.
    xbase::Cursor& other = openLots("curLots");
    other.go(2);
    s.sqlorder("curLots", "LIB", false, std::string("jolot"));
    EXPECT_EQ(zd::sqlCursors().tagExpression("curLots", "LIB"), "UPPER(LIBELLE)");
    EXPECT_EQ(other.recno(), 2);  // the remembered record
    EXPECT_EQ(walk(other, "libelle"), (std::vector<std::string>{"Appart", "maison", "studio"}));

    // A tag already built is only made the order; a blank tag removes it.
    s.sqlorder("jolot", "", true);
    EXPECT_EQ(zd::sqlCursors().order("jolot"), "");
    s.sqlorder("jolot", "NOLOT", true);
    EXPECT_EQ(zd::sqlCursors().order("jolot"), "NOLOT");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(SqlServices, OrderWithATagTheCatalogueLacksAsksThenGoesOnWithoutOrder) {
    zd::globals().gcsql = "O";
    loadCatalogue({{"jolot", "NOLOT", "no_lot"}});
    openLots("jolot");
    boxes->answer(plat::ui::No);
    s.sqlorder("jolot", "dispo", true);
    auto shown = boxes->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Le TAG : DISPO de la table : JOLOT n'a pas \xe9t\xe9 trouv\xe9 dans xGROUTAB "
              "!\rVoulez-vous vous arr\xeater ?");
    EXPECT_EQ(shown[0].title, "Information technique de SQLOrder !");
    EXPECT_EQ(shown[0].buttons, plat::ui::Buttons::YesNo);
    EXPECT_EQ(shown[0].icon, plat::ui::Icon::Question);
    EXPECT_EQ(shown[0].defaultButton, plat::ui::DefaultButton::Second);
    EXPECT_EQ(zd::sqlCursors().order("jolot"), "");
    EXPECT_EQ(zd::sqlCursors().currentName(), "JOLOT");
}

TEST_F(SqlServices, OrderWithoutCatalogueLeavesTheCursorUnorderedSilently) {
    zd::globals().gcsql = "O";
    openLots("civilite");
    s.sqlorder("civilite", "code", true);
    EXPECT_EQ(zd::sqlCursors().order("civilite"), "");
    EXPECT_TRUE(boxes->shown().empty());

    // Local tables (xBase mode) use their own tags; a missing one is an error of the engine.
    zd::globals().gcsql = "N";
    zd::sqlCursors().buildTag("civilite", "LIB", "libelle");
    s.sqlorder("civilite", "lib");
    EXPECT_EQ(zd::sqlCursors().order("civilite"), "LIB");
    EXPECT_THROW(s.sqlorder("civilite", "absent"), xbase::Error);
}

TEST_F(SqlServices, StructureTagsBuildsEveryCatalogueTagOfTheModel) {
    zd::globals().gcsql = "O";
    loadCatalogue({{"jolot", "NOLOT", "no_lot"},
                   {"jolot", "", "libelle"},
                   {"JOLOT", "LIB", "libelle"},
                   {"jolot2", "AUTRE", "no_lot"}});
    xbase::Cursor& c = openLots("cpy");
    c.go(3);
    bool exact = xbase::settings().exact;
    s.sqlstruwithcdx("cpy", "jolot");
    EXPECT_EQ(zd::sqlCursors().tags("cpy"), (std::vector<std::string>{"LIB", "NOLOT"}));
    EXPECT_EQ(zd::sqlCursors().order("cpy"), "NOLOT");
    EXPECT_EQ(c.recno(), 3);
    EXPECT_EQ(xbase::settings().exact, exact);  // the session's comparison rule is left as it was

    // A key the engine cannot read reaches the caller.
    loadCatalogue({{"jolot", "BAD", "no_lot +"}});
    EXPECT_THROW(s.sqlstruwithcdx("cpy", "jolot"), xbase::Error);
}

TEST_F(SqlServices, DecodeAndEncodeThroughTheLibraryOfTheGivenFolder) {
    const std::filesystem::path lib =
        std::filesystem::path(ZD_BINARY_DIR) / "platform/decoder/Decrypt_Dll.dll";
    ASSERT_TRUE(std::filesystem::exists(lib)) << "build target zd_decrypt_dll first";
    std::filesystem::copy_file(lib, dir / "Decrypt_Dll.dll");
    EXPECT_THROW(s.sqldecode("ZD1:xx"), plat::decoder::Error);  // no key set: never a built-in one
    s.key = 40417.0;
    std::string enc = s.sqlencode("SRV-AGENCE\\SQLEXPRESS");
    EXPECT_NE(enc, "SRV-AGENCE\\SQLEXPRESS");
    EXPECT_EQ(s.sqldecode("  " + enc + "  ", "   "), "SRV-AGENCE\\SQLEXPRESS");  // current folder
    EXPECT_EQ(s.sqldecode(enc, dir.string() + "/"), "SRV-AGENCE\\SQLEXPRESS");
    s.key = std::string("  40417 ");  // the same key as text
    EXPECT_EQ(s.sqldecode(enc), "SRV-AGENCE\\SQLEXPRESS");
    s.key = std::string("autre");
    EXPECT_EQ(s.sqldecode(enc), "");
    EXPECT_THROW(s.sqldecode(enc, "/nonexistent/"), plat::decoder::Error);
}

}  // namespace
