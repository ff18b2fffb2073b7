#include "export/zipctl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image/zip.h"
#include "platform/winpath/winpath.h"

namespace fs = std::filesystem;

namespace {

class ZipCtlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd-zipctl-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "transfert" / "photo");
        plat::winpath::mapper().addRoot("R:", dir_.string());
        std::ofstream(dir_ / "transfert" / "biens.txt") << "ligne\r\n";
        std::ofstream(dir_ / "transfert" / "photo" / "A@1@1.JPG") << "jpeg bytes";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ZipCtlTest, GzipPacksTheListedFilesUnderTheirNames) {
    int rc = zd::gzip("R:\\transfert\\envoi.zip",
                      "R:\\transfert\\biens.txt;R:\\transfert\\photo\\A@1@1.JPG\r\n");
    ASSERT_EQ(rc, zd::ZipControl::kOk);
    auto z = plat::image::ZipArchive::open((dir_ / "transfert" / "envoi.zip").string());
    auto list = z.entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "biens.txt");
    EXPECT_EQ(list[1].name, "A@1@1.JPG");
    EXPECT_EQ(z.read("A@1@1.JPG"), "jpeg bytes");
}

TEST_F(ZipCtlTest, AMissingFileWritesNothingAndKeepsTheOldArchive) {
    ASSERT_EQ(zd::gzip("R:\\transfert\\envoi.zip", "R:\\transfert\\biens.txt"), 0);
    auto before = fs::file_size(dir_ / "transfert" / "envoi.zip");
    EXPECT_EQ(zd::gzip("R:\\transfert\\envoi.zip", "R:\\transfert\\biens.txt;R:\\absent.jpg"),
              zd::ZipControl::kFileMissing);
    EXPECT_EQ(fs::file_size(dir_ / "transfert" / "envoi.zip"), before);
    EXPECT_EQ(zd::gzip("R:\\transfert\\envoi.zip", " ; \r\n"), zd::ZipControl::kNoFiles);
    EXPECT_EQ(zd::gzip("R:\\absent\\envoi.zip", "R:\\transfert\\biens.txt"),
              zd::ZipControl::kWriteFailed);
}

}  // namespace
