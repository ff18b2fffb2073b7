// Rubric value converters: expected texts are the exact cp1252 bytes a
// portal line receives, trailing blanks included.
#include <gtest/gtest.h>

#include <array>

#include <fstream>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "export/convert.h"
#include "export_fixture.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/memcursor.h"
#include "shell/kit/erreur.h"
#include "sql_server.h"

namespace {

using namespace exporttest;

// Gives the tests a one-row source table and a shortcut for running one converter. GoogleTest
// builds a new fixture object for each test, so `v` and `ctx` start fresh and settings made on
// them do not reach the next test.
class Converters : public ProgramFolder {
  protected:
    // One source row under the alias ebien, as the builder leaves it.
    void ebien(std::vector<FieldDef> fields, std::vector<Value> row) {
        // The outer braces wrap `row` as the single record of the cursor. An empty `row` still
        // makes a record, which a test can fill later with put().
        auto c = std::make_shared<xbase::MemCursor>(std::move(fields),
                                                    std::vector<std::vector<Value>>{row});
        // The cursor must stand on its record before it goes under the alias, because expressions
        // such as ebien.num read the current record.
        c->goTop();
        xbase::workAreas().useCursor(c, "ebien");
    }
    // Evaluates `expr` through the converter named in `controle`, which may carry leading
    // arguments after "with". A missing result becomes the marker "<null>", so that a test can
    // tell it from an empty text.
    std::string run(const std::string& controle, const std::string& expr,
                    const std::string& type = "C", double len = 0, double dec = 0) {
        auto r = zd::executerControle(controle, expr, type, len, dec, ctx, true);
        return r ? *r : std::string("<null>");
    }

    // Must stay declared before `ctx`, which is built from it: members are initialised in
    // declaration order. Later changes to `v`, such as another lcdossier, are seen by the
    // converters through `ctx`.
    zd::ContexteLigne v;
    zd::ContexteBien ctx{v};
};

TEST_F(Converters, CodeToLabelTablesMatchExactCodesOnly) {
    struct Case {
        const char* conv;
        const char* code;
        std::string out;
    };
    // Some literals are cut in two after \xe9 because a hex escape takes every hex digit that
    // follows: in "\xe9e" the final e would become part of the escape. Keep the cut when adding
    // accented labels followed by a letter from a to f.
    const std::vector<Case> cases = {
        {"pcbrcuis", "O", "Cuisine"},
        {"pcbrcuis", "E",
         "Equip\xe9"
         "e"},
        {"pcbrcuis", "o", ""},
        {"pcbrchau", "1", ""},
        {"pcbrchau", "3", "C"},
        {"pcbrchat", "2", "Fuel"},
        {"pcbr7cha", "i", "I"},
        {"pcbr7cha", "I", ""},
        {"pcbr7cui", "a",
         "Am\xe9nag\xe9"
         "e"},
        {"pcbr7cui", "k", "Kitchenette"},
        {"pcbr7sta", "3", "Grand standing"},
        {"pcbr7eta", "2", "Travaux \xe0 pr\xe9voir"},
        {"pcbr7eta", "3", "Tr\xe8s bon \xe9tat"},
        {"pcbr7exp", "ne", "Nord-Est"},
        {"pcbr7exp", "no", "Nord-Ouest"},
        {"pcbr7exp", "ne   ", "Nord-Est"},  // trailing blanks do not count
        {"pcbr7exp", " ne", ""},            // leading ones do
        {"pcbr7exp", "n", "Nord"},
        {"pcbr7exp", "NE", ""},
        {"pcbr7chm", "2", "Electrique"},
        {"pcbr7chm", "5", ""},
    };
    // The code is wrapped in double quotes because the converter receives an expression to
    // evaluate, not a bare value.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.conv, std::string("\"") + c.code + "\""), c.out) << c.conv << " " << c.code;
    // A null and a value of another type give an empty text.
    EXPECT_EQ(run("pcbr7exp", ".NULL."), "");
    // Without quotes the 2 is a number, whereas the table's codes are texts.
    EXPECT_EQ(run("pcbrchau", "2"), "");
    // Names are found in any letter case, with blanks around.
    EXPECT_EQ(run("  PCBR7EXP ", "\"so\""), "Sud-Ouest");
}

TEST_F(Converters, PresenceFlag) {
    // Zero, blank text, false and the empty date count as absent and give N. A null is neither
    // present nor absent and gives an empty text.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0", "N"},   {"5", "O"},   {"\"\"", "N"}, {"\"  \"", "N"}, {"\"x\"", "O"},
        {".F.", "N"}, {".T.", "O"}, {"{}", "N"},   {".NULL.", ""}};
    for (auto& [expr, out] : cases) EXPECT_EQ(run("pcbr7ion", expr), out) << expr;
}

