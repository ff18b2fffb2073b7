#include "shell/sources/mem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/winpath/winpath.h"
#include "shell/sources/mem_writer.h"

namespace {

namespace fs = std::filesystem;
using memfixture::Var;

class MemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_mem_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(MemTest, ReadsTextsAmongOtherKinds) {
    // cp1252 bytes stay as they are: "Répertoire" with 0xE9.
    std::string path = write("ereph.mem", memfixture::memFile({
                                              {"REP_DATA", 'C', "D:\\AGENCE\\DATA\\"},
                                              {"PAR_REVIS", 'N', "", 1.5},
                                              {"PAR_PHOTO", 'L', "", 0, true},
                                              {"DATEMAJ", 'D', "", 2459000},
                                              {"rep_phot", 'C', "D:\\R\xE9pertoire\\PHOTO\\"},
                                              {"DOSS_NOM", 'C', ""},
                                          }));
    zd::MemVariables v = zd::readMemHost(path);
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(v.text("rep_data"), "D:\\AGENCE\\DATA\\");
    EXPECT_EQ(v.text("REP_PHOT"), "D:\\R\xE9pertoire\\PHOTO\\");
    EXPECT_EQ(v.text("doss_nom"), "");
    EXPECT_DOUBLE_EQ(v.value("par_revis")->num(), 1.5);
    EXPECT_TRUE(v.value("par_photo")->boolean());
    EXPECT_EQ(v.value("datemaj")->julian(), 2459000);
    EXPECT_EQ(v.text("par_revis"), std::nullopt);  // a number is no text
    EXPECT_EQ(v.text("absent"), std::nullopt);
}

TEST_F(MemTest, LongNamesAndLongTexts) {
    std::string big(300, 'x');  // length beyond one byte
    std::string path =
        write("long.mem",
              memfixture::memFile({{"DOSSIER_PRINCIPAL", 'C', big}, {"DOSS_CODE", 'C', "000042"}}));
    zd::MemVariables v = zd::readMemHost(path);
    EXPECT_EQ(v.text("dossier_principal"), big);
    EXPECT_EQ(v.text("doss_code"), "000042");
}

TEST_F(MemTest, DamageKeepsWhatCameBefore) {
    std::string good = memfixture::texts({{"RP_TRAV", "C:\\LOC\\TRAV\\"}});
    good.pop_back();  // no end mark yet
    std::string second = memfixture::texts({{"RP_FIC", "C:\\LOC\\FIC\\"}});
    struct Case {
        const char* name;
        std::string bytes;
        size_t expected;
    };
    const Case cases[] = {
        {"cut_in_value", good + second.substr(0, 40), 1},
        {"cut_in_header", good + second.substr(0, 10), 1},
        {"unknown_type",
         good + std::string(11, '\0').replace(0, 1, "A") + char(0xC1) + std::string(20, '\0') +
             second,
         1},
        {"no_end_mark", good, 1},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        zd::MemVariables v = zd::readMemHost(write(c.name, c.bytes));
        EXPECT_EQ(v.size(), c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(v.text("rp_trav"), "C:\\LOC\\TRAV\\") << c.name;
        }
        EXPECT_EQ(v.text("rp_fic"), std::nullopt) << c.name;
    }
    EXPECT_EQ(zd::readMemHost((dir_ / "absent.mem").string()).size(), 0u);
}

TEST_F(MemTest, WindowsPathsGoThroughTheDriveMap) {
    fs::create_directories(dir_ / "Bralune");
    write("Bralune/EREPH.MEM", memfixture::texts({{"REP_DATA", "DATA\\"}}));
    plat::winpath::mapper().addRoot("C:", dir_.string());
    EXPECT_EQ(zd::readMem("c:\\bralune\\ereph.mem").text("rep_data"), "DATA\\");
    EXPECT_EQ(zd::readMem("c:\\ovrin5\\ereph.mem").size(), 0u);
}

}  // namespace
