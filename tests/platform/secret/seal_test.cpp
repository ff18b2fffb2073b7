// Sealed account passwords: round trip, legacy clear values, the key file
// and the failures that must not pass as a password.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/secret/seal.h"

namespace fs = std::filesystem;
using plat::secret::KeyStore;
using plat::secret::SecretError;

namespace {

class SealTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd-secret-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string keyFile(const char* name = "conf/zd/comptes.key") const {
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(SealTest, RoundTripOfPasswordsOfEveryShape) {
    KeyStore store(keyFile());
    for (std::string clear : {std::string(""), std::string("a"), std::string("Mdp-Agence!7"),
                              std::string("\xE9t\xE9 2024 \xB5"), std::string(200, 'x'),
                              std::string("avec\0nul", 8), std::string("MotDePasse2024")}) {
        std::string sealed = store.seal(clear);
        EXPECT_TRUE(plat::secret::isSealed(sealed));
        EXPECT_EQ(sealed.size(), plat::secret::sealedSize(clear.size()));
        // Random base64 holds any short text by chance ("a" about every
        // other time): only a clear text of some length shows a leak.
        if (clear.size() >= 8) {
            EXPECT_EQ(sealed.find(clear), std::string::npos);
        }
        EXPECT_EQ(store.unseal(sealed).view(), clear);
    }
    // A fresh nonce each time: the same password never seals the same way.
    EXPECT_NE(store.seal("secret"), store.seal("secret"));
}

TEST_F(SealTest, ClearLegacyValueComesBackUnchanged) {
    KeyStore store(keyFile());
    EXPECT_EQ(store.unseal("ancien-mdp").view(), "ancien-mdp");
    EXPECT_EQ(store.unseal("").view(), "");
    EXPECT_EQ(store.unseal("zs1:pas le prefixe").view(), "zs1:pas le prefixe");
    // Reading a legacy value makes no key.
    EXPECT_FALSE(fs::exists(keyFile()));
}

TEST_F(SealTest, KeyFileIsMadeOnceWithOwnerOnlyRights) {
    std::string sealed = KeyStore(keyFile()).seal("abc");
    struct stat st {};
    ASSERT_EQ(stat(keyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat((dir_ / "conf/zd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Another store on the same file (a later run) opens what the first sealed.
    KeyStore later(keyFile());
    EXPECT_EQ(later.unseal(sealed).view(), "abc");
    later.seal("def");
    EXPECT_EQ(fs::file_size(keyFile()), 32u);
    EXPECT_EQ(KeyStore(keyFile()).unseal(sealed).view(), "abc");
    // No temporary file left beside the key.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "conf/zd"), fs::directory_iterator()), 1);
}

TEST_F(SealTest, FailuresAreTypedAndNeverAPassword) {
    KeyStore store(keyFile());
    std::string sealed = store.seal("Mdp-Agence!7");

    struct Case {
        const char* what;
        std::string stored;
        std::string keyFile;
        SecretError::Code code;
    } cases[] = {
        {"another key", sealed, keyFile("autre.key"), SecretError::Code::KeyUnavailable},
        {"truncated", sealed.substr(0, sealed.size() - 4), keyFile(), SecretError::Code::Damaged},
        {"not base64", std::string(plat::secret::kSealPrefix) + "!!!!", keyFile(),
         SecretError::Code::Damaged},
        {"too short", std::string(plat::secret::kSealPrefix) + "AAAA", keyFile(),
         SecretError::Code::Damaged},
    };
    for (const auto& c : cases) {
        try {
            KeyStore(c.keyFile).unseal(c.stored);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const SecretError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what;
            EXPECT_EQ(std::string(e.what()).find("Mdp"), std::string::npos);
        }
    }

    // A changed byte of the cipher text fails the tag check.
    std::string tampered = sealed;
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    EXPECT_THROW(store.unseal(tampered), SecretError);

    // A key made by another store does not open it either.
    KeyStore other(keyFile("autre.key"));
    other.seal("x");
    try {
        other.unseal(sealed);
        ADD_FAILURE() << "opened with another key";
    } catch (const SecretError& e) {
        EXPECT_EQ(e.code(), SecretError::Code::Damaged);
    }

    // A key file of the wrong size is refused, not used.
    std::ofstream(keyFile("court.key")) << "court";
    try {
        KeyStore(keyFile("court.key")).seal("x");
        ADD_FAILURE() << "sealed with a short key";
    } catch (const SecretError& e) {
        EXPECT_EQ(e.code(), SecretError::Code::BadKeyFile);
    }
}

TEST(SecureStringTest, CopiesAndMovesKeepTheValueWhereItBelongs) {
    plat::secret::SecureString a("motdepasse");
    plat::secret::SecureString b = a;
    plat::secret::SecureString c = std::move(a);
    EXPECT_TRUE(a.empty());  // NOLINT: the moved-from holder is wiped
    EXPECT_EQ(b.view(), "motdepasse");
    EXPECT_EQ(c.view(), "motdepasse");
    b = plat::secret::SecureString("x");
    EXPECT_EQ(b.view(), "x");
    c.clear();
    EXPECT_TRUE(c.empty());
}

}  // namespace

namespace {

TEST_F(SealTest, KeyFileFailuresNameTheFileAndTheOsError) {
    const std::string sealed = KeyStore(keyFile()).seal("x");
    try {
        KeyStore(keyFile("absent.key")).unseal(sealed);
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kUnnumbered);
        EXPECT_EQ(e.file(), keyFile("absent.key"));
        EXPECT_EQ(e.osError(), ENOENT);
    }
    std::ofstream(keyFile("court.key")) << "court";
    try {
        KeyStore(keyFile("court.key")).seal("x");
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.file(), keyFile("court.key"));
    }
}

}  // namespace
