#include "shell/kit/ini_procs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"

namespace fs = std::filesystem;
using plat::text::cp;

namespace {

class IniProcs : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_iniprocs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "Agence");
        plat::winpath::mapper().addRoot("K:", dir.string());
        savedStart = zd::globals().gcrepexec;
        zd::globals().gcrepexec = "K:\\AGENCE\\";
    }
    void TearDown() override {
        zd::globals().gcrepexec = savedStart;
        fs::remove_all(dir);
    }
    void put(const std::string& bytes) {
        std::ofstream(dir / "Agence" / "PARAM.INI", std::ios::binary) << bytes;
    }
    std::string get(const char* name = "PARAM.INI") {
        std::ifstream in(dir / "Agence" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    std::string savedStart;
};

TEST_F(IniProcs, GinirdReadsOneBlankForEveryAbsence) {
    const std::string v200(200, 'x');
    put(cp("[Adhérent]\r\n"
           "Nom=Agence du Port\r\n"
           "vide=\r\n"
           "blanc=    \r\n"
           "k142=") +
        v200.substr(0, 142) + "\r\nk143=" + v200.substr(0, 143) + "\r\nk200=" + v200 + "\r\n");
    struct Case {
        std::string section, key, file, expected;
    };
    const Case cases[] = {
        {cp("ADHÉRENT"), "NOM", "param.ini", "Agence du Port"},
        {cp("adhérent"), "nom", "K:\\agence\\param.ini", "Agence du Port"},
        {cp("Adhérent"), "Nom", "absent.ini", " "},
        {"Absente", "Nom", "param.ini", " "},
        {cp("Adhérent"), "absente", "param.ini", " "},
        {cp("Adhérent"), "vide", "param.ini", " "},
        {cp("Adhérent"), "blanc", "param.ini", " "},
        {cp("Adhérent"), "k142", "param.ini", v200.substr(0, 142)},
        {cp("Adhérent"), "k143", "param.ini", v200.substr(0, 143)},
        {cp("Adhérent"), "k200", "param.ini", v200.substr(0, 143)},
        {cp("Adhérent"), "Nom", "..\\..\\param.ini", " "},  // above the drive's root
    };
    for (const auto& c : cases)
        EXPECT_EQ(zd::ginird(c.section, c.key, c.file), c.expected) << c.key << " " << c.file;
}

TEST_F(IniProcs, GiniwrCreatesTheFileBesideTheStartFolderWithCrLf) {
    zd::giniwr(cp("Données"), "Rep", "C:\\DATA\\", "param.ini");
    zd::giniwr(cp("DONNÉES"), "Autre", "1", "param.ini");
    EXPECT_EQ(get("param.ini"), cp("[Données]\r\nRep=C:\\DATA\\\r\nAutre=1\r\n"));
    // A folder that does not exist: silent, nothing created.
    zd::giniwr("s", "k", "v", "absent\\x.ini");
    EXPECT_FALSE(fs::exists(dir / "Agence" / "absent"));
}

TEST_F(IniProcs, GiniSeedsAMissingKeyWithTheDefault) {
    put("[Options]\r\nFiltre=N\r\n\r\n[Autre]\r\n");
    struct Case {
        const char* key;
        std::string var;
        std::string expected;
    };
    const Case cases[] = {
        {"Filtre", "O", "N"},  // present: the default is ignored
        {"Cache", "O", "O"},   // absent: the default is written and read back
        {"Vide", "", " "},     // empty default: an empty value, and one blank
    };
    for (const auto& c : cases) {
        std::string var = c.var;
        EXPECT_EQ(zd::gini("Options", c.key, var, "param.ini"), c.expected) << c.key;
        EXPECT_EQ(var, c.expected) << c.key;
    }
    EXPECT_EQ(get(), "[Options]\r\nFiltre=N\r\nCache=O\r\nVide=\r\n\r\n[Autre]\r\n");
    // An empty value already there is seeded too.
    std::string var = "X";
    EXPECT_EQ(zd::gini("options", "vide", var, "param.ini"), "X");
    EXPECT_EQ(get(), "[Options]\r\nFiltre=N\r\nCache=O\r\nVide=X\r\n\r\n[Autre]\r\n");
}

}  // namespace
