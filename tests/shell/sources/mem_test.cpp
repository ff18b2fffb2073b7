#include "shell/sources/mem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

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

// Numbers and dates out of range are damage, found before a conversion to
// an integer: the reading stops there and keeps what came before.
TEST_F(MemTest, OutOfRangeNumbersAndDatesAreDamage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        Var bad;
    } cases[] = {
        {"date_nan", {"DATEMAJ", 'D', "", nan}},
        {"date_huge", {"DATEMAJ", 'D', "", 1e300}},
        {"date_past_int", {"DATEMAJ", 'D', "", 4294967296.0 + 2459000}},
        {"date_negative", {"DATEMAJ", 'D', "", -2459000}},
        {"date_after_9999", {"DATEMAJ", 'D', "", 5373485}},
        {"number_nan", {"PAR_REVIS", 'N', "", nan}},
        {"number_infinite", {"PAR_REVIS", 'N', "", -inf}},
    };
    for (const auto& c : cases) {
        zd::MemVariables v = zd::readMemHost(write(
            c.name, memfixture::memFile({{"RP_TRAV", 'C', "C:\\T\\"}, c.bad, {"RP_FIC", 'C', "F"}})));
        EXPECT_EQ(v.size(), 1u) << c.name;
        EXPECT_EQ(v.text("rp_trav"), "C:\\T\\") << c.name;
        EXPECT_EQ(v.value(c.bad.name), std::nullopt) << c.name;
    }
    // The edges themselves are dates, and 0 the empty one.
    zd::MemVariables v = zd::readMemHost(write(
        "edges.mem", memfixture::memFile({{"D0", 'D', "", 0},
                                          {"D1", 'D', "", 1721426},
                                          {"D9", 'D', "", 5373484}})));
    EXPECT_EQ(v.value("d0")->julian(), 0);
    EXPECT_EQ(v.value("d1")->julian(), 1721426);
    EXPECT_EQ(v.value("d9")->julian(), 5373484);
}

TEST_F(MemTest, WindowsPathsGoThroughTheDriveMap) {
    fs::create_directories(dir_ / "Bralune");
    write("Bralune/EREPH.MEM", memfixture::texts({{"REP_DATA", "DATA\\"}}));
    plat::winpath::mapper().addRoot("C:", dir_.string());
    EXPECT_EQ(zd::readMem("c:\\bralune\\ereph.mem").text("rep_data"), "DATA\\");
    EXPECT_EQ(zd::readMem("c:\\ovrin5\\ereph.mem").size(), 0u);
}

}  // namespace