TEST_F(Converters, PostcodeAndTownChooseTheLine) {
    // The record starts without values; the loop below writes both address lines before each call.
    ebien({C("ADR1", 30), C("ADR2", 30)}, {});
    struct Case {
        int n;
        const char* l1;
        const char* l2;
        const char* out;
    };
    // `n` picks the part: 1 is the leading number on five digits, 2 is the text after it. So 12
    // gives "00012" and 6000 gives "06000", while 1234567 does not fit five digits and gives five
    // stars. If neither line begins with a number, both parts are empty.
    const std::vector<Case> cases = {
        // A street number on the first line and a bare town on the second:
        // the first line is chosen.
        {1, "12 rue des Lilas", "Nice", "00012"},
        {2, "12 rue des Lilas", "Nice", "rue des Lilas"},
        // Both begin with a number: the second (postcode and town).
        {1, "12 rue des Lilas", "6000 Nice", "06000"},
        {2, "12 rue des Lilas", "  06000   Nice", "Nice"},
        {1, "", "  6000 Nice", "06000"},
        {1, "rue des Lilas", "Nice", ""},
        {2, "rue des Lilas", "Nice", ""},
        {1, "", "1234567 Ailleurs", "*****"},
    };
    for (const Case& c : cases) {
        auto& e = xbase::workAreas().cursor("ebien");
        // The same record is reused for each case, so the cursor goes back to it and both fields
        // are overwritten; otherwise a line of the previous case could decide the result.
        e.goTop();
        e.put("adr1", T(c.l1));
        e.put("adr2", T(c.l2));
        EXPECT_EQ(run("pcbrcpvi with " + std::to_string(c.n), "ebien.adr1,ebien.adr2"), c.out)
            << c.n << " " << c.l1 << " / " << c.l2;
    }
}

TEST_F(Converters, StreetAddressParts) {
    // The number 12.6 has a decimal on purpose: part 1 rounds it to a whole number and gives "13
    // bis".
    ebien({N("NUM", 6, 1), C("BIS", 4), C("VOIE", 2), C("RUE", 10)},
          {Nb(12.6), T("bis"), T("al"), T("Lilas")});
    const std::string items = "ebien.num,ebien.bis,ebien.voie,ebien.rue";
    EXPECT_EQ(run("pcbr7adr with 1", items), "13 bis");
    EXPECT_EQ(run("pcbr7adr with 2", items),
              "all\xe9"
              "e");
    EXPECT_EQ(run("pcbr7adr with 3", items), "Lilas     ");  // untrimmed field
    // A part number the converter does not know gives a question mark, not an error.
    EXPECT_EQ(run("pcbr7adr with 7", items), "?");
    // A street number of zero empties the whole part, the "bis" included.
    EXPECT_EQ(run("pcbr7adr with 1", "0,\"bis\",\"r\",\"x\""), "");
    // The blank between number and suffix stays even when the suffix is empty.
    EXPECT_EQ(run("pcbr7adr with 1", "12,\"\",\"r\",\"x\""), "12 ");
    EXPECT_EQ(run("pcbr7adr with 2", "1,\"\",\"ro\",\"x\""), "route");
    // "rue" is not among the street codes, so it gives an empty text and is not passed through.
    EXPECT_EQ(run("pcbr7adr with 2", "1,\"\",\"rue\",\"x\""), "");
}

