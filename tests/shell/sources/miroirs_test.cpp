#include "shell/sources/miroirs.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "tests/shell/sources/miroirs_fixture.h"

namespace {

using plat::text::cp;
using zdtest::C;
using zdtest::L;
namespace fs = std::filesystem;

TEST(MirrorLines, PtrLinesAreCutAtTheSecondComma) {
    struct Case {
        std::string line, code, libelle, source;
    };
    const Case cases[] = {
        {"V,Vente,001", "V", "Vente", "001"},
        {"l,Location,", "L", "Location", ""},  // no source; code in upper case
        {cp("s,Location saisonnière,001"), "S", cp("Location saisonnière"), "001"},
        {"L, Location ,002", "L", " Location ", "002"},  // fields are not trimmed one by one
        {"A,Vente VEK", "A", "Vente VEK", ""},           // one comma short
        {"V", "V", "", ""},
    };
    for (const Case& c : cases) {
        zd::PtrRow r = zd::parsePtrLine(c.line);
        EXPECT_EQ(r.code, c.code) << c.line;
        EXPECT_EQ(r.libelle, c.libelle) << c.line;
        EXPECT_EQ(r.source, c.source) << c.line;
    }
}

TEST(MirrorLines, PrpLinesKeepCommasOfTheFolder) {
    struct Case {
        std::string line, source, type, dossier;
        bool actif;
        std::string rep;
    };
    const Case cases[] = {
        {"001,D,,O,C:\\BRALUNE\\DATA\\", "001", "D", "", true, "C:\\BRALUNE\\DATA\\"},
        {"004,D,G123,o,\\\\SRV\\Agence, Port\\Data,2\\", "004", "D", "G123", true,
         "\\\\SRV\\Agence, Port\\Data,2\\"},
        {"002,P,,N,C:\\PHOTOS\\", "002", "P", "", false, "C:\\PHOTOS\\"},
        {"003,L,,x,C:\\PRG\\", "003", "L", "", false, "C:\\PRG\\"},
        {"003,L,, O,C:\\PRG\\", "003", "L", "", false, "C:\\PRG\\"},  // only "O" or "o"
        {"005,D", "005", "D", "", false, ""},                         // incomplete line
    };
    for (const Case& c : cases) {
        zd::PrpRow r = zd::parsePrpLine(c.line);
        EXPECT_EQ(r.source, c.source) << c.line;
        EXPECT_EQ(r.type, c.type) << c.line;
        EXPECT_EQ(r.dossier, c.dossier) << c.line;
        EXPECT_EQ(r.actif, c.actif) << c.line;
        EXPECT_EQ(r.rep, c.rep) << c.line;
    }
}

class Mirrors : public ::testing::Test {
  protected:
    void SetUp() override {
        f.appTable("ptr", {{C("V"), C("Ancienne vente"), C("009")}});
        f.appTable("prp", {{C("009"), C("D"), C(""), L(true), C("C:\\ANCIEN\\")}});
    }
    fs::path ini(const char* name) { return f.start() / name; }
    zdtest::StartFolder f;
};

TEST_F(Mirrors, ReadReplacesTheRowsSkippingBlankLines) {
    f.write(ini("ptr.ini"),
            cp("  V,Vente,001  \r\n\r\n   \r\nL,Location,\r\nS,Location saisonnière,001"));
    f.write(ini("prp.ini"),
            "001,D,,O,C:\\A,B\\\r\n\r\n001,P,,o,C:\\PH\\\n004,D,G123,N,D:\\J\\\r\n");
    EXPECT_TRUE(zd::ptrrd());
    EXPECT_TRUE(zd::prprd());
    EXPECT_EQ(f.rows("ptr"), (std::vector<std::string>{"V|Vente|001", "L|Location|",
                                                       cp("S|Location saisonnière|001")}));
    EXPECT_EQ(f.rows("prp"), (std::vector<std::string>{"001|D||T|C:\\A,B\\", "001|P||T|C:\\PH\\",
                                                       "004|D|G123|F|D:\\J\\"}));
    // The tables stay open shared, and their tags follow the new rows.
    ASSERT_TRUE(xbase::workAreas().used("prp"));
    EXPECT_FALSE(xbase::workAreas().table("prp")->exclusive());
    xbase::setOrder("code", "prp");
    EXPECT_TRUE(xbase::seek(xbase::Value::text("004DG123"), "prp"));
    EXPECT_FALSE(xbase::seek(xbase::Value::text("009D    "), "prp"));
}

TEST_F(Mirrors, MissingOrUnreadableMirrorLeavesTheTable) {
    EXPECT_FALSE(zd::ptrrd());
    fs::create_directories(ini("prp.ini"));  // opens, but cannot be read
    EXPECT_FALSE(zd::prprd());
    EXPECT_EQ(f.rows("ptr"), std::vector<std::string>{"V|Ancienne vente|009"});
    EXPECT_EQ(f.rows("prp"), std::vector<std::string>{"009|D||T|C:\\ANCIEN\\"});
}

TEST_F(Mirrors, EmptyMirrorEmptiesTheTable) {
    f.write(ini("ptr.ini"), "\r\n  \r\n");
    EXPECT_TRUE(zd::ptrrd());
    EXPECT_TRUE(f.rows("ptr").empty());
}

TEST_F(Mirrors, ValuesLongerThanTheirColumnAreCut) {
    f.write(ini("ptr.ini"), "V,Vente,0012\r\n");
    EXPECT_TRUE(zd::ptrrd());
    EXPECT_EQ(f.rows("ptr"), std::vector<std::string>{"V|Vente|001"});
}

TEST_F(Mirrors, WritersDropDuplicatesAndWriteTrimmedLines) {
    f.appTable("prp", {{C("002"), C("D"), C(""), L(true), C("C:\\B,C\\")},
                       {C("001"), C("P"), C(""), L(false), C("C:\\PH\\")},
                       {C("002"), C("D"), C(""), L(true), C("C:\\B,C\\")},
                       {C("002"), C("D"), C(""), L(false), C("C:\\B,C\\")},
                       {C("001"), C("D"), C("GS"), L(true), C("  C:\\A\\")}});
    f.appTable("ptr", {{C("V"), C("Vente"), C("001")},
                       {C("L"), C("Location"), C("")},
                       {C("V"), C("Vente"), C("001")}});
    f.write(ini("prp.ini"), "old content that must go\r\n");
    zd::prpwr();
    zd::ptrwr();
    // prp by tag code (source + type + dossier); empty dossier as two commas.
    EXPECT_EQ(f.read(ini("prp.ini")),
              "001,D,GS,O,C:\\A\\\r\n"
              "001,P,,N,C:\\PH\\\r\n"
              "002,D,,O,C:\\B,C\\\r\n"
              "002,D,,N,C:\\B,C\\\r\n");
    // ptr in its current order: physical here.
    EXPECT_EQ(f.read(ini("ptr.ini")), "V,Vente,001\r\nL,Location,\r\n");
    // The later copy is marked deleted, not packed away.
    EXPECT_EQ(f.rows("prp")[2], "*002|D||T|C:\\B,C\\");
    EXPECT_EQ(f.rows("ptr")[2], "*V|Vente|001");
    EXPECT_EQ(f.rows("prp").size(), 5u);
}

TEST_F(Mirrors, WriteThenReadGivesTheSameRowsAndTheSameFile) {
    f.appTable("prp", {{C("004"), C("D"), C("G123"), L(true), C("\\\\SRV\\A, B\\")},
                       {C("001"), C("D"), C(""), L(false), C("C:\\X\\")}});
    f.appTable("ptr", {{C("S"), C(cp("Location saisonnière")), C("001")},
                       {C("A"), C("Vente VEK"), C("")}});
    zd::prpwr();
    zd::ptrwr();
    const std::string prp1 = f.read(ini("prp.ini")), ptr1 = f.read(ini("ptr.ini"));
    const auto before = f.rows("ptr");
    xbase::workAreas().closeAll();
    EXPECT_TRUE(zd::prprd());
    EXPECT_TRUE(zd::ptrrd());
    EXPECT_EQ(f.rows("ptr"), before);
    // Back in the order the mirror was written: tag code.
    EXPECT_EQ(f.rows("prp"),
              (std::vector<std::string>{"001|D||F|C:\\X\\", "004|D|G123|T|\\\\SRV\\A, B\\"}));
    zd::prpwr();
    zd::ptrwr();
    EXPECT_EQ(f.read(ini("prp.ini")), prp1);
    EXPECT_EQ(f.read(ini("ptr.ini")), ptr1);
}

TEST_F(Mirrors, MirrorNamedInUpperCaseIsReadAndReplacedInPlace) {
    f.write(f.start() / "PRP.INI", "001,D,,O,C:\\A\\\r\n");
    EXPECT_TRUE(zd::prprd());
    zd::prpwr();
    EXPECT_FALSE(fs::exists(f.start() / "prp.ini"));
    EXPECT_EQ(f.read(f.start() / "PRP.INI"), "001,D,,O,C:\\A\\\r\n");
}

TEST_F(Mirrors, MirrorThatCannotBeReplacedLeavesNoTemporaryFile) {
    // A folder in the mirror's place: the final rename fails.
    f.write(ini("ptr.ini") / "keep.txt", "x");
    zd::ptrwr();
    EXPECT_EQ(f.read(ini("ptr.ini") / "keep.txt"), "x");
    for (const auto& e : fs::directory_iterator(f.start()))
        EXPECT_EQ(e.path().filename().string().rfind("ptr.ini.", 0), std::string::npos) << e.path();
}

// Writes fail from the moment the zap has renamed its new file in.
ssize_t failingWrite(int, const void*, size_t, off_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(Mirrors, ReadFailingHalfWayKeepsTheMirrorForTheNextStart) {
    const std::string mine = "V,Vente,001\r\nL,Location,002\r\n";
    f.write(ini("ptr.ini"), mine);
    xbase::io::setRewriteHook([](std::string_view stage) {
        if (stage == "renamed") xbase::io::ops().pwrite = failingWrite;
    });
    EXPECT_THROW(zd::ptrrd(), xbase::Error);
    xbase::io::setRewriteHook(nullptr);
    xbase::io::ops() = xbase::io::systemOps();
    xbase::workAreas().closeAll();

    zd::ptrwr();  // the end of the linking: the half-filled table is not written out
    EXPECT_EQ(f.read(ini("ptr.ini")), mine);
    EXPECT_TRUE(zd::ptrrd());  // the next start reads it whole
    zd::ptrwr();
    EXPECT_EQ(f.read(ini("ptr.ini")), mine);
    EXPECT_EQ(f.rows("ptr"), (std::vector<std::string>{"V|Vente|001", "L|Location|002"}));
}

}  // namespace
