#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/registry/registr2.h"
#include "platform/registry/store.h"
#include "platform/text/cp1252.h"

namespace fs = std::filesystem;
using namespace plat::registry;
using plat::text::cp;

namespace {

class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_reg_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = (dir / "sous" / "registre.json").string();
        setenv("ZD_REGISTRY_FILE", file.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZD_REGISTRY_FILE");
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string file;
};

TEST_F(Registry, OpenKeyCreatesOnlyWhenAsked) {
    registr2 reg;
    EXPECT_FALSE(reg.IsKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER));
    EXPECT_EQ(reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER), kFileNotFound);
    EXPECT_FALSE(reg.isOpen());
    EXPECT_FALSE(fs::exists(file));  // a failed open writes nothing

    EXPECT_EQ(reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER, true),
              kSuccess);
    EXPECT_TRUE(reg.isOpen());
    EXPECT_TRUE(reg.IsKey("SOFTWARE\\zelbor\\DORSEMI", registr2::HKEY_CURRENT_USER));
    EXPECT_TRUE(reg.IsKey("Software\\Zelbor", registr2::HKEY_CURRENT_USER));
    EXPECT_FALSE(reg.IsKey("Software\\Zelbor\\dorsemi", registr2::HKEY_LOCAL_MACHINE));
    // Opening an existing key in another case does not make a second one.
    EXPECT_EQ(reg.OpenKey("software\\ZELBOR", registr2::HKEY_CURRENT_USER, true), kSuccess);
    std::vector<std::string> names;
    EXPECT_EQ(reg.EnumKeys(names), kSuccess);
    EXPECT_EQ(names, std::vector<std::string>{"dorsemi"});
    EXPECT_EQ(reg.OpenKey("x", 12345, true), kInvalidHandle);
}

TEST_F(Registry, ReturnCodesOfTheValueCalls) {
    registr2 reg;
    std::string v = "avant";
    EXPECT_EQ(reg.GetKeyValue("repprofile", v), registr2::kNoKeyOpen);
    EXPECT_EQ(reg.SetKeyValue("repprofile", "x"), registr2::kNoKeyOpen);
    ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER, true),
              kSuccess);
    EXPECT_EQ(reg.GetKeyValue("repprofile", v), kFileNotFound);
    EXPECT_EQ(reg.SetKeyValue("", "x"), registr2::kNotText);
    EXPECT_EQ(reg.SetKeyValue("repprofile", ""), registr2::kNotText);
    EXPECT_EQ(reg.SetKeyValueDword("Compte", 538), kSuccess);
    EXPECT_EQ(reg.GetKeyValue("compte", v), registr2::kValueNotText);
    EXPECT_EQ(v, "avant");
    EXPECT_EQ(reg.SetKeyValue("RepProfile", cp("C:\\Dorsemi\\PRG\\Données\\")), kSuccess);
    EXPECT_EQ(reg.GetKeyValue("repprofile", v), kSuccess);
    EXPECT_EQ(v, cp("C:\\Dorsemi\\PRG\\Données\\"));
    EXPECT_EQ(reg.CloseKey(), kSuccess);
    EXPECT_EQ(reg.GetKeyValue("repprofile", v), registr2::kNoKeyOpen);
}

TEST_F(Registry, TextValuesAreCappedAt255Characters) {
    registr2 reg;
    ASSERT_EQ(reg.OpenKey("Software\\T", registr2::HKEY_CURRENT_USER, true), kSuccess);
    ASSERT_EQ(reg.SetKeyValue("v255", std::string(255, 'a')), kSuccess);
    ASSERT_EQ(reg.SetKeyValue("v256", std::string(256, 'b')), kSuccess);
    std::string v = "avant";
    EXPECT_EQ(reg.GetKeyValue("v255", v), kSuccess);
    EXPECT_EQ(v, std::string(255, 'a'));
    v = "avant";
    EXPECT_EQ(reg.GetKeyValue("v256", v), kMoreData);
    EXPECT_EQ(v, "avant");
}

TEST_F(Registry, ExpandStringsTakeTheEnvironment) {
    setenv("ZD_TEST_DOSSIER", "/srv/agence", 1);
    Store st;
    ASSERT_EQ(st.createKey(Root::CurrentUser, "Env"), kSuccess);
    ASSERT_EQ(st.setValue(Root::CurrentUser, "Env", "chemin",
                          {Type::ExpandString, "%zd_test_dossier%\\x %INCONNU% 100%", 0}),
              kSuccess);
    ASSERT_EQ(st.setValue(Root::CurrentUser, "Env", "brut", {Type::String, "%ZD_TEST_DOSSIER%", 0}),
              kSuccess);
    registr2 reg;
    std::string v;
    EXPECT_EQ(reg.GetRegKey("chemin", v, "env", registr2::HKEY_CURRENT_USER), kSuccess);
    EXPECT_EQ(v, "/srv/agence\\x %INCONNU% 100%");
    EXPECT_FALSE(reg.isOpen());
    EXPECT_EQ(reg.GetRegKey("brut", v, "env", registr2::HKEY_CURRENT_USER), kSuccess);
    EXPECT_EQ(v, "%ZD_TEST_DOSSIER%");
    EXPECT_EQ(expandEnvironment("%%ZD_TEST_DOSSIER%%"), "%/srv/agence%");
    EXPECT_EQ(regRead("HKEY_CURRENT_USER\\Env\\Chemin"), "/srv/agence\\x %INCONNU% 100%");
    EXPECT_EQ(regRead("HKCU\\Env\\absent"), std::nullopt);
    EXPECT_EQ(regRead("HKEY_NOWHERE\\Env\\chemin"), std::nullopt);
    unsetenv("ZD_TEST_DOSSIER");
}

