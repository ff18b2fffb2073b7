#include "platform/paradox/paradox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
