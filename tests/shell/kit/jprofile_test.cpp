// The default profile files of a workstation, on a mapped drive, with the
// Dorsemi profile folder in a registry file of the test's own.
#include "shell/kit/jprofile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/data/globals.h"
#include "common/data/regprofil.h"
#include "platform/registry/registr2.h"
#include "platform/winpath/winpath.h"

namespace fs = std::filesystem;
using plat::registry::registr2;

namespace {

std::string lire(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Jprofile : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_jprofile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "c" / "ZELBOR" / "DORSEMI" / "PRG");
        fs::create_directories(dir / "c" / "ZELBOR" / "DORSEMI" / "STRU");
        fs::create_directories(dir / "c" / "PROFILS" / "dupont");
        savedMapper = plat::winpath::mapper();
        savedGlobals = zd::globals();
        plat::winpath::mapper().addRoot("C:", (dir / "c").string());
        zd::globals().gcrepexec = "C:\\ZELBOR\\DORSEMI\\PRG\\";
        store = std::make_unique<plat::registry::Store>((dir / "reg.json").string());
    }
    void TearDown() override {
        plat::winpath::mapper() = savedMapper;
        zd::globals() = savedGlobals;
        fs::remove_all(dir);
    }
    void profileFolder(const std::string& folder) {
        registr2 reg(*store);
        ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER, true), 0);
        ASSERT_EQ(reg.SetKeyValue("repprofile", folder), 0);
        reg.CloseKey();
    }
    fs::path user() const { return dir / "c" / "PROFILS" / "dupont" / "Zelbor"; }

    fs::path dir;
    plat::winpath::Mapper savedMapper;
    zd::Globals savedGlobals;
    std::unique_ptr<plat::registry::Store> store;
};

TEST_F(Jprofile, WritesBothFilesWithTheFoldersOfTheStartFolder) {
    profileFolder("C:\\PROFILS\\dupont\\");
    std::ofstream(dir / "c" / "ZELBOR" / "DORSEMI" / "STRU" / "FOXUSER.DBF") << "d";
    std::ofstream(dir / "c" / "ZELBOR" / "DORSEMI" / "STRU" / "foxuser.fpt") << "f";
    std::ofstream(dir / "c" / "ZELBOR" / "DORSEMI" / "STRU" / "autre.dbf") << "x";
    zd::globals().gdossierdeged = "";
    zd::jprofile(*store);
    auto& g = zd::globals();
    EXPECT_EQ(g.iniprofile, "JPROFILE.INI");
    EXPECT_EQ(g.ggrepuser, "C:\\PROFILS\\dupont\\");
    EXPECT_EQ(g.grepuser, "C:\\PROFILS\\dupont\\Zelbor\\");
    EXPECT_EQ(g.grepprofile, g.grepuser);
    EXPECT_EQ(g.prof_email, "2");
    EXPECT_EQ(lire(dir / "c" / "ZELBOR" / "DORSEMI" / "PRG" / "version.ini"),
              "[VERSION]\r\ngversion=200\r\nglettre=\r\ngrevision=200\r\n");
    EXPECT_EQ(lire(user() / "JPROFILE.INI"),
              "[SYSTEM]\r\n"
              "grepdata=C:\\ZELBOR\\DORSEMI\\DATA\\\r\n"
              "grepged=C:\\ZELBOR\\DORSEMI\\DOCUMENTS\\\r\n"
              "grepetat=C:\\ZELBOR\\DORSEMI\\ETAT\\\r\n"
              "grephelp=C:\\ZELBOR\\DORSEMI\\HELP\\\r\n"
              "grepimage=C:\\ZELBOR\\DORSEMI\\IMAGE\\\r\n"
              "greprapbqe=\r\n"
              "grepfesric=C:\\ZELBOR\\LOCATION\\DATA\\\r\n"
              "grepscx=C:\\ZELBOR\\DORSEMI\\SCX\\\r\n"
              "grepprg=C:\\ZELBOR\\DORSEMI\\PRG\\\r\n"
              "greproot=C:\\ZELBOR\\\r\n"
              "grepuser=C:\\PROFILS\\dupont\\Zelbor\\\r\n"
              "gcDossier=001\r\n"
              "gnomDossier=Dossier 001\r\n"
              "grepacces=C:\\COMMUN\\GESTION_DES_ACCES\\\r\n"
              "gVEKTemp=C:\\Commun\\Temp\\\r\n"
              "[PARAM]\r\n"
              "prof_email=2\r\n");
    EXPECT_TRUE(fs::exists(user() / "FOXUSER.DBF"));
    EXPECT_TRUE(fs::exists(user() / "foxuser.fpt"));
    EXPECT_FALSE(fs::exists(user() / "autre.dbf"));
}