TEST_F(Registry, DwordsAndTextsPersistAcrossStoreObjects) {
    {
        Store a(file);
        ASSERT_EQ(
            a.createKey(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren\\Engines\\Paradox"),
            kSuccess);
        ASSERT_EQ(a.setValue(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren", "DriverId",
                             {Type::Dword, {}, 538}),
                  kSuccess);
        ASSERT_EQ(a.setValue(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren", "UsageCount",
                             {Type::Dword, {}, 0xFFFFFFFFu}),
                  kSuccess);
        ASSERT_EQ(a.setValue(Root::Users, "", "x", {Type::String, cp("é") + "\x81\x9D", 0}),
                  kSuccess);
    }
    Store b(file);
    Value v;
    ASSERT_EQ(b.getValue(Root::LocalMachine, "software\\odbc\\odbc.ini\\DULVAREN", "driverid", v),
              kSuccess);
    EXPECT_EQ(v.type, Type::Dword);
    EXPECT_EQ(v.number, 538u);
    ASSERT_EQ(b.getValue(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren", "UsageCount", v),
              kSuccess);
    EXPECT_EQ(v.number, 0xFFFFFFFFu);
    ASSERT_EQ(b.getValue(Root::Users, "", "x", v), kSuccess);
    EXPECT_EQ(v.text, cp("é") + "\x81\x9D");  // every byte survives the UTF-8 file
    EXPECT_TRUE(
        b.keyExists(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren\\Engines\\PARADOX"));
    EXPECT_EQ(b.deleteKey(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren"), kSuccess);
    EXPECT_FALSE(
        Store(file).keyExists(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\dulvaren\\Engines"));
    EXPECT_TRUE(Store(file).keyExists(Root::LocalMachine, "Software\\ODBC\\ODBC.INI"));
}

TEST_F(Registry, SubkeysOfTheUsersRootInOrder) {
    Store st;
    for (const char* k : {"S-1-5-21-b", "S-1-5-18", ".DEFAULT", "s-1-5-21-A"})
        ASSERT_EQ(st.createKey(Root::Users, k), kSuccess);
    registr2 reg;
    ASSERT_EQ(reg.OpenKey("", registr2::HKEY_USERS), kSuccess);
    std::vector<std::string> names;
    ASSERT_EQ(reg.EnumKeys(names), kSuccess);
    EXPECT_EQ(names,
              (std::vector<std::string>{".DEFAULT", "S-1-5-18", "s-1-5-21-A", "S-1-5-21-b"}));
}

TEST_F(Registry, WriteProtectedProfileRefusesChangesOnly) {
    Store st;
    ASSERT_EQ(st.createKey(Root::Users, "S-1-5-18\\Software"), kSuccess);
    st.denyWrites(Root::Users, "s-1-5-18");
    registr2 reg(st);
    EXPECT_EQ(reg.OpenKey("S-1-5-18\\Software", registr2::HKEY_USERS, true),
              kSuccess);  // exists: opened
    EXPECT_EQ(reg.SetKeyValue("x", "1"), kAccessDenied);
    EXPECT_EQ(reg.OpenKey("S-1-5-18\\Software\\ODBC", registr2::HKEY_USERS, true), kAccessDenied);
    EXPECT_EQ(reg.OpenKey("S-1-5-21\\Software\\ODBC", registr2::HKEY_USERS, true), kSuccess);
    EXPECT_EQ(st.deleteKey(Root::Users, "S-1-5-18\\Software"), kAccessDenied);
    EXPECT_TRUE(st.keyExists(Root::Users, "S-1-5-18\\Software"));
}

TEST_F(Registry, DamagedStoreIsReportedAndNeverOverwritten) {
    fs::create_directories(fs::path(file).parent_path());
    const std::string damaged = "{\"HKEY_CURRENT_USER\": {\"name\": ";
    std::ofstream(file, std::ios::binary) << damaged;
    registr2 reg;
    EXPECT_EQ(reg.OpenKey("Software\\X", registr2::HKEY_CURRENT_USER, true), kRegistryCorrupt);
    EXPECT_FALSE(reg.IsKey("Software", registr2::HKEY_CURRENT_USER));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST(RegistryRoots, NamesAndNumbers) {
    struct Case {
        const char* name;
        long long number;
        Root root;
    };
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT", -2147483648LL, Root::ClassesRoot},
        {"hkcu", -2147483647LL, Root::CurrentUser},
        {"HKEY_LOCAL_MACHINE", -2147483646LL, Root::LocalMachine},
        {"HKU", 0x80000003LL, Root::Users},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rootFromName(c.name), c.root) << c.name;
        EXPECT_EQ(rootFromNumber(c.number), c.root) << c.name;
    }
    EXPECT_EQ(rootFromName("HKEY_BIDON"), std::nullopt);
    EXPECT_EQ(rootFromNumber(0), std::nullopt);
    EXPECT_STREQ(rootName(Root::CurrentUser), "HKEY_CURRENT_USER");
}

TEST_F(Registry, StoreFileIsTheOwnersOnlyAndReplacedWhole) {
    registr2 reg;
    ASSERT_EQ(reg.OpenKey("Software\\Zelbor\\dorsemi", registr2::HKEY_CURRENT_USER, true),
              kSuccess);
    ASSERT_EQ(reg.SetKeyValue("repprofile", "C:\\PROFIL\\"), kSuccess);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Only the store itself in its folder: no temporary left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(file).parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"registre.json"});
}

}  // namespace
