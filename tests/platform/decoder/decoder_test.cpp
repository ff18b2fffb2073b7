#include "platform/decoder/decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using plat::decoder::call;
using plat::decoder::Direction;

const std::string kLib = ZD_DECRYPT_DLL;

TEST(Decoder, RoundTripOfConnectionSettings) {
    for (const std::string& plain : std::vector<std::string>{
             "SRV-AGENCE\\SQLEXPRESS", "sa", "p@ss w0rd'\xe9", "x", std::string(337, 'z')}) {
        SCOPED_TRACE(plain.substr(0, 20));
        std::string enc = call(kLib, Direction::Encrypt, "12345", plain);
        EXPECT_EQ(enc.rfind("ZD1:", 0), 0u);
        EXPECT_LE(enc.size(), 512u);
        if (plain.size() > 4) {
            EXPECT_EQ(enc.find(plain), std::string::npos);
        }
        EXPECT_EQ(enc.find_first_of(" \r\n;[]"), std::string::npos);  // fits an INI value
        EXPECT_EQ(call(kLib, Direction::Decrypt, "12345", enc), plain);
    }
}

TEST(Decoder, EachEncodingIsFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) seen.insert(call(kLib, Direction::Encrypt, "k", "motdepasse"));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Decoder, WrongKeyAlteredTextOrOversizeLeaveTheBufferBlank) {
    std::string enc = call(kLib, Direction::Encrypt, "12345", "motdepasse");
    std::string altered = enc;
    altered[10] = altered[10] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string key;
        std::string input;
        Direction dir;
    } cases[] = {
        {"wrong key", "54321", enc, Direction::Decrypt},
        {"altered", "12345", altered, Direction::Decrypt},
        {"cut", "12345", enc.substr(0, enc.size() - 4), Direction::Decrypt},
        {"not ours", "12345", "A1B2C3D4", Direction::Decrypt},
        {"empty key", "", enc, Direction::Decrypt},
        {"too long to fit", "12345", std::string(400, 'a'), Direction::Encrypt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(kLib, c.dir, c.key, c.input), "");
    }
}

TEST(Decoder, MissingLibraryIsATypedError) {
    EXPECT_THROW(call("/nonexistent/Decrypt_Dll.dll", Direction::Decrypt, "k", "x"),
                 plat::decoder::Error);
}

}  // namespace
