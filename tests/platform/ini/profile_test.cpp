/*
 * Checks the INI reader and writer byte by byte, through Windows paths on a drive P: that is
 * mapped to a temporary folder. Tests put raw bytes in place, call the profile functions, then
 * compare the returned values or the whole file, so that a change to an untouched line shows up as
 * well. Accented text goes through cp() to become Windows-1252 bytes. The editing test builds on
 * itself: each step changes the file left by the step before it.
 */
#include "platform/ini/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"

namespace fs = std::filesystem;
using namespace plat::ini;
using plat::text::cp;

namespace {

// Fixture that gives each test an empty folder and points P: at it, so "P:\\param.ini" is
// param.ini in that folder.
class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_ini_XXXXXX";
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        plat::winpath::mapper().addRoot("P:", dir.string());
        plat::winpath::mapper().setStartFolder("P:\\");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode on both sides, in put and in get, so that CR, LF and odd bytes are compared
    // exactly as stored.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
};

TEST_F(Profile, ReadsValuesWithTheWindowsRules) {
    // One line for each reading rule, among them a key before any section, blanks around names and
    // values, quotes paired and unpaired, a line without an equals sign, and a key and a section
    // that occur twice.
    put("param.ini", cp("; réglages\r\n"
                        "orphan=avant toute section\r\n"
                        "[Général]\r\n"
                        "  Nom  =  Agence du Port  \r\n"
                        "vide=\r\n"
                        "blanc=   \r\n"
                        "guillemets=\"  entre  \"\r\n"
                        "simples='x'\r\n"
                        "dépareillés=\"x'\r\n"
                        "seul=\"\r\n"
                        "egal=a=b\r\n"
                        "ligne sans egal\r\n"
                        "nom=le second est ignoré\r\n"
                        "[ Adhérent ]\n"
                        "Code=Données\n"
                        "[général]\r\n"
                        "autre=section en double\r\n"));
    struct Case {
        std::string section, key, expected;
    };
    // Names match regardless of case, accents included, and of blanks around them. Quotes go only
    // as a matching pair around the value: "  entre  " keeps its inner blanks, while a lone or
    // mismatched quote stays. The value starts after the first equals sign, so egal=a=b gives a=b.
    const Case cases[] = {
        {cp("Général"), "Nom", "Agence du Port"},
        {cp("GÉNÉRAL"), "NOM", "Agence du Port"},
        {cp("  général "), " nom ", "Agence du Port"},
        {cp("Général"), "vide", ""},
        {cp("Général"), "blanc", ""},
        {cp("Général"), "guillemets", "  entre  "},
        {cp("Général"), "simples", "x"},
        {cp("Général"), cp("dépareillés"), "\"x'"},
        {cp("Général"), "seul", "\""},
        {cp("Général"), "egal", "a=b"},
        {cp("Général"), "ligne sans egal", "DEF"},
        {cp("Général"), "autre", "DEF"},  // duplicate section: the first wins
        {cp("ADHÉRENT"), "code", cp("Données")},
        {"", "orphan", "DEF"},
        {"absente", "Nom", "DEF"},
    };
    // DEF occurs nowhere in the file, so it tells a missing key from one that is present but
    // empty.
    for (const auto& c : cases)
        EXPECT_EQ(readString(c.section, c.key, "DEF", "P:\\param.ini"), c.expected)
            << c.section << "/" << c.key;
    // The default loses its trailing blanks too. The line after shows that a path climbing above
    // the root of P: yields the default like a missing file.
    EXPECT_EQ(readString("x", "y", "def  ", "P:\\absent.ini"), "def");
    EXPECT_EQ(readString("x", "y", "def", "P:\\..\\..\\escape.ini"), "def");
}

