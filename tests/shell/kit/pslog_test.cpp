#include "shell/kit/pslog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::tm fixedTime() {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 126;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PslogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_pslog_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        zd::setLogClock(fixedTime);
    }
    void TearDown() override {
        zd::setLogClock({});
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(PslogTest, AppendsDatedLinesInCp1252WithCrLf) {
    zd::pslog("Transfert termin\xE9", dir_.string());
    zd::pslog("Connexion au serveur", dir_.string());
    EXPECT_EQ(readAll(dir_ / "pscomm.log"),
              "05/03/2026 \xE0 07:08:09 : Transfert termin\xE9\r\n"
              "05/03/2026 \xE0 07:08:09 : Connexion au serveur\r\n");
}

TEST_F(PslogTest, KeepsWhatTheFileHeld) {
    std::ofstream(dir_ / "pscomm.log", std::ios::binary) << "ancienne ligne\r\n";
    zd::pslog("suite", dir_.string());
    EXPECT_EQ(readAll(dir_ / "pscomm.log"),
              "ancienne ligne\r\n05/03/2026 \xE0 07:08:09 : suite\r\n");
}

TEST_F(PslogTest, EmptyOrBlankMessageWritesNothing) {
    for (const char* m : {"", " ", "   \t"}) zd::pslog(m, dir_.string());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pscomm.log"));
}

TEST_F(PslogTest, UnwritableFolderIsSilent) {
    EXPECT_NO_THROW(zd::pslog("message", (dir_ / "absent" / "dossier").string()));
}

TEST(LogFormat, PadsDateAndTimeFields) {
    std::tm t{};
    t.tm_mday = 31;
    t.tm_mon = 11;
    t.tm_year = 99;
    t.tm_hour = 23;
    t.tm_min = 0;
    t.tm_sec = 0;
    EXPECT_EQ(zd::logDate(t), "31/12/1999");
    EXPECT_EQ(zd::logTime(t), "23:00:00");
    EXPECT_EQ(zd::logText("à é è ç ô"), "\xE0 \xE9 \xE8 \xE7 \xF4");
}

}  // namespace
