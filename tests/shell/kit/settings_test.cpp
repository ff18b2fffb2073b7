#include "shell/kit/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/data/globals.h"
#include "platform/winpath/winpath.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_settings_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        saved_ = zd::globals();
        zd::globals() = zd::Globals{};
        plat::winpath::mapper().startIn(dir_.string());
        zd::globals().gcrepexec = plat::winpath::mapper().startFolder();
    }
    void TearDown() override {
        zd::globals() = saved_;
        fs::remove_all(dir_);
    }
    void write(const std::string& bytes) {
        std::ofstream(dir_ / "param.ini", std::ios::binary) << bytes;
    }
    std::string ini() const { return readAll(dir_ / "param.ini"); }
    void load() {
        zd::psini();
        zd::pbralini({"ftp.portail.test", "agence", ""});
    }

    fs::path dir_;
    zd::Globals saved_;
};

TEST_F(SettingsTest, EmptySiteSectionReceivesExactlyTheSeededKeys) {
    write("[SITE]\r\n");
    load();
    EXPECT_EQ(ini(),
              "[SITE]\r\n"
              "Adh\xE9rent=\r\n"
              "gnDoss007=\r\n"
              "Pemrolan=N\r\n"
              "[Position]\r\n"
              "Vendeur=8\r\nGenre=2\r\nPrix=9\r\nMandataire=4\r\nNumero=6\r\nMandat=5\r\n"
              "Avancement=7\r\nTransfert=10\r\nTransaction=3\r\nSource=1\r\n"
              "[Taille]\r\n"
              "Vendeur=142\r\nGenre=69\r\nPrix=71\r\nMandataire=70\r\nNumero=62\r\nMandat=50\r\n"
              "Avancement=27\r\nTransfert=90\r\nTransaction=56\r\nSource=75\r\n"
              "[FTP]\r\n"
              "BaseDir=\r\nSite=ftp.portail.test\r\nCompte=agence\r\nPasse=\r\n"
              "txftp_upload=20\r\ntxftp_mode=2\r\ntxftp_port=21\r\ntxftp_timeout=60\r\n"
              "txftp_position=0\r\nMode=A\r\n"
              "[PHOTO]\r\n"
              "TrOvPhoto1=O\r\nTrOvPhoto2=O\r\nTrOvPhoto3=O\r\nTrOvPhoto4=O\r\nTrOvPhoto5=O\r\n");
    const zd::Globals& g = zd::globals();
    // Empty defaults leave one blank.
    EXPECT_EQ(g.gcbral_adh, " ");
    EXPECT_EQ(g.gcbral_ftpbasedir, " ");
    EXPECT_EQ(g.gcbral_ftppasse, " ");
    EXPECT_EQ(g.gcbral_ftpsite, "ftp.portail.test");
    EXPECT_EQ(g.gndoss007, 0);
    EXPECT_EQ(g.gcpemrolan, "N");
    EXPECT_TRUE(g.glfiltreag);
    EXPECT_TRUE(g.gTrOvPhoto1 && g.gTrOvPhoto2 && g.gTrOvPhoto3 && g.gTrOvPhoto4 && g.gTrOvPhoto5);
    EXPECT_EQ(g.gcvendeurpos, "8");
    EXPECT_EQ(g.gcsourcewidth, "75");
    EXPECT_EQ(g.gcpart, "Zelbor Diffusion");
    EXPECT_EQ(g.gcapprevis, "2.40");
    EXPECT_EQ(g.gcparrevis, "2.40");
    EXPECT_EQ(g.gcmode, "002");
}

TEST_F(SettingsTest, SecondLoadChangesNothing) {
    write("[SITE]\r\n");
    load();
    std::string first = ini();
    load();
    EXPECT_EQ(ini(), first);
}

TEST_F(SettingsTest, StoredValuesWinAndKeepTheirLines) {
    const std::string stored =
        "; agence\r\n"
        "[site]\r\n"
        "ADH\xC9RENT=12345\r\n"
        "FiltreAg=N\r\n"
        "gnDoss007=0042\r\n"
        "Pemrolan=O\r\n"
        "\r\n"
        "[FTP]\r\n"
        "Site=ftp.agence.test\r\n"
        "Mode=P\r\n"
        "txftp_position=  1500\r\n";
    write(stored);
    load();
    const zd::Globals& g = zd::globals();
    EXPECT_EQ(g.gcbral_adh, "12345");
    EXPECT_FALSE(g.glfiltreag);
    EXPECT_EQ(g.gndoss007, 42);
    EXPECT_EQ(g.gcpemrolan, "O");
    EXPECT_EQ(g.gcbral_ftpsite, "ftp.agence.test");
    EXPECT_EQ(g.gcbral_ftpmode, "P");
    EXPECT_EQ(g.gctxftp_position, "1500");
    // The stored lines are kept byte for byte, new keys come after them.
    std::string after = ini();
    EXPECT_EQ(after.rfind("; agence\r\n[site]\r\nADH\xC9RENT=12345\r\nFiltreAg=N\r\n", 0), 0u)
        << after;
    EXPECT_NE(after.find("Site=ftp.agence.test\r\nMode=P\r\ntxftp_position=  1500\r\n"
                         "BaseDir=\r\n"),
              std::string::npos)
        << after;
}

struct Case {
    const char* lines;  // param.ini content
    bool filtre;
    bool photo3;
    long long doss;
    const char* rewritten;  // a line the file holds afterwards, or ""
};

TEST_F(SettingsTest, FilterPhotoAndAgencyNumberRules) {
    const Case cases[] = {
        {"[SITE]\r\nFiltreAg=N\r\n", false, true, 0, ""},
        {"[SITE]\r\nFiltreAg=Non\r\n", false, true, 0, ""},
        {"[SITE]\r\nFiltreAg=O\r\n", true, true, 0, ""},
        {"[SITE]\r\nFiltreAg=n\r\n", true, true, 0, ""},
        {"[SITE]\r\nFiltreAg=\r\n", true, true, 0, "FiltreAg=\r\n"},
        {"[PHOTO]\r\nTrOvPhoto3=N\r\n", true, false, 0, "TrOvPhoto3=N\r\n"},
        {"[PHOTO]\r\nTrOvPhoto3=\r\n", true, true, 0, "TrOvPhoto3=O\r\n"},
        {"[PHOTO]\r\nTrOvPhoto3=Oui\r\n", true, true, 0, ""},
        {"[SITE]\r\ngnDoss007=0042\r\n", true, true, 42, ""},
        {"[SITE]\r\ngnDoss007=7abc\r\n", true, true, 7, ""},
        {"[SITE]\r\ngnDoss007=abc\r\n", true, true, 0, ""},
        {"[SITE]\r\ngnDoss007=-3\r\n", true, true, -3, ""},
        {"[FTP]\r\nBaseDir=\r\n", true, true, 0, "[FTP]\r\nBaseDir=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        write(c.lines);
        load();
        const zd::Globals& g = zd::globals();
        EXPECT_EQ(g.glfiltreag, c.filtre);
        EXPECT_EQ(g.gTrOvPhoto3, c.photo3);
        EXPECT_EQ(g.gndoss007, c.doss);
        EXPECT_NE(ini().find(c.rewritten), std::string::npos) << ini();
        // FiltreAg is never written.
        if (std::string(c.lines).find("FiltreAg") == std::string::npos) {
            EXPECT_EQ(ini().find("FiltreAg"), std::string::npos);
        }
    }
    EXPECT_EQ(zd::globals().gcbral_ftpbasedir, " ");
}

}  // namespace
