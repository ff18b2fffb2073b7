#include "platform/paradox/paradox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paradox/paradox_writer.h"

namespace {

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

class ParadoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_paradox_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(ParadoxTest, ReadsTypesLongNamesAndNulls) {
    using namespace pxfixture;
    writeTable(path("agence.db"),
               {{"NumeroAgence", pxfAlpha, 6},
                {"RaisonSocialeAgence", pxfAlpha, 40},
                {"Compteur", pxfLong},
                {"Etage", pxfShort},
                {"DateCreation", pxfDate},
                {"Surface", pxfNumber},
                {"Honoraires", pxfCurrency},
                {"Actif", pxfLogical}},
               {{std::string("42"), std::string("Agence du Port"), 7L, 3L, Date{2021, 3, 15}, 84.5,
                 1250.75, true},
                {std::string("43"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, false}});

    auto c = plat::paradox::loadTable(path("agence.db"));
    ASSERT_EQ(c->fields().size(), 8u);
    EXPECT_EQ(c->field(0).name, "NUMEROAGENCE");
    EXPECT_EQ(c->field(1).name, "RAISONSOCIALEAGENCE");  // longer than a DBF name
    EXPECT_EQ(c->field(1).type, Type::Character);
    EXPECT_EQ(c->field(1).width, 40);
    EXPECT_EQ(c->field(2).type, Type::Integer);
    EXPECT_EQ(c->field(4).type, Type::Date);
    EXPECT_EQ(c->field(7).type, Type::Logical);
    ASSERT_EQ(c->recordCount(), 2);

    c->goTop();
    EXPECT_EQ(c->get("numeroagence").str(), "42    ");
    EXPECT_EQ(std::string(xbase::trimRight(c->get("RaisonSocialeAgence").str())), "Agence du Port");
    EXPECT_EQ(c->get("compteur").num(), 7);
    EXPECT_EQ(c->get("etage").num(), 3);
    EXPECT_EQ(c->get("datecreation").dtos(), "20210315");
    EXPECT_DOUBLE_EQ(c->get("surface").num(), 84.5);
    EXPECT_DOUBLE_EQ(c->get("honoraires").num(), 1250.75);
    EXPECT_TRUE(c->get("actif").boolean());

    c->skip();
    EXPECT_FALSE(c->eof());
    EXPECT_TRUE(c->get("RaisonSocialeAgence").isNull());
    EXPECT_TRUE(c->get("compteur").isNull());
    EXPECT_TRUE(c->get("datecreation").isNull());
    EXPECT_TRUE(c->get("surface").isNull());
    EXPECT_FALSE(c->get("actif").isNull());
    EXPECT_FALSE(c->get("actif").boolean());
    c->skip();
    EXPECT_TRUE(c->eof());
}

TEST_F(ParadoxTest, EmptyTableGivesFieldsAndNoRecord) {
    pxfixture::writeTable(path("images.db"), {{"Fichier", pxfAlpha, 60}}, {});
    auto c = plat::paradox::loadTable(path("images.db"));
    EXPECT_EQ(c->recordCount(), 0);
    EXPECT_EQ(c->fieldIndex("fichier"), 0);
    EXPECT_TRUE(c->eof());
}

TEST_F(ParadoxTest, RefusesChanges) {
    pxfixture::writeTable(path("affaire.db"), {{"Ref", pxfAlpha, 10}}, {{std::string("A1")}});
    auto c = plat::paradox::loadTable(path("affaire.db"));
    c->goTop();
    try {
        c->put(0, Value::text("B2"));
        FAIL() << "a change was accepted";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kReadOnly);
    }
    EXPECT_THROW(c->appendBlank(), xbase::Error);
    EXPECT_THROW(c->remove(), xbase::Error);
    EXPECT_EQ(std::string(xbase::trimRight(c->get(0).str())), "A1");
    EXPECT_EQ(c->recordCount(), 1);
}

TEST_F(ParadoxTest, MissingOrForeignFilesGiveTypedErrors) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
        int number;
    };
    const Case cases[] = {
        {"absent.db", "", xbase::kFileNotFound},
        {"texte.db", std::string("ceci n'est pas une table Paradox, juste du texte ordinaire\n"),
         xbase::kNotATable},
        {"court.db", std::string("\x01\x02", 2), xbase::kNotATable},
    };
    for (const Case& k : cases) {
        if (!k.bytes.empty()) std::ofstream(path(k.name), std::ios::binary) << k.bytes;
        try {
            plat::paradox::loadTable(path(k.name));
            ADD_FAILURE() << k.name << " loaded";
        } catch (const plat::paradox::ParadoxError& e) {
            EXPECT_EQ(e.number(), k.number) << k.name;
            EXPECT_EQ(e.file(), path(k.name)) << k.name;
        }
    }
}

