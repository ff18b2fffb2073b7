#include <gtest/gtest.h>

#include "platform/odbc/driver.h"
#include "platform/odbc/markers.h"
#include "platform/odbc/odbc.h"
#include "platform/odbc/sqlite_peer.h"

namespace {

using plat::odbc::ExecResult;
using plat::odbc::odbcDriver;
using xbase::Type;
using xbase::Value;

class OdbcSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        db.sqlite(
            "CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10) NOT NULL, libelle "
            "VARCHAR(30),"
            " surface FLOAT, nb_pieces INT, meuble BIT, dispo DATE, maj DATETIME, texte TEXT,"
            " pk_archive INT NOT NULL DEFAULT 0, pk_dossier CHAR(3), pk_folio CHAR(1));"
            "INSERT INTO jolot VALUES (1,'L001','Studio',25.5,1,1,'2024-03-05','2024-03-05 "
            "14:30:15','Vue mer',0,'001','G');"
            "INSERT INTO jolot VALUES (2,'L002',NULL,NULL,NULL,NULL,NULL,NULL,NULL,0,'001','G');"
            "INSERT INTO jolot VALUES "
            "(3,'L003','Archivé',80,3,0,'2023-01-31',NULL,NULL,1,'002','G');");
        auto c = odbcDriver().connect(db.connectionString());
        ASSERT_TRUE(c.session) << (c.diagnostics.empty() ? "" : c.diagnostics[0].message);
        session = std::move(c.session);
    }
    testpeer::SqliteDb db;
    std::unique_ptr<plat::odbc::Session> session;
};

TEST_F(OdbcSqlite, ColumnTypesMapToFieldTypesAndNullsStay) {
    ExecResult r = session->execute(
        "SELECT no_lot, libelle, surface, nb_pieces, meuble, dispo, maj, texte FROM jolot ORDER BY "
        "pk_id",
        {});
    ASSERT_TRUE(r.ok) << r.diagnostics[0].message;
    ASSERT_TRUE(r.cursor);
    auto& c = *r.cursor;
    struct Expect {
        const char* name;
        Type type;
        int width;
        int decimals;
    } expect[] = {
        {"NO_LOT", Type::Character, 10, 0}, {"LIBELLE", Type::Character, 30, 0},
        {"SURFACE", Type::Double, 8, 0},    {"NB_PIECES", Type::Integer, 4, 0},
        {"MEUBLE", Type::Logical, 1, 0},    {"DISPO", Type::Date, 8, 0},
        {"MAJ", Type::DateTime, 8, 0},      {"TEXTE", Type::Memo, 0, 0},
    };
    ASSERT_EQ(c.fields().size(), std::size(expect));
    for (size_t i = 0; i < std::size(expect); ++i) {
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(c.field(int(i)).name, expect[i].name);
        EXPECT_EQ(c.field(int(i)).type, expect[i].type);
        if (expect[i].type != Type::Memo) {
            EXPECT_EQ(c.field(int(i)).width, expect[i].width);
        }
        EXPECT_EQ(c.field(int(i)).decimals, expect[i].decimals);
    }
    EXPECT_TRUE(c.field(1).nullable);
    ASSERT_EQ(c.recordCount(), 3);

    c.goTop();
    EXPECT_EQ(c.get("no_lot").str(), "L001      ");  // character fields keep their padding
    EXPECT_EQ(c.get("libelle").str(), "Studio" + std::string(24, ' '));
    EXPECT_DOUBLE_EQ(c.get("surface").num(), 25.5);
    EXPECT_EQ(c.get("nb_pieces").num(), 1);
    EXPECT_TRUE(c.get("meuble").boolean());
    EXPECT_EQ(c.get("dispo").dtos(), "20240305");
    Value maj = c.get("maj");
    EXPECT_EQ(maj.dtos(), "20240305");
    EXPECT_EQ(maj.msOfDay(), (14 * 3600 + 30 * 60 + 15) * 1000);
    EXPECT_EQ(c.get("texte").str(), "Vue mer");

    c.skip();
    for (const char* f : {"libelle", "surface", "nb_pieces", "meuble", "dispo", "maj", "texte"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(c.get(f).isNull());
    }
    c.skip();
    EXPECT_FALSE(c.get("meuble").boolean());
    EXPECT_FALSE(c.get("meuble").isNull());
}

TEST_F(OdbcSqlite, BoundParametersOfEveryKind) {
    // Text with a quote travels as a value; dates, date-times, logicals and nulls typed.
    std::vector<Value> p = {
        Value::text("L'009"),
        Value::text("Chez l'habitant"),
        Value::number(42.25, 8, 2),
        Value::integer(4),
        Value::logical(true),
        Value::dateYmd(2025, 12, 24),
        Value::dateTime(xbase::julianFromYmd(2025, 1, 2), (8 * 3600 + 5 * 60 + 9) * 1000),
        Value::null(Type::Character)};
    ExecResult w = session->execute(
        "INSERT INTO jolot (no_lot, libelle, surface, nb_pieces, meuble, dispo, maj, texte) VALUES "
        "(?,?,?,?,?,?,?,?)",
        p);
    ASSERT_TRUE(w.ok) << w.diagnostics[0].message;
    EXPECT_EQ(w.cursor, nullptr);
    EXPECT_EQ(w.resultSets, 0);
    std::string peer = db.sqlite(
        "SELECT no_lot, libelle, surface, nb_pieces, meuble, dispo, substr(maj,1,19), texte IS "
        "NULL FROM jolot WHERE pk_id = 4;");
    EXPECT_EQ(peer, "L'009|Chez l'habitant|42.25|4|1|2025-12-24|2025-01-02 08:05:09|1\n");

    // An empty date binds as NULL.
    ExecResult u = session->execute("UPDATE jolot SET dispo = ? WHERE no_lot = ?",
                                    {Value::date(0), Value::text("L'009")});
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.rowsAffected, 1);
    EXPECT_EQ(db.sqlite("SELECT dispo IS NULL FROM jolot WHERE pk_id = 4;"), "1\n");
}