TEST_F(Converters, TitleFromTypeAndCategory) {
    // The category is compared with its letter case: "m " gives a title and "M" gives none. An
    // unknown type, as in the "x" case, gives an empty text.
    const std::vector<std::tuple<const char*, const char*, std::string>> cases = {
        {"m", "ma", "Maison"},
        {"m", "m ", "Maison individuelle"},
        {"m", "M", ""},
        {"d", "mm", "Maison de ma\xeetre"},
        {"t", "ab", "Terrain \xe0 b\xe2tir"},
        {"p", "g", "Garage/Box"},
        {"x", "a", ""},
    };
    for (auto& [t, c, out] : cases)
        EXPECT_EQ(run("pcbr7tit", std::string("\"") + t + "\",\"" + c + "\",\"z\""), out)
            << t << "/" << c;
    EXPECT_EQ(run("pcbr7tit", "\"a\",.NULL.,1"), "");
}

TEST_F(Converters, NumberedTextFieldsJoined) {
    ebien({C("TXT1", 10), C("TXT2", 10), C("TXT3", 10)}, {T("  Bel"), T("appart"), T("")});
    // The item is a field name without its number, then a count: "ebien.txt,3" reads txt1 to txt3.
    // The results fit a join that trims the text so far, adds a blank, then adds the next trimmed
    // field. One field gives " Bel", the second makes it "Bel appart", and the empty third leaves
    // a blank at the end.
    EXPECT_EQ(run("pcbr7txt", "ebien.txt,3"), "Bel appart ");
    EXPECT_EQ(run("pcbr7txt", "ebien.txt,2"), "Bel appart");
    EXPECT_EQ(run("pcbr7txt", "ebien.txt,1"), " Bel");
    EXPECT_EQ(run("pcbr7txt", "ebien.txt,0"), "");
}

TEST_F(Converters, AdvertLinesJoinedWithTheirPadding) {
    const std::string blanks39(39, ' ');
    EXPECT_EQ(run("pcbropub", "\"\""), blanks39);
    EXPECT_EQ(run("pcbropub", "\"ab\""), "ab" + blanks39);
    // Characters 39-40 of each line are dropped.
    std::string line1 = std::string(38, 'A') + "XY";
    ebien({M("TEXTE")}, {Value::text(line1 + "suite", true)});
    // The advert is 45 characters long: a full line of 40, then "suite". The first line keeps its
    // 38 letters A and loses "XY", one blank joins the lines, and 39 blanks close the text, as
    // they do after "ab".
    EXPECT_EQ(run("pcbropub", "ebien.texte"), std::string(38, 'A') + " suite" + blanks39);
    EXPECT_EQ(run("pcbropub", ".NULL."), "<null>");
}

TEST_F(Converters, TitleFallsBackOnTheAdvert) {
    std::string longAdvert =
        "Superbe appartement lumineux avec terrasse plein sud et vue mer "
        "imprenable";
    // Guards the test data: a shorter advert would be kept whole and the case on cutting would
    // prove nothing.
    ASSERT_GT(longAdvert.size(), 61u);
    std::string word65(65, 'x');
    // A long advert is cut within 60 characters at the end of a word. Here "vue" ends at character
    // 59 and "mer" would end at 63, so "mer" is left out. A single word of 65 letters has no blank
    // to cut at and is cut at 60.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"\"Mon titre\"", "\"ignored\"", "Mon titre"},
        // A short advert is kept whole, last word included.
        {"\"\"", "\"  Belle maison calme  \"", "Belle maison calme"},
        {"\"\"", "\"" + longAdvert + "\"",
         "Superbe appartement lumineux avec terrasse plein sud et vue"},
        {"\"\"", "\"" + word65 + "\"", std::string(60, 'x')},
    };
    for (auto& [value, advert, out] : cases)
        EXPECT_EQ(run("pcbr9tit with " + advert, value), out) << value;
    // A null title stays null; the advert replaces an empty title, not a null one.
    EXPECT_EQ(run("pcbr9tit with \"x\"", ".NULL."), "<null>");
}