TEST_F(Profile, BufferSizeCutsTheValue) {
    const std::string v200(200, 'v');
    put("long.ini", "[s]\r\nk142=" + v200.substr(0, 142) + "\r\nk143=" + v200.substr(0, 143) +
                        "\r\nk200=" + v200 + "\r\n");
    // 144 bytes hold 143 characters and the closing zero: 142 and 143 come back whole, and 200 is
    // cut to 143.
    char buf[144];
    struct Case {
        const char* key;
        std::size_t count;
    };
    for (const Case& c : {Case{"k142", 142}, Case{"k143", 143}, Case{"k200", 143}}) {
        // Filled with blanks so that the zero found below must come from this call and not from an
        // earlier pass.
        std::memset(buf, ' ', sizeof buf);
        EXPECT_EQ(getPrivateProfileString("s", c.key, "", buf, sizeof buf, "P:\\long.ini"), c.count)
            << c.key;
        EXPECT_EQ(buf[c.count], '\0');
        EXPECT_EQ(std::string(buf, c.count), v200.substr(0, c.count));
    }
    // With no room even for the closing zero, the count is 0.
    EXPECT_EQ(getPrivateProfileString("s", "k200", "", buf, 0, "P:\\long.ini"), 0u);
}

TEST_F(Profile, CreatesFileSectionAndKeyWithCrLf) {
    ASSERT_TRUE(writePrivateProfileString(cp("Données"), "Rep", "C:\\DATA\\", "P:\\neuf.ini"));
    ASSERT_TRUE(writePrivateProfileString("Autre", "x", "1", "P:\\neuf.ini"));
    EXPECT_EQ(get("neuf.ini"), cp("[Données]\r\nRep=C:\\DATA\\\r\n[Autre]\r\nx=1\r\n"));
    // Section, key and file name are all spelled in another case than on disk, and the value keeps
    // its final backslash.
    EXPECT_EQ(readString(cp("DONNÉES"), "rep", "", "P:\\NEUF.INI"), "C:\\DATA\\");
    // A missing folder is not created: the write fails and leaves nothing.
    EXPECT_FALSE(writePrivateProfileString("s", "k", "v", "P:\\absent\\x.ini"));
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(Profile, EditsKeepUntouchedLinesByteForByte) {
    // 0x81 and 0x9D have no character in Windows-1252, so a rewrite that decoded and re-encoded
    // the whole file could alter this line.
    const std::string odd = "; commentaire \x81\x9D\xFF\r\n";
    // Mixes the endings on purpose: the Ville line has a bare LF and the last line has none.
    const std::string before = odd + cp("[Général]\r\n"
                                        "Nom=Agence\r\n"
                                        "  ligne sans égal \t\r\n"
                                        "Ville = Brest   ; pas un commentaire\n"
                                        "\r\n"
                                        "\r\n"
                                        "[Fin]\r\n"
                                        "Dernier=1");
    put("p.ini", before);

    // New key: after the section's last non-blank line, before its blank lines.
    ASSERT_TRUE(writePrivateProfileString(cp("GÉNÉRAL"), "Tel", "02", "P:\\p.ini"));
    std::string expected = odd + cp("[Général]\r\n"
                                    "Nom=Agence\r\n"
                                    "  ligne sans égal \t\r\n"
                                    "Ville = Brest   ; pas un commentaire\n"
                                    "Tel=02\r\n"
                                    "\r\n"
                                    "\r\n"
                                    "[Fin]\r\n"
                                    "Dernier=1");
    EXPECT_EQ(get("p.ini"), expected);

    // Existing key: its line is rewritten, its LF ending and spelling kept.
    ASSERT_TRUE(writePrivateProfileString(cp("général"), "VILLE", "Quimper", "P:\\p.ini"));
    // The replaced text leaves out the line ending, so the bare LF must survive. The part after
    // the semicolon belongs to the value and goes with it, and so do the blanks around the equals
    // sign.
    const std::string oldLine = "Ville = Brest   ; pas un commentaire";
    expected.replace(expected.find(oldLine), oldLine.size(), "Ville=Quimper");
    EXPECT_EQ(get("p.ini"), expected);

    // A new key in the last section, whose line has no ending.
    ASSERT_TRUE(writePrivateProfileString("fin", "Nouveau", "2", "P:\\p.ini"));
    // The last line first gets the ending it lacked; otherwise the new key would run on as
    // "Dernier=1Nouveau=2".
    expected += "\r\nNouveau=2\r\n";
    EXPECT_EQ(get("p.ini"), expected);

    // Removing a key takes its line only.
    ASSERT_TRUE(writePrivateProfileString(cp("Général"), "tel", std::nullopt, "P:\\p.ini"));
    expected.erase(expected.find("Tel=02\r\n"), 8);
    EXPECT_EQ(get("p.ini"), expected);

    ASSERT_TRUE(deleteSection("FIN", "P:\\p.ini"));
    // [Fin] is the last section, so everything from its header on goes. The blank lines above it
    // belong to the section before and stay.
    expected.erase(expected.find("[Fin]"));
    EXPECT_EQ(get("p.ini"), expected);
}

TEST_F(Profile, NewKeyInAnEmptySectionAndNewSectionAfterAFileWithoutFinalEnding) {
    put("e.ini", "[vide]\r\n\r\n[b]\r\nx=1");
    // The section holds nothing but a blank line, so the key goes directly under the header.
    ASSERT_TRUE(writePrivateProfileString("VIDE", "k", "v", "P:\\e.ini"));
    ASSERT_TRUE(writePrivateProfileString("c", "k", "v", "P:\\e.ini"));
    EXPECT_EQ(get("e.ini"), "[vide]\r\nk=v\r\n\r\n[b]\r\nx=1\r\n[c]\r\nk=v\r\n");
    EXPECT_EQ(keyNames("VIDE", "P:\\e.ini"), std::vector<std::string>{"k"});
    // Names come back in file order and in the file's own spelling, "vide" and not the "VIDE" used
    // to write.
    EXPECT_EQ(sectionNames("P:\\e.ini"), (std::vector<std::string>{"vide", "b", "c"}));
}

TEST_F(Profile, RefusesTextsThatWouldAddLines) {
    const std::string before = "[s]\r\nk=1\r\n";
    put("inj.ini", before);
    struct Case {
        const char *section, *key, *value;
    };
    // Each of these would change the structure of the file if written as given. The key a=b with
    // value 1, for instance, would give the line a=b=1, which reads back as key a with value b=1.
    const Case cases[] = {
        {"s", "k", "x\r\n[admin]\r\nmotdepasse=1"},
        {"s", "k", "x\ny=2"},
        {"s", "a=b", "1"},
        {"s\r\nz", "k", "1"},
        {"s]x", "k", "1"},
        {"s", "", "1"},
        {"", "k", "1"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(writePrivateProfileString(c.section, c.key, c.value, "P:\\inj.ini"))
            << c.value;
    EXPECT_EQ(get("inj.ini"), before);
}

TEST_F(Profile, FailedRenameLeavesTheOldFileWholeAndNoTemporary) {
    put("ro.ini", "[s]\r\nk=ancien\r\n");
    // Stands in for the system's rename and fails as that does, with -1 and errno set. The lambda
    // captures nothing, so it can serve as a plain function pointer.
    seam::setRename([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    EXPECT_FALSE(writePrivateProfileString("s", "k", "nouveau", "P:\\ro.ini"));
    // The hook outlives the test, so it is taken out before anything else can fail. The check
    // above is an EXPECT, which lets the test go on to this line.
    seam::setRename(nullptr);
    EXPECT_EQ(get("ro.ini"), "[s]\r\nk=ancien\r\n");
    // Any other name in the folder would be a temporary file left behind by the failed write.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "ro.ini");
}

}  // namespace

namespace {

// The mask keeps the permission bits along with setuid, setgid and sticky, and drops the file
// type. A failed stat gives 0, which matches none of the modes expected below.
mode_t permissions(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(Profile, RewriteKeepsTheFilesPermissionsAndANewFileTakesTheUmasks) {
    put("perm.ini", "[s]\r\nk=1\r\n");
    ::chmod((dir / "perm.ini").c_str(), 0640);
    EXPECT_TRUE(writePrivateProfileString("s", "k", "2", "P:\\perm.ini"));
    EXPECT_EQ(get("perm.ini"), "[s]\r\nk=2\r\n");
    // Replacing a file by renaming a new one over it would bring the new file's mode along, so the
    // old mode has to be carried over.
    EXPECT_EQ(permissions(dir / "perm.ini"), 0640u);

    // The umask belongs to the whole process, so the old one is kept and put back right after the
    // write. With 022 a file created as 0666 ends up as 0644.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(writePrivateProfileString("s", "k", "1", "P:\\neuf.ini"));
    ::umask(mask);
    EXPECT_EQ(permissions(dir / "neuf.ini"), 0644u);
}

}  // namespace