TEST_F(OdbcSqlite, UnnamedAndRepeatedColumns) {
    ExecResult r = session->execute(
        "SELECT 42 AS \"\", pk_archive, no_lot, pk_archive, 7 AS \"\" FROM jolot WHERE pk_id = 1",
        {});
    ASSERT_TRUE(r.ok) << r.diagnostics[0].message;
    auto& c = *r.cursor;
    ASSERT_EQ(c.fields().size(), 5u);
    EXPECT_EQ(c.field(0).name, "EXP");
    EXPECT_EQ(c.field(1).name, "PK_ARCHIVE");
    EXPECT_EQ(c.field(3).name, "PK_ARCHIVE_2");
    EXPECT_EQ(c.field(4).name, "EXP_2");
    EXPECT_EQ(c.get("exp").num(), 42);
}

TEST_F(OdbcSqlite, ErrorsCarryStateAndMessageAndEmptyResultKeepsColumns) {
    ExecResult bad = session->execute("SELECT no_lot FROM missing_table", {});
    EXPECT_FALSE(bad.ok);
    ASSERT_FALSE(bad.diagnostics.empty());
    EXPECT_EQ(bad.diagnostics[0].sqlState.size(), 5u);
    EXPECT_NE(bad.diagnostics[0].message.find("missing_table"), std::string::npos);
    EXPECT_EQ(bad.cursor, nullptr);

    ExecResult empty = session->execute("SELECT * FROM jolot WHERE 1 = 0", {});
    ASSERT_TRUE(empty.ok);
    ASSERT_TRUE(empty.cursor);
    EXPECT_EQ(empty.resultSets, 1);
    EXPECT_EQ(empty.cursor->recordCount(), 0);
    EXPECT_EQ(empty.cursor->fields().size(), 12u);
    EXPECT_TRUE(empty.cursor->eof());
}

TEST(OdbcConnect, UnknownDriverFailsWithoutPrompt) {
    testpeer::SqliteDb db;
    auto c = odbcDriver().connect("DRIVER=No Such Driver;SERVER=x;UID=u;PWD=hunter2;DATABASE=y");
    EXPECT_EQ(c.session, nullptr);
    ASSERT_FALSE(c.diagnostics.empty());
    for (const auto& d : c.diagnostics) EXPECT_EQ(d.message.find("hunter2"), std::string::npos);
}