TEST_F(Converters, MappingFilesReadAtEachCall) {
    // Neither file exists yet: a missing mapping file gives an empty text, unlike one that does
    // not parse.
    EXPECT_EQ(run("pcorrgenre", "\"MAI\""), "");
    EXPECT_EQ(run("pcorrtrans", "\"VEN\""), "");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the converter opens it. MAI appears twice to show that the first row wins, and the
    // UTF-8 label must come back in cp1252.
    std::ofstream(dir / "pcorrGenre.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VFPData>\n"
           "<row><ovrin_t>MAI</ovrin_t><bralune_t>M</bralune_t></row>\n"
           "<row><ovrin_t>CHA</ovrin_t><bralune_t>Ch\xc3\xa2teau</bralune_t></row>\n"
           "<row><ovrin_t>MAI</ovrin_t><bralune_t>second</bralune_t></row>\n"
           "</VFPData>\n";
    EXPECT_EQ(run("pcorrgenre", "\"MAI\""), "M");
    // Trailing blanks of the value are ignored, but its letter case counts, as the next check
    // shows.
    EXPECT_EQ(run("pcorrgenre", "\"MAI   \""), "M");
    EXPECT_EQ(run("pcorrgenre", "\"mai\""), "");
    EXPECT_EQ(run("pcorrgenre", "\"CHA\""), "Ch\xe2teau");
    // Each converter reads its own file only.
    EXPECT_EQ(run("pcorrtrans", "\"MAI\""), "");
    // Here the two values are attributes of the row instead of child elements; both forms are
    // accepted.
    std::ofstream(dir / "pcorrtrans.xml", std::ios::binary)
        << "<VFPData><row ovrin_t=\"Vente\" bralune_t=\"V\"/></VFPData>";
    EXPECT_EQ(run("pcorrtrans", "\"Vente\""), "V");
    // The file is read afresh: a change shows at the next call.
    std::filesystem::remove(dir / "pcorrGenre.xml");
    EXPECT_EQ(run("pcorrgenre", "\"MAI\""), "");
}

// A mapping file that is there but does not parse is an error for the
// handler that names the file, never an empty text.
TEST_F(Converters, AMappingFileThatDoesNotParseIsAnErrorNamingIt) {
    std::ofstream(dir / "pcorrGenre.xml", std::ios::binary)
        << "<VFPData><row><ovrin_t>MAI</ovrin_t><bralune_t>M</row>";
    // The error is caught by hand because the test looks into its message, which EXPECT_THROW does
    // not give access to.
    try {
        run("pcorrgenre", "\"MAI\"");
        ADD_FAILURE() << "no error";
    } catch (const zd::ShellError& e) {
        EXPECT_NE(std::string(e.what()).find("pcorrGenre.xml"), std::string::npos) << e.what();
    }
}

TEST_F(Converters, NamesAndArgumentListsThatDoNotFitAreErrors) {
    // The second value is the expected error number: 1 for an unknown converter, 1230 for a wrong
    // count of leading arguments, whether too few or too many.
    const std::vector<std::pair<std::string, int>> cases = {
        {"pcbrinconnu", 1},
        {"pcbrcpvi", 1230},         // needs its leading argument
        {"pcbrcuis with 1", 1230},  // takes none
        {"pcbrcpvi with 1, 2", 1230},
    };
    for (auto& [controle, number] : cases) {
        try {
            run(controle, "\"x\",\"y\"");
            ADD_FAILURE() << controle;
        } catch (const zd::ShellError& e) {
            EXPECT_EQ(e.number(), number) << controle;
        }
    }
    // An item missing from the list cannot be evaluated.
    EXPECT_THROW(run("pcbrcpvi with 1", "\"12 rue\""), zd::ShellError);
    // The stored text is never run: a command-like argument fails to compile.
    EXPECT_THROW(run("pcbrcpvi with 1 ; erase *.*", "\"1\",\"2\""), std::exception);
}

// Adds what the look-up converters need: a folder table, a common table and a current tenant. The
// tables lie on disk under the program folder, and the context and globals point at them.
class SideTables : public Converters {
  protected:
    void SetUp() override {
        Converters::SetUp();
        auto src = dir / "dossier";
        table(src, "jocoloc",
              {C("NO_LOC", 8), C("NO_COLOC", 4), C("NOM", 30), D("NAISS"), N("LOYER", 10, 2)},
              {{T("T1"), T("C1"), T("Bernard"), Value::dateYmd(1980, 2, 1), Nb(650.5)},
               {T("T1"), T("C2"), T("Petit"), Value::date(0), Nb(0)}},
              {{"coloc", "no_loc+no_coloc"}});
        table(dir / "Commun", "jtypfisc", {C("CODE", 4), C("LIBELLE", 40)},
              {{T("LMNP"), T("Meubl\xe9 non professionnel")}}, {{"code", "code"}});
        // The folder paths carry their final backslash here.
        v.lcRep = windows(src) + "\\";
        v.lcsource = "004";
        v.lcdossier = "G001";
        zd::globals().gcrepcommun = windows(dir / "Commun") + "\\";
        // joloc is the current tenant. The co-tenant converter takes the tenant number T1 from its
        // current record, so the cursor has to stand on that record.
        auto joloc = std::make_shared<xbase::MemCursor>(std::vector<FieldDef>{C("NO_LOC", 8)},
                                                        std::vector<std::vector<Value>>{{T("T1")}});
        joloc->goTop();
        xbase::workAreas().useCursor(joloc, "joloc");
    }
};

TEST_F(SideTables, CoTenantFieldFromTheFolderTable) {
    // The expression joins a co-tenant number and a field: "C1jocoloc.nom" is the name of
    // co-tenant C1. Type, length and decimals shape the result: 650.5 gives "651" with no
    // decimals, "650.50" with two, and stars when the width is 2. An empty date, a type that does
    // not fit or an unknown co-tenant gives an empty text.
    const std::vector<std::tuple<std::string, std::string, double, double, std::string>> cases = {
        {"C1jocoloc.nom", "C", 0, 0, "Bernard"},
        {"C1jocoloc.loyer", "N", 10, 0, "651"},
        {"C1jocoloc.loyer", "F", 10, 2, "650.50"},
        {"C1jocoloc.loyer", "N", 2, 0, "**"},
        {"C1jocoloc.naiss", "D", 0, 0, "01/02/1980"},
        {"C2jocoloc.naiss", "D", 0, 0, ""},
        {"C1jocoloc.nom", "L", 0, 0, ""},
        {"C9jocoloc.nom", "C", 0, 0, ""},
    };
    for (auto& [expr, type, len, dec, out] : cases)
        EXPECT_EQ(run("pcbrcol", expr, type, len, dec), out) << expr << " " << type;
    // The folder table stays open for the builder to close.
    EXPECT_NE(xbase::workAreas().areaOf("jocoloc"), 0);
    // No current tenant: nothing is found.
    auto& joloc = xbase::workAreas().cursor("joloc");
    joloc.goBottom();
    // Skipping from the last record puts the cursor past the end, where there is no current
    // tenant.
    joloc.skip();
    EXPECT_EQ(run("pcbrcol", "C1jocoloc.nom"), "");
}

TEST_F(SideTables, FiscalLabelFromTheCommonFolder) {
    EXPECT_EQ(run("pckfisc", "\"LMNP\""), "Meubl\xe9 non professionnel");
    EXPECT_EQ(run("pckfisc", "\"LM\""), "");  // exact comparison, no prefix
    EXPECT_EQ(run("pckfisc", "\"XX\""), "");
    // Source 006 reads the table even in SQL mode.
    zd::globals().gcsqldorsemi = "O";
    v.lcsource = "006";
    EXPECT_EQ(run("pckfisc", "\"LMNP\""), "Meubl\xe9 non professionnel");
}

// Keeps the tables on disk and adds SQL tables of the same names with other contents. The fiscal
// label then shows which side was read: "Meublé SQL" comes from the server, "Meublé non
// professionnel" from the file.
class SqlSideTables : public SideTables {
  protected:
    void SetUp() override {
        SideTables::SetUp();
        // The rows differ in one respect at a time: row 2 belongs to another dossier and row 3 is
        // archived. The dossier G001 is stored in two columns, the letter in pk_folio and 001 in
        // pk_dossier.
        server.db.sqlite(
            "CREATE TABLE jocoloc (pk_id INTEGER PRIMARY KEY, no_loc VARCHAR(8), no_coloc "
            "VARCHAR(8), nom VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);\n"
            "INSERT INTO jocoloc VALUES (1,'T1','C1','Bernard','001','G',0),"
            "(2,'T1','C1','Autre dossier','002','G',0),(3,'T1','C2','Archive','001','G',1);\n"
            "CREATE TABLE jtypfisc (pk_id INTEGER PRIMARY KEY, code VARCHAR(4), libelle "
            "VARCHAR(40), pk_archive INT);\n"
            "INSERT INTO jtypfisc VALUES (1,'LMNP','Meubl\xe9 SQL',0),(2,'LMNP','Ancien',1),"
            "(3,'X'' OR 1=1','Injection',0);\n");
        zd::globals().gcsqldorsemi = "O";
    }
    TestSqlServer server;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    // Must follow `boxes`, from which it is built. Members are destroyed in reverse order, so this
    // one goes first.
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(SqlSideTables, CoTenantOfTheListingsDossierOnly) {
    EXPECT_EQ(run("pcbrcol", "C1jocoloc.nom"), "Bernard");
    EXPECT_EQ(xbase::workAreas().areaOf("jocoloc"), 0);  // the cursor is closed after
    EXPECT_EQ(run("pcbrcol", "C2jocoloc.nom"), "");      // archived
    v.lcdossier = "G002";
    EXPECT_EQ(run("pcbrcol", "C1jocoloc.nom"), "Autre dossier");
    // The number 001 exists, but under the letter G: both parts of the dossier must match.
    v.lcdossier = "S001";
    EXPECT_EQ(run("pcbrcol", "C1jocoloc.nom"), "");
}

TEST_F(SqlSideTables, FiscalLabelOfLiveRowsWithTheCodeBound) {
    EXPECT_EQ(run("pckfisc", "\"LMNP\""), "Meubl\xe9 SQL");
    EXPECT_EQ(xbase::workAreas().areaOf("jtypfisc"), 0);
    EXPECT_EQ(run("pckfisc", "\"ZZ\""), "");
    // The code travels as a parameter, not as statement text.
    EXPECT_EQ(run("pckfisc", "\"X' OR 1=1\""), "Injection");
    // Put into the statement as text, this value would close the quote and add a condition that is
    // true for every row. Bound as a parameter, it is compared as a whole and matches no code.
    EXPECT_EQ(run("pckfisc", "\"Y' OR '1'='1\""), "");
}

// A 2 x 2 24-bit BMP written byte by byte.
void writeBmp(const std::filesystem::path& p) {
    std::string b = "BM";
    // BMP numbers are stored low byte first, so 70 is written as 46 00 00 00 in hex.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    // The sizes must agree with the data: 14 bytes of file header and 40 of info header put the
    // pixels at 54, and 16 bytes of pixels make 70.
    u32(70), u32(0), u32(54);                  // file size, reserved, pixel offset
    u32(40), u32(2), u32(2), u16(1), u16(24);  // info header, width, height, planes, depth
    u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
    // Two pixels take 6 bytes, and BMP rows are padded to a multiple of 4, hence 8 bytes a row.
    // The length is given explicitly because the literal begins with a zero byte, where the string
    // would otherwise end.
    for (int row = 0; row < 2; ++row) b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
    std::ofstream(p, std::ios::binary) << b;
}

TEST_F(Converters, SnpiPhotoOnlyWhenSwitchedOn) {
    ebien({C("NUMERO", 10)}, {T("12")});
    std::filesystem::create_directories(dir / "photos");
    std::filesystem::create_directories(dir / "snpi" / "photo");
    writeBmp(dir / "photos" / "p1.bmp");
    // These settings are global, so they are cleared before the test and again at its end. The
    // checks use EXPECT, which lets the test go on after a failure and reach that last reset.
    zd::globauxSnpi() = {};
    zd::globals().rep_phot = windows(dir / "photos");  // no final backslash: added
    // No value at all means that the converter does not apply, either because the switch is off or
    // because the name is blank. With the switch on, a photo that cannot be found gives an empty
    // text instead.
    EXPECT_EQ(zd::gcsphoto("\"p1.bmp\"", "C", 10, ctx), std::nullopt);
    zd::globauxSnpi().gcSNPI_photo = "1";
    EXPECT_EQ(zd::gcsphoto("\"\"", "C", 10, ctx), std::nullopt);
    // The name is trimmed before the search, and the copy is named after the listing's numero: 12
    // gives "12.jpg".
    EXPECT_EQ(zd::gcsphoto("\"  p1.bmp \"", "C", 10, ctx), std::optional<std::string>("12.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "snpi" / "photo" / "12.jpg"));
    EXPECT_EQ(zd::gcsphoto("\"absent.bmp\"", "C", 10, ctx), std::optional<std::string>(""));
    // A name that leads out of the photo folder gives an empty text too.
    EXPECT_EQ(zd::gcsphoto("\"..\\\\p1.bmp\"", "C", 10, ctx), std::optional<std::string>(""));
    zd::globauxSnpi() = {};
}

TEST(OlderConverters, WordWrap) {
    struct Case {
        const char* text;
        int lines;
        int width;
        std::vector<std::string> out;
    };
    // The result has exactly the number of lines asked for: missing ones are empty and surplus
    // words are dropped. A line stays shorter than the width, so "a b" does not fit in 3 and "a"
    // stands alone. When one line is asked for, the text comes back uncut, tabs and breaks
    // included.
    const std::vector<Case> cases = {
        // A first word as wide as the line stands alone on line 2.
        {"abcdefghijkl mot", 3, 10, {"", "abcdefghijkl", "mot"}},
        {"un deux trois quatre", 2, 10, {"un deux", "trois"}},
        // Two CR LF pairs leave one empty line between the paragraphs.
        {"un deux\r\n\r\ntrois", 4, 20, {"un deux", "", "trois", ""}},
        {"fin\r", 2, 10, {"fin", ""}},
        {"a b c d", 2, 3, {"a", "b"}},
        {"  ", 2, 10, {"", ""}},
        {"tab\tsans\ncoupure", 1, 40, {"tab\tsans\ncoupure"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zd::couperLignes(c.text, c.lines, c.width), c.out) << c.text;
}

TEST(OlderConverters, NextWordFlags) {
    zd::EtatMots e;
    e.texte = "  mot\r\nsuite ";
    // Each call moves the first word of `texte` into `mot` and leaves the trimmed rest. `saut`
    // tells that a line break followed the word, `fin` that no word is left; both are set anew at
    // each call.
    zd::gnextwrd(e);
    EXPECT_EQ(e.mot, "mot");
    EXPECT_EQ(e.texte, "suite");
    EXPECT_TRUE(e.saut);
    EXPECT_FALSE(e.fin);
    zd::gnextwrd(e);
    EXPECT_EQ(e.mot, "suite");
    EXPECT_TRUE(e.fin);
    EXPECT_FALSE(e.saut);
}

TEST(OlderConverters, NumbersDatesAndLines) {
    zd::ContexteLigne v;
    zd::ContexteBien ctx{v};
    EXPECT_EQ(zd::gcnum(2, "\"abc\"", "C", 8, ctx), "0.00");
    // The number at the start of the text is read and the unit after it ignored; 12.345 is then
    // rounded to 12.35.
    EXPECT_EQ(zd::gcnum(2, "\" 12.345 m2\"", "C", 8, ctx), "12.35");
    // With its two decimals the number needs nine characters, so a length of 5 gives five stars.
    EXPECT_EQ(zd::gcnum(2, "\"123456\"", "C", 5, ctx), "*****");
    EXPECT_EQ(zd::gcdat("\"\"", "C", 10, ctx), "");
    // The day comes first and is padded to two digits. A day that does not exist, such as 31
    // February, gives an empty text.
    EXPECT_EQ(zd::gcdat("\"5/3/2024\"", "C", 10, ctx), "05/03/2024");
    EXPECT_EQ(zd::gcdat("\"31/02/2024\"", "C", 10, ctx), "");
    EXPECT_EQ(zd::gsplit(2, 3, "\"un deux trois\"", "C", 8, ctx), "trois");
    EXPECT_EQ(zd::psnpidsc(1, "\"un deux trois\"", "C", 8, ctx), "un deux");
    EXPECT_THROW(zd::gsplit(4, 3, "\"x\"", "C", 8, ctx), zd::ShellError);
}

}  // namespace
