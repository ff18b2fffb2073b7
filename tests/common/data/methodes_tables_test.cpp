// Table services of goSQLm over a scripted driver: the database limit, the
// GUID, the statement texts only SQL Server speaks, the record services and
// the decoder installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sauvegardexml.h"
#include "platform/odbc/sql_fixture.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/memcursor.h"

namespace {

namespace fs = std::filesystem;
using testpeer::FakeOutcome;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;
using zd::globals;

// Runs the services of m against the fixture's own sql object s: a service finds s through the
// stored global, the scripted driver answers its statements, and the test then reads results from
// s, from the driver's log and from the message boxes.
class TableServices : public testpeer::SqlFixture {
  protected:
    void SetUp() override {
        SqlFixture::SetUp();
        // A copy, not a reference: tests overwrite fields such as gcsql and gcdossier, and
        // TearDown assigns this copy back so that no later test sees them.
        g = zd::globals();
        // The deleter does nothing because s belongs to the fixture; a normal shared_ptr would
        // delete a member object.
        zd::storeSqlGlobal("goSQLScript", std::shared_ptr<zd::sql>(&s, [](zd::sql*) {}));
        m.Init(std::string("Script"));
    }
    void TearDown() override {
        // The stored pointer does not keep s alive, so it is cleared here, before the fixture and
        // its s are destroyed.
        zd::storeSqlGlobal("goSQLScript", nullptr);
        zd::globals() = g;
        SqlFixture::TearDown();
    }
    // Builds the answer to a query that gives one row of one column. The defaults suit a text
    // column; a numeric one must pass its type, width and decimals, as PERCENT_USED does with 14
    // and 2.
    static FakeOutcome one(const char* field, Value v, Type t = Type::Character, int w = 30,
                           int d = 0) {
        return FakeOutcome::rowsOf({FieldDef{field, t, w, d}}, {{std::move(v)}});
    }