TEST(Markers, NamedMarkersBecomePositionalOutsideQuotes) {
    struct Case {
        const char* in;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT * FROM jolot WHERE no_lot = ?lcnumero",
         "SELECT * FROM jolot WHERE no_lot = ?",
         {"lcnumero"}},
        {"update t set a=?o.a,b=?o.b where pk_id = ?o.pk_id",
         "update t set a=?,b=? where pk_id = ?",
         {"o.a", "o.b", "o.pk_id"}},
        {"SELECT '?pas' , [col?x], \"?id\" FROM t WHERE c = ?v",
         "SELECT '?pas' , [col?x], \"?id\" FROM t WHERE c = ?",
         {"v"}},
        {"SELECT 'l''?eau' FROM t WHERE a=?a -- ?b\n AND c=?c /* ?d */",
         "SELECT 'l''?eau' FROM t WHERE a=? -- ?b\n AND c=? /* ?d */",
         {"a", "c"}},
        {"SELECT ? FROM t", "SELECT ? FROM t", {}},
        {"x = ?o.", "x = ?.", {"o"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto m = plat::odbc::rewriteMarkers(c.in);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.names, c.names);
    }
}

TEST(Markers, SubstitutionLeavesQuotedTextAlone) {
    std::string out = plat::odbc::substituteMarkers(
        "update t set a=?o.a, b='?o.b' where id = ?o.id",
        [](std::string_view n) { return "<" + std::string(n) + ">"; });
    EXPECT_EQ(out, "update t set a=<o.a>, b='?o.b' where id = <o.id>");
}

TEST(Markers, BindingStopsAtTheFirstUnknownName) {
    auto resolve = [](std::string_view n) -> std::optional<Value> {
        if (n == "o.a") return Value::text("x");
        return std::nullopt;
    };
    auto ok = plat::odbc::bindMarkers("a = ?o.a", resolve);
    EXPECT_TRUE(ok.missing.empty());
    ASSERT_EQ(ok.params.size(), 1u);
    EXPECT_EQ(ok.params[0].str(), "x");
    auto miss = plat::odbc::bindMarkers("a = ?o.a and b = ?o.b", resolve);
    EXPECT_EQ(miss.missing, "o.b");
    EXPECT_TRUE(miss.params.empty());
}

// The SQLite driver reports no DECIMAL and no NOT NULL: the server types it
// cannot produce are checked on the mapping itself.
TEST(ColumnMapping, ServerTypesToFieldTypes) {
    struct Case {
        SQLSMALLINT sqlType;
        SQLULEN size;
        SQLSMALLINT digits;
        Type type;
        int width;
        int decimals;
    } cases[] = {
        {SQL_VARCHAR, 30, 0, Type::Character, 30, 0},
        {SQL_CHAR, 254, 0, Type::Character, 254, 0},
        {SQL_VARCHAR, 255, 0, Type::Memo, 0, 0},
        {SQL_VARCHAR, 0, 0, Type::Memo, 0, 0},
        {SQL_DECIMAL, 10, 2, Type::Numeric, 12, 2},
        {SQL_NUMERIC, 18, 0, Type::Numeric, 19, 0},
        {SQL_DECIMAL, 38, 4, Type::Numeric, 20, 4},
        {SQL_INTEGER, 10, 0, Type::Integer, 4, 0},
        {SQL_BIT, 1, 0, Type::Logical, 1, 0},
        {SQL_TYPE_TIMESTAMP, 23, 3, Type::DateTime, 8, 0},
        {SQL_TYPE_DATE, 10, 0, Type::Date, 8, 0},
        {SQL_LONGVARCHAR, 2147483647, 0, Type::Memo, 0, 0},
        {SQL_BIGINT, 19, 0, Type::Numeric, 20, 0},
        {SQL_DOUBLE, 15, 0, Type::Double, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlType);
        auto f = plat::odbc::columnField(c.sqlType, c.size, c.digits, SQL_NO_NULLS);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.decimals, c.decimals);
        EXPECT_FALSE(f.nullable);
    }
    EXPECT_TRUE(plat::odbc::columnField(SQL_VARCHAR, 5, 0, SQL_NULLABLE).nullable);
    EXPECT_TRUE(plat::odbc::columnField(SQL_VARCHAR, 5, 0, SQL_NULLABLE_UNKNOWN).nullable);
}

}  // namespace