TEST_F(Jprofile, ExistingFilesAreLeftAsTheyAre) {
    profileFolder("C:\\PROFILS\\dupont\\");
    zd::globals().gdossierdeged = "G:\\GED\\";
    fs::create_directories(user());
    const std::string profil = "[SYSTEM]\r\ngrepdata=X:\\\r\n[PARAM]\r\nprof_email=1\r\n";
    std::ofstream(user() / "JPROFILE.INI", std::ios::binary) << profil;
    zd::jprofile(*store);
    EXPECT_EQ(lire(user() / "JPROFILE.INI"), profil);
    EXPECT_TRUE(fs::exists(dir / "c" / "ZELBOR" / "DORSEMI" / "PRG" / "version.ini"));

    // version.ini present, profile missing: only the profile is written.
    fs::remove(user() / "JPROFILE.INI");
    const std::string version = "[VERSION]\r\ngversion=512\r\n";
    std::ofstream(dir / "c" / "ZELBOR" / "DORSEMI" / "PRG" / "version.ini", std::ios::binary) << version;
    zd::jprofile(*store);
    EXPECT_EQ(lire(dir / "c" / "ZELBOR" / "DORSEMI" / "PRG" / "version.ini"), version);
    EXPECT_NE(lire(user() / "JPROFILE.INI").find("grepged=G:\\GED\\\r\n"), std::string::npos);
}

TEST_F(Jprofile, WithoutAProfileFolderOnlyTheVersionFile) {
    zd::globals().ggrepuser.clear();
    zd::jprofile(*store);
    EXPECT_TRUE(fs::exists(dir / "c" / "ZELBOR" / "DORSEMI" / "PRG" / "version.ini"));
    EXPECT_EQ(zd::globals().ggrepuser, "");
    EXPECT_FALSE(fs::exists(dir / "c" / "Zelbor"));
    // regprofil "J" never creates the key.
    registr2 reg(*store);
    EXPECT_FALSE(reg.IsKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER));
}

TEST_F(Jprofile, FesricFolderDropsTheLastTwoFolders) {
    EXPECT_EQ(zd::dossierFesric("D:\\AGENCE\\DORSEMI\\PRG\\"), "D:\\AGENCE\\LOCATION\\DATA\\");
    EXPECT_EQ(zd::dossierFesric("\\\\SRV\\app\\PRODUIT\\PRG\\"), "\\\\SRV\\app\\LOCATION\\DATA\\");
}

TEST_F(Jprofile, RegprofilForEachProductLetter) {
    auto& g = zd::globals();
    g.gsrepuser = "avant";
    EXPECT_NE(zd::regprofil('K', *store), 0);
    EXPECT_EQ(g.gsrepuser, "avant");
    registr2 reg(*store);
    ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\gonvark", registr2::HKEY_CURRENT_USER, true), 0);
    reg.SetKeyValue("repprofile", "C:\\GONVARK\\");
    reg.CloseKey();
    EXPECT_EQ(zd::regprofil('P', *store), 0);
    EXPECT_EQ(g.gprepuser, "C:\\GONVARK\\");
    // Any other letter records the bank-identifier tool's folder.
    g.grepribcode = "C:\\RIB\\";
    EXPECT_EQ(zd::regprofil('R', *store), 0);
    std::string v;
    EXPECT_EQ(reg.GetRegKey("Repprofile", v, "Software\\Zelbor\\ribcode", registr2::HKEY_CURRENT_USER), 0);
    EXPECT_EQ(v, "C:\\RIB\\");
    g.grepribcode.clear();
    EXPECT_EQ(zd::regprofil('R', *store), registr2::kNotText);
}

}  // namespace