// Headers that lie about sizes and block chains that run in a circle are
// refused before the library reads them: it would loop or read past its
// buffers. Each gives the damaged-table error, and at once.
TEST_F(ParadoxTest, DamagedHeadersAndBlockChainsAreRefusedAtOnce) {
    using namespace pxfixture;
    const std::string good = path("bon.db");
    writeTable(good, {{"NOM", pxfAlpha, 10}, {"N", pxfLong}},
               {{std::string("un"), 1L}, {std::string("deux"), 2L}, {std::string("trois"), 3L}});
    std::string base;
    {
        std::ifstream in(good, std::ios::binary);
        base.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(base.size(), 2048u);
    const size_t headerSize = size_t(uint8_t(base[2])) | size_t(uint8_t(base[3])) << 8;
    auto patched = [&](size_t at, std::string bytes) {
        std::string b = base;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut to 168 bytes", base.substr(0, 168)},
        {"cut inside its only block", base.substr(0, headerSize + 100)},
        {"first block pointing at itself", patched(headerSize, std::string("\x01\x00", 2))},
        {"more blocks than the file holds", patched(0x0C, std::string("\xC8\x00", 2))},
        {"first block beyond the blocks", patched(0x0E, std::string("\x07\x00", 2))},
        {"unknown block size", patched(0x05, std::string("\x05", 1))},
        {"record wider than a block", patched(0x00, std::string("\xFF\x7F", 2))},
        {"header size past the end", patched(0x02, std::string("\xFF\xFF", 2))},
        {"huge field count", patched(0x21, std::string("\xFF\x7F", 2))},
        {"negative field count", patched(0x21, std::string("\x00\x80", 2))},
        {"more records than the blocks hold", patched(0x06, std::string("\x40\x42\x0F\x00", 4))},
        {"negative record count", patched(0x06, std::string("\xFF\xFF\xFF\xFF", 4))},
        // The library would read the chain through a decryption and follow
        // it past the end of the file for ever.
        {"encrypted", patched(0x5C, std::string("\x80\x00\x00\x6C", 4))},
        {"unknown file version", patched(0x39, std::string("\x0E", 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = path("abime.db");
        std::ofstream(p, std::ios::binary | std::ios::trunc) << c.bytes;
        const auto start = std::chrono::steady_clock::now();
        try {
            plat::paradox::loadTable(p);
            ADD_FAILURE() << "loaded";
        } catch (const plat::paradox::ParadoxError& e) {
            EXPECT_EQ(e.number(), xbase::kNotATable);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_EQ(plat::paradox::loadTable(good)->recordCount(), 3);
}

// A date, time stamp or amount outside what the engine can hold is a
// damaged record, refused before it is turned into an integer.
TEST_F(ParadoxTest, ValuesOutOfRangeAreADamagedRecord) {
    using namespace pxfixture;
    const std::string p = path("dates.db");
    writeTable(p, {{"Ref", pxfAlpha, 4}, {"Quand", pxfDate}, {"Prix", pxfCurrency}},
               {{std::string("A1"), Date{2024, 2, 29}, 12.5}});
    std::string base;
    {
        std::ifstream in(p, std::ios::binary);
        base.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t record = (size_t(uint8_t(base[2])) | size_t(uint8_t(base[3])) << 8) + 6;
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"date after 9999", record + 4, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"date before year 1", record + 4, std::string("\x00\x00\x00\x01", 4)},
        {"amount beyond the engine's currency", record + 8, std::string("\xFF\xF0\x00\x00\x00\x00\x00\x00", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = base;
        b.replace(c.at, c.bytes.size(), c.bytes);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
        try {
            plat::paradox::loadTable(p);
            ADD_FAILURE() << "loaded";
        } catch (const plat::paradox::ParadoxError& e) {
            EXPECT_EQ(e.number(), xbase::kNotATable);
            EXPECT_NE(std::string(e.what()).find("record 1"), std::string::npos) << e.what();
            EXPECT_EQ(e.file(), p);
        }
    }
}

}  // namespace

namespace {

TEST_F(ParadoxTest, MemosComeFromTheBlobFile) {
    using namespace pxfixture;
    // Inline, sub-allocated in a shared block, and a block of its own.
    std::string medium, big;
    for (int i = 0; i < 60; ++i) medium += "ligne " + std::to_string(i) + " ";
    for (int i = 0; i < 900; ++i) big += "texte " + std::to_string(i) + " ";
    writeTable(path("affaire.db"), {{"Ref", pxfAlpha, 10}, {"Descriptif", pxfMemoBLOb, 20}},
               {{std::string("A1"), std::string("Maison")},
                {std::string("A2"), medium},
                {std::string("A3"), std::nullopt},
                {std::string("A4"), big},
                {std::string("A5"), std::string("Appartement en ville")}});
    auto c = plat::paradox::loadTable(path("affaire.db"));
    EXPECT_EQ(c->field(1).type, Type::Memo);
    ASSERT_EQ(c->recordCount(), 5);
    c->goTop();
    EXPECT_EQ(c->get("descriptif").str(), "Maison");
    c->skip();
    EXPECT_EQ(c->get("descriptif").str(), medium);
    c->skip();
    EXPECT_TRUE(c->get("descriptif").isNull());
    c->skip();
    EXPECT_EQ(c->get("descriptif").str(), big);
    c->skip();
    EXPECT_EQ(c->get("descriptif").str(), "Appartement en ville");

    // Without its memo file, a long memo is an error, not a wrong value.
    std::filesystem::remove(path("affaire.mb"));
    EXPECT_THROW(plat::paradox::loadTable(path("affaire.db")), plat::paradox::ParadoxError);
}

}  // namespace