    zd::Globals g;
    zd::Methodes m;
};

// The rates sit on both sides of each threshold: 89.99 shows nothing, 90.00 and 98.99 show the
// warning, 99.00 and 100.0 show the stop text. Both thresholds are therefore inclusive.
TEST_F(TableServices, DatabaseLimitWarnsFromNinetyAndBlocksWordingFromNinetyNine) {
    // The literal is broken after \xe9 because a hex escape takes in the hex digits that follow
    // it: unbroken, the e of "es" would become part of the escape. The same holds before a c, as
    // in "cryptage" further down.
    const std::string warn =
        "Attention ! Le taux d'occupation de votre base de donn\xe9"
        "es a atteint les 90%.\rLorsque ce taux atteindra les 99% l'acc\xe8s \xe0 l'application "
        "sera bloqu\xe9.\rVous devez acqu\xe9rir une version \xe9tendue pour ne plus \xeatre "
        "limit\xe9.\rVeuillez contacter votre commercial pour plus d'informations.";
    const std::string stop =
        "Le taux d'occupation de votre base de donn\xe9"
        "es a atteint les 99%.\rVous devez acqu\xe9rir une version \xe9tendue pour ne plus "
        "\xeatre bloqu\xe9.\rVeuillez contacter votre commercial pour plus d'informations.";
    struct Case {
        double rate;
        // Null means that no box may appear for this rate.
        const std::string* text;
        plat::ui::Icon icon;
    } cases[] = {{89.99, nullptr, plat::ui::Icon::None},
                 {90.00, &warn, plat::ui::Icon::Information},
                 {98.99, &warn, plat::ui::Icon::Information},
                 {99.00, &stop, plat::ui::Icon::Stop},
                 {100.0, &stop, plat::ui::Icon::Stop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // The log is emptied on each pass, so the checks after the loop see only the two
        // statements of the last case.
        driver.executed.clear();
        // Each case gets its own boxes, since messages left by an earlier rate would spoil the
        // count below.
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::ScopedBoxes scope(boxes);
        // Answers are consumed in the order the statements are sent: the edition first, then the
        // rate. The "(64-bit)" suffix matters, as the edition must be recognised with it here and
        // without it in the next test.
        driver.then(one("EDITION", Value::text("Express Edition (64-bit)")))
            .then(one("PERCENT_USED", Value::number(c.rate, 14, 2), Type::Numeric, 14, 2));
        if (c.text) boxes->answer(plat::ui::Ok);
        m._mtestlimitebdd();
        EXPECT_EQ(s.edition, "Express Edition (64-bit)");
        EXPECT_DOUBLE_EQ(s.percent_used, c.rate);
        auto shown = boxes->messages();
        // An ASSERT rather than an EXPECT, because shown[0] is read next and must exist.
        ASSERT_EQ(shown.size(), c.text ? 1u : 0u);
        if (c.text) {
            EXPECT_EQ(shown[0].text, *c.text);
            EXPECT_EQ(shown[0].title,
                      "Limite de la base de donn\xe9"
                      "es");
            EXPECT_EQ(shown[0].icon, c.icon);
            EXPECT_EQ(shown[0].buttons, plat::ui::Buttons::Ok);
        }
        // The service closes the connection it opened, with or without a warning.
        EXPECT_EQ(s.handle, 0);
        EXPECT_EQ(driver.openSessions, 0);
    }
    ASSERT_EQ(driver.executed.size(), 2u);
    EXPECT_EQ(driver.executed[0].text, "SELECT serverproperty('edition') AS edition");
    // SpaceUsed counts pages of 8 KB, so times 8 over 1024 gives megabytes, which are then taken
    // as a percentage of 9999. For example 640000 pages are 5000 MB, about 50 %. The inner CAST to
    // numeric keeps the divisions from being integer ones.
    EXPECT_EQ(
        driver.executed[1].text,
        "SELECT CAST(CAST(FILEPROPERTY(name, 'SpaceUsed') AS numeric(18,4)) * 8 / 1024 / "
        "9999 * 100 AS numeric(14,2)) AS percent_used FROM sys.database_files WHERE name = ?");
    ASSERT_EQ(driver.executed[1].params.size(), 1u);
    EXPECT_EQ(driver.executed[1].params[0].str(), "DORSEMI_dat");
    // Both work cursors must be closed again, or their names would stay taken in the shared cursor
    // table.
    EXPECT_FALSE(zd::sqlCursors().used("serverproperty"));
    EXPECT_FALSE(zd::sqlCursors().used("sysdatabase"));
}

TEST_F(TableServices, DatabaseLimitOfOtherEditionsIsZero) {
    // A stale rate is planted so that the 0 below proves the service resets the field instead of
    // leaving it alone.
    s.percent_used = 95;
    driver.then(one("EDITION", Value::text("Standard Edition")));
    m._mtestlimitebdd();
    EXPECT_EQ(s.percent_used, 0);
    // The edition alone settles the matter: the file size is not queried.
    EXPECT_EQ(driver.executed.size(), 1u);
    // Express without its data file: 0 too.
    driver.then(one("EDITION", Value::text("Express Edition")))
        .then(FakeOutcome::rowsOf({FieldDef{"PERCENT_USED", Type::Numeric, 14, 2}}, {}));
    m._mtestlimitebdd();
    EXPECT_EQ(s.percent_used, 0);
    EXPECT_TRUE(boxes->shown().empty());
}

// gcsql chooses the source: "O" asks SQL Server, "N" uses the guidDbf hook of the host. The
// argument false is tried only under "N", where it yields a GUID made locally.
TEST_F(TableServices, GuidFromTheServerOrFromTheHost) {
    globals().gcsql = "O";
    driver.then(
        one("CHAR", Value::text("6F9619FF-8B86-D011-B42D-00C04FC964FF"), Type::Character, 255));
    EXPECT_EQ(m._mguid(true), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    ASSERT_EQ(driver.executed.size(), 1u);
    // The three statements travel as one batch, because a T-SQL variable lives no longer than the
    // batch that declares it.
    EXPECT_EQ(driver.executed[0].text,
              "DECLARE @guid uniqueidentifier; SET @guid = NEWID(); SELECT CONVERT(char(255), "
              "@guid) AS char");
    EXPECT_EQ(driver.connectionStrings.size(), 1u);
    EXPECT_FALSE(zd::sqlCursors().used("curGUID"));

    globals().gcsql = "N";
    // The hook is not part of the globals that TearDown restores, so the test must put it back
    // itself.
    auto keep = zd::methodesEnvironment().guidDbf;
    // The blanks around the value check that the hook's answer is trimmed on both sides.
    zd::methodesEnvironment().guidDbf = [] { return std::string("  {HOTE}  "); };
    EXPECT_EQ(m._mguid(true), "{HOTE}");
    zd::methodesEnvironment().guidDbf = keep;
    const std::string own = m._mguid(false);  // ours when no host gives one
    // 32 hex digits and 4 hyphens make 36 characters, the first hyphen coming after 8 digits.
    EXPECT_EQ(own.size(), 36u);
    EXPECT_EQ(own[8], '-');
    EXPECT_NE(own, m._mguid(false));
    // Still the single statement of the "O" call: neither the hook nor the local GUID goes to the
    // server.
    EXPECT_EQ(driver.executed.size(), 1u);
}

TEST_F(TableServices, ServerValueOfATextAndDatesFromTheServer) {
    // The expression keeps the leading digits of a text. The added 'x' guarantees a non-digit to
    // find, so LEFT never gets a length of -1: "12B" matches at position 3 and gives 12, and "123"
    // matches the 'x' at 4 and gives 123.
    EXPECT_EQ(zd::Methodes::_mval("no_lot"),
              "CAST(LEFT(no_lot, Patindex('%[^0-9]%', no_lot + 'x') - 1) AS INT)");

    const Value when = Value::dateTime(xbase::julianFromYmd(2025, 3, 4), 36000000);
    const Value day = Value::dateYmd(2025, 3, 4);
    globals().gcsql = "N";
    // Under "N" values pass through unchanged, and a null keeps its DateTime type.
    EXPECT_TRUE(xbase::exactlyEqual(zd::Methodes::_mcvcur(when), when));
    EXPECT_EQ(zd::Methodes::_mcvcur(Value::null(Type::DateTime)).type(), Type::DateTime);
    globals().gcsql = "O";
    // Under "O" a DateTime loses its time and becomes a Date, and a null DateTime becomes the
    // empty date, which is not null. Dates, texts and numbers come back as they were.
    struct Case {
        Value in;
        Value out;
    } cases[] = {{when, day},
                 {Value::null(Type::DateTime), Value::date(0)},
                 {day, day},
                 {Value::text("abc"), Value::text("abc")},
                 {Value::number(3), Value::number(3)}};
    for (const auto& c : cases) {
        Value got = zd::Methodes::_mcvcur(c.in);
        // Type and nullness are checked apart from the value, so a failure shows which of the
        // three went wrong.
        EXPECT_EQ(got.type(), c.out.type());
        EXPECT_FALSE(got.isNull());
        EXPECT_TRUE(xbase::exactlyEqual(got, c.out));
    }
}

// The destination cursor decides which fields exist and in what order; the source object only
// supplies values, matched by name without regard to case ("nom" fills NOM).
TEST_F(TableServices, RecordObjectTakesTheDestinationsStructure) {
    zd::sqlCursors().open(
        "jotiers",
        std::make_unique<xbase::MemCursor>(std::vector<FieldDef>{
            FieldDef{"NOM", Type::Character, 10}, FieldDef{"SOLDE", Type::Numeric, 10, 2},
            FieldDef{"NOTES", Type::Memo, 4}, FieldDef{"ACTIF", Type::Logical, 1}}));
    // Opened after jotiers, so the last check of this test cannot pass merely because jotiers was
    // the latest cursor opened.
    zd::sqlCursors().open("autre", std::make_unique<xbase::MemCursor>(
                                       std::vector<FieldDef>{FieldDef{"X", Type::Logical, 1}}));
    zd::SqlVariables scope;
    auto& src = scope.object("loSource");
    src.set("nom", Value::text("Durand"));
    src.set("notes", Value::text("long texte", true));
    src.set("ville", Value::text("Lyon"));  // not in the destination
    m._mscatteroriversdest("loSource", "loDest", "jolocal", "jotiers", scope);
    const zd::ScatterObject* d = scope.findObject("loDest");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->fields().size(), 4u);
    EXPECT_EQ(d->fields()[0].name, "NOM");
    EXPECT_EQ(d->find("NOM")->str(), "Durand");
    EXPECT_EQ(d->find("NOTES")->str(), "long texte");
    // A destination field that the source lacks gets the blank value of its type: 0 for SOLDE,
    // false for ACTIF.
    EXPECT_EQ(d->find("SOLDE")->num(), 0);
    EXPECT_FALSE(d->find("ACTIF")->boolean());
    EXPECT_FALSE(d->has("VILLE"));
    EXPECT_EQ(zd::sqlCursors().currentName(), "JOTIERS");
}

// Two different failures, no adapter at all and an adapter whose connection is gone, must end in
// the same box with an empty title.
TEST_F(TableServices, AdapterFillFailureSaysErreur) {
    boxes->answer(plat::ui::Ok);
    m._mcursorfill_ca();  // no adapter prepared
    // The connection is open only while the adapter is declared; it is closed again before the
    // fill.
    s.sqlconnect();
    driver.then(FakeOutcome::rowsOf({FieldDef{"NO_LOT", Type::Character, 10}}, {}));
    m.oca = m._mdeclarepropriete_ca("jolot", false, "001", "G", -1);
    s.sqldeconnect();  // the fill needs the connection
    boxes->answer(plat::ui::Ok);
    m._mcursorfill_ca();
    auto shown = boxes->messages();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& b : shown) {
        EXPECT_EQ(b.text, "Erreur");
        EXPECT_EQ(b.title, "");
    }
}

// The script follows the restore step by step: two column checks, BEGIN, DELETE, identity on,
// inserts, identity off, COMMIT, ROLLBACK. SQL Server undoes the whole transaction of a deadlock
// victim, DELETE included, so nothing sent afterwards may take effect on its own.
TEST_F(TableServices, RestoreThatLosesItsTransactionToADeadlockChangesNothing) {
    globals().gcdossier = "001";
    // The file names join the table name and gcdossier. Each temporary stream closes at the end of
    // its statement, so the files are complete before the restore reads them.
    std::ofstream(dir / "jolot_001.xsd")
        << "<xsd:schema xmlns:xsd=\"x\" xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
           "<xsd:element name=\"VFPData\" msdata:IsDataSet=\"true\"><xsd:complexType>"
           "<xsd:choice maxOccurs=\"unbounded\"><xsd:element name=\"r\" minOccurs=\"0\">"
           "<xsd:complexType><xsd:sequence><xsd:element name=\"pk_id\" minOccurs=\"0\" "
           "type=\"xsd:int\" /></xsd:sequence></xsd:complexType></xsd:element></xsd:choice>"
           "</xsd:complexType></xsd:element></xsd:schema>";
    std::ofstream(dir / "jolot_001.xml") << "<VFPData><r><pk_id>1</pk_id></r><r><pk_id>2</pk_id>"
                                            "</r></VFPData>";
    const FakeOutcome found =
        FakeOutcome::rowsOf({FieldDef{"NAME", Type::Character, 10}}, {{Value::text("x")}});
    const FakeOutcome none = FakeOutcome::rowsOf({FieldDef{"NAME", Type::Character, 10}}, {});
    driver.then(found).then(none);                                     // pk_dossier, no pk_folio
    driver.then(FakeOutcome::success()).then(FakeOutcome::success());  // begin, delete
    driver.then(FakeOutcome::success());                               // identity on
    // The first insert is a deadlock victim: the server undid the transaction.
    driver.then(FakeOutcome::error(1205, "deadlock victim", "40001"))
        .then(FakeOutcome::success())
        .then(FakeOutcome::success())
        .then(FakeOutcome::success())  // identity off
        .then(FakeOutcome::error(3902,
                                 "The COMMIT TRANSACTION request has no corresponding "
                                 "BEGIN TRANSACTION."))
        .then(FakeOutcome::error(3903,
                                 "The ROLLBACK TRANSACTION request has no corresponding "
                                 "BEGIN TRANSACTION."));
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    // The service expects a Windows path, so the host's temporary folder is translated first.
    const std::string folder = *plat::winpath::fromHost(dir.string());
    // The result is the COMMIT's error, neither the earlier deadlock's nor that of the ROLLBACK
    // that follows.
    EXPECT_EQ(m._mrestauretablesql("jolot", folder),
              "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    std::vector<std::string> sent;
    for (const auto& e : driver.executed) sent.push_back(e.text);
    // After the deadlock @@TRANCOUNT is 0, so a guarded statement succeeds without doing anything.
    // Unguarded, the later inserts would each commit by themselves beside the old rows that the
    // undone DELETE brought back. COMMIT carries no guard, so its error reveals the loss.
    const std::string guard = "IF @@TRANCOUNT > 0 ";
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[2], "BEGIN TRANSACTION TRESTSQL");
    EXPECT_EQ(sent[3], guard + "DELETE FROM jolot WHERE pk_dossier = ?");
    // SET IDENTITY_INSERT fails on a table without an identity column, hence the second condition.
    // The table name can be a parameter inside OBJECT_ID, but SET needs it written into the text.
    EXPECT_EQ(sent[4], guard +
                           "AND OBJECTPROPERTY(OBJECT_ID(?), 'TableHasIdentity') = 1 SET "
                           "IDENTITY_INSERT [jolot] ON");
    // The file holds two rows, yet three inserts are expected: the one that fails and two more
    // after it.
    for (size_t i : {5u, 6u, 7u})
        EXPECT_EQ(sent[i], guard + "INSERT INTO jolot ([pk_id]) VALUES (?)");
    EXPECT_EQ(sent[9], "COMMIT TRANSACTION TRESTSQL");
    EXPECT_EQ(sent[10], "ROLLBACK TRANSACTION TRESTSQL");
    // The backup files must survive a failed restore, so that it can be tried again.
    EXPECT_TRUE(fs::exists(dir / "jolot_001.xsd"));
    EXPECT_TRUE(fs::exists(dir / "jolot_001.xml"));
    EXPECT_EQ(s.handle, 0);
}

// Traces one schema through the rewrite: the sql namespace is declared, the VFPData wrapper is
// marked constant because it stands for no table, the choice becomes a sequence, and the row and
// its columns get the table name in lower case (JoLot gives jolot). A dateTime column also gets
// sql:datatype.
TEST(MappingSchema, AnnotatesTheDataSetSchemaForTheTable) {
    const std::string schema =
        "<xsd:schema id=\"VFPData\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
        "<xsd:element name=\"VFPData\" msdata:IsDataSet=\"true\"><xsd:complexType>"
        "<xsd:choice maxOccurs=\"unbounded\"><xsd:element name=\"r\" minOccurs=\"0\" "
        "maxOccurs=\"unbounded\"><xsd:complexType><xsd:sequence>"
        "<xsd:element name=\"d\" minOccurs=\"0\" type=\"xsd:dateTime\" />"
        "</xsd:sequence></xsd:complexType></xsd:element></xsd:choice></xsd:complexType>"
        "</xsd:element></xsd:schema>";
    EXPECT_EQ(
        zd::sauvegarde::mappingSchema(schema, "JoLot"),
        "<xsd:schema id=\"VFPData\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" "
        "xmlns:sql=\"urn:schemas-microsoft-com:mapping-schema\">"
        "<xsd:element name=\"VFPData\" msdata:IsDataSet=\"true\" sql:is-constant=\"1\">"
        "<xsd:complexType><xsd:sequence><xsd:element name=\"r\" sql:relation=\"jolot\" "
        "minOccurs=\"0\" maxOccurs=\"unbounded\"><xsd:complexType><xsd:sequence>"
        "<xsd:element name=\"d\" sql:relation=\"jolot\" minOccurs=\"0\" type=\"xsd:dateTime\" "
        "sql:datatype=\"dateTime\" /></xsd:sequence></xsd:complexType></xsd:element>"
        "</xsd:sequence></xsd:complexType></xsd:element></xsd:schema>");
}

TEST(BackupReader, RefusesWhatIsNoBackupOfTheTable) {
    // The reader takes a schema already annotated for its table, so the plain one goes through
    // mappingSchema for "t" first.
    const std::string schema = zd::sauvegarde::mappingSchema(
        "<xsd:schema xmlns:xsd=\"x\" xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
        "<xsd:element name=\"VFPData\" msdata:IsDataSet=\"true\"><xsd:complexType>"
        "<xsd:choice maxOccurs=\"unbounded\"><xsd:element name=\"r\" minOccurs=\"0\">"
        "<xsd:complexType><xsd:sequence><xsd:element name=\"n\" minOccurs=\"0\" "
        "type=\"xsd:int\" /></xsd:sequence></xsd:complexType></xsd:element></xsd:choice>"
        "</xsd:complexType></xsd:element></xsd:schema>",
        "t");
    // Turns either outcome into a text that can be compared. Only FileError is caught: another
    // exception fails the test. "S" and "D" are the names that messages give to the schema and the
    // data.
    auto read = [&](const std::string& xsd, const std::string& xml, const char* table = "t") {
        try {
            auto rows = zd::sauvegarde::readBackup(xsd, xml, table, "S", "D");
            return "rows " + std::to_string(rows.rows.size());
        } catch (const zd::sauvegarde::FileError& e) {
            // The explicit std::string keeps both returns of the lambda at one type, which its
            // deduced return type requires.
            return std::string(e.what());
        }
    };
    // An empty row element still counts as a row, its column being optional.
    EXPECT_EQ(read(schema, "<VFPData><r><n>4</n></r><r/></VFPData>"), "rows 2");
    // 26 is the length of the expected beginning; whatever detail follows it is not compared.
    EXPECT_EQ(read(schema, "<VFPData><r><n>4</n></r>", "t").substr(0, 26),
              "Le fichier D est illisible");
    // A schema annotated for t but read for another table puts the blame on the schema, not on the
    // data.
    EXPECT_EQ(read(schema, "<VFPData/>", "autre").substr(0, 26), "Le fichier S est illisible");
    EXPECT_EQ(read("<xsd:schema", "<VFPData/>").substr(0, 26), "Le fichier S est illisible");
    // The whole text must be a number: "4x" is refused rather than read as 4.
    EXPECT_EQ(read(schema, "<VFPData><r><n>4x</n></r></VFPData>"),
              "Le fichier D contient une valeur invalide pour la colonne n : 4x");
    std::string odd = schema;
    // Column names are written between brackets in the INSERT, as [pk_id] above, and a "]" inside
    // a name would end the bracket early. Such a schema is refused even when there are no rows.
    odd.replace(odd.find("name=\"n\""), 8, "name=\"n]; DROP\"");
    EXPECT_EQ(read(odd, "<VFPData/>").substr(0, 26), "Le fichier S est illisible");
}

// Adds a small machine under the test's folder: source holds the library, tmp serves as the user
// folder and prg as the program folder.
class DecoderInstall : public TableServices {
  protected:
    void SetUp() override {
        // Must come first: it saves the globals before the paths below are changed, so that
        // TearDown can undo them.
        TableServices::SetUp();
        root = dir / "machine";
        fs::create_directories(root / "source");
        fs::create_directories(root / "prg");
        fs::create_directories(root / "tmp");
        std::ofstream(root / "source" / "Decrypt_DLL.dll") << "decodeur";
        auto w = [](const fs::path& p) { return *plat::winpath::fromHost(p.string()); };
        // source and grepprg end with a backslash, gsys2023 does not; the tests append to these
        // paths on that footing.
        source = w(root / "source") + "\\";
        globals().grepprg = w(root / "prg") + "\\";
        globals().gsys2023 = w(root / "tmp");
    }
    fs::path root;
    std::string source;
};

TEST_F(DecoderInstall, CopiesThroughTheUserFolderIntoTheProgramFolder) {
    EXPECT_TRUE(m._mcopiedecryptdll(source));
    EXPECT_TRUE(boxes->shown().empty());
    std::ifstream in(root / "prg" / "Decrypt_DLL.dll");
    std::string got;
    in >> got;
    EXPECT_EQ(got, "decodeur");
    EXPECT_TRUE(fs::exists(root / "tmp" / "Decrypt_DLL.dll"));
    // Already there: nothing is copied again.
    fs::remove(root / "tmp" / "Decrypt_DLL.dll");
    // With the source and the user copy both gone, success can only come from finding the library
    // in the program folder, and a reappearing user copy would betray a needless one.
    fs::remove(root / "source" / "Decrypt_DLL.dll");
    EXPECT_TRUE(m._mcopiedecryptdll(source));
    EXPECT_FALSE(fs::exists(root / "tmp" / "Decrypt_DLL.dll"));
    // The application itself has no program folder of a host: its start folder.
    globals().grepprg = "";
    // With grepprg empty, gcrepexec is the folder looked at. It points to tmp, where the library
    // is put by hand, so the call succeeds although the source no longer exists.
    globals().gcrepexec = globals().gsys2023 + "\\";
    std::ofstream(root / "tmp" / "Decrypt_DLL.dll") << "x";
    EXPECT_TRUE(m._mcopiedecryptdll(source));
}

// gcsql sets how serious a failure is: "O" shows a Stop icon and returns false, "N" shows an
// Exclamation. Under "N" a refused copy into the program folder still returns true, but a missing
// program folder returns false in both modes.
TEST_F(DecoderInstall, FailuresGiveTheirMessageAndTheModesResult) {
    const std::string registration =
        "Inscription de la DLL de d\xe9"
        "cryptage";
    struct Case {
        const char* what;
        const char* mode;
        bool result;
        const char* text;
        // Null stands for the registration title, which most cases share.
        const char* title;
        plat::ui::Icon icon;
    } cases[] = {
        {"no program folder", "O", false,
         "Impossible de trouver le r\xe9pertoire syst\xe8me de windows.", nullptr,
         plat::ui::Icon::Stop},
        {"no program folder", "N", false,
         "Impossible de trouver le r\xe9pertoire syst\xe8me de windows.", nullptr,
         plat::ui::Icon::Exclamation},
        {"no source", "O", false,
         "La copie de la DLL de d\xe9"
         "cryptage dans le r\xe9pertoire utilisateur a \xe9"
         "chou\xe9.",
         "Copie de la DLL de d\xe9"
         "cryptage",
         plat::ui::Icon::Stop},
        {"program folder refuses", "O", false,
         "L'inscription de la DLL de d\xe9"
         "cryptage dans le r\xe9pertoire syst\xe8me de windows a \xe9"
         "chou\xe9.",
         nullptr, plat::ui::Icon::Stop},
        {"program folder refuses", "N", true,
         "L'inscription de la DLL de d\xe9"
         "cryptage dans le r\xe9pertoire syst\xe8me de windows a \xe9"
         "chou\xe9.",
         nullptr, plat::ui::Icon::Exclamation},
    };
    // Kept because the first cases point grepprg at a folder that does not exist, and each pass
    // has to start from the real one.
    const std::string program = globals().grepprg;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.mode);
        globals().gcsql = c.mode;
        globals().grepprg = program;
        // remove_all and not remove, because a case may leave a folder with contents in the
        // library's place. A library left in prg would also end the next call early, before the
        // failure under test.
        fs::remove_all(root / "tmp" / "Decrypt_DLL.dll");
        fs::remove_all(root / "prg" / "Decrypt_DLL.dll");
        std::string from = source;
        if (std::string(c.what) == "no program folder") globals().grepprg = program + "absent\\";
        if (std::string(c.what) == "no source") from = source + "vide\\";
        // A folder in the library's place: no copy can land there.
        if (std::string(c.what) == "program folder refuses")
            fs::create_directories(root / "prg" / "Decrypt_DLL.dll" / "x");
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::ScopedBoxes scope(boxes);
        boxes->answer(plat::ui::Ok);
        EXPECT_EQ(m._mcopiedecryptdll(from), c.result);
        auto shown = boxes->messages();
        // One failure gives exactly one box: the steps after it must not add messages of their
        // own.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].title, c.title ? c.title : registration);
        EXPECT_EQ(shown[0].icon, c.icon);
        EXPECT_EQ(shown[0].buttons, plat::ui::Buttons::Ok);
    }
}

}  // namespace
