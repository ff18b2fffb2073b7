#include "shell/kit/jbasereg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/data/globals.h"
#include "platform/registry/registr2.h"

namespace fs = std::filesystem;
using plat::registry::registr2;

namespace {

class Jbasereg : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_jbasereg_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        saved = zd::globals().grepuser;
    }
    void TearDown() override {
        zd::globals().grepuser = saved;
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string saved;
};

TEST_F(Jbasereg, ReadsTheProfileFolderAndCreatesTheKey) {
    plat::registry::Store st((dir / "reg.json").string());
    zd::globals().grepuser = "inchangé";
    EXPECT_EQ(zd::jbasereg(st), plat::registry::kFileNotFound);  // key created, no value yet
    EXPECT_EQ(zd::globals().grepuser, "inchangé");
    registr2 reg(st);
    EXPECT_TRUE(reg.IsKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER));

    ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\DORSEMI", registr2::HKEY_CURRENT_USER), 0);
    ASSERT_EQ(reg.SetKeyValue("RepProfile", "C:\\DORSEMI\\PRG\\PROFIL\\"), 0);
    EXPECT_EQ(zd::jbasereg(st), 0);
    EXPECT_EQ(zd::globals().grepuser, "C:\\DORSEMI\\PRG\\PROFIL\\");
    std::string folder;
    EXPECT_EQ(zd::jbasereg(folder, st), 0);
    EXPECT_EQ(folder, "C:\\DORSEMI\\PRG\\PROFIL\\");
}

TEST_F(Jbasereg, UnwritableStoreLeavesTheFolderUnset) {
    // A store whose folder is a file: the key cannot be created.
    std::ofstream(dir / "fichier") << "x";
    plat::registry::Store st((dir / "fichier" / "reg.json").string());
    zd::globals().grepuser = "avant";
    EXPECT_NE(zd::jbasereg(st), 0);
    EXPECT_EQ(zd::globals().grepuser, "avant");
}

}  // namespace
