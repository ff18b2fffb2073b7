#include "shell/kit/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/xbase/table.h"

namespace {

namespace fs = std::filesystem;

TEST(ApplicationTables, KeysArePaddedToTheirFields) {
    EXPECT_EQ(zd::prpKey("004", "D", "GS"), "004DGS  ");
    EXPECT_EQ(zd::prpKey("001", "P", ""), "001P    ");
    EXPECT_EQ(zd::prpKey("010", "D", "K12345"), "010DK123");
    EXPECT_EQ(zd::plsbiKey("001", "AG", "123", 10), "001AG    123       ");
    EXPECT_EQ(zd::plsbiKey("010", "K01", "000012000030004", 15), "010K01   000012000030004");
}

TEST(ApplicationTables, LayoutsNameTheFieldsTheShellUses) {
    const zd::TableLayout* plsbi = zd::applicationLayout("PLSBI");
    ASSERT_NE(plsbi, nullptr);
    EXPECT_EQ(plsbi->fields[3].name, "NUMK");
    EXPECT_EQ(plsbi->fields[3].width, 15);
    EXPECT_EQ(zd::applicationLayout("prp")->tags[0].expression, "source+type+dossier");
    EXPECT_EQ(zd::applicationLayout("prbbralg")->fields.back().name, "SOURCE");
    EXPECT_EQ(zd::applicationLayout("inconnue"), nullptr);
}

TEST(ApplicationTables, MismatchesListMissingAndRetypedFields) {
    char tmpl[] = "/tmp/zd_tables_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    const zd::TableLayout& ptr = *zd::applicationLayout("ptr");
    std::string good = (dir / "ptr.dbf").string();
    zd::createFromLayout(good, ptr);
    EXPECT_TRUE(zd::layoutMismatches(*xbase::Table::open(good), ptr).empty());

    // An older table: no source, code as a number, an extra field.
    std::string old = (dir / "ptrold.dbf").string();
    xbase::Table::create(old, {{"CODE", xbase::Type::Numeric, 1, 0},
                               {"LIBELLE", xbase::Type::Character, 30, 0},
                               {"AUTRE", xbase::Type::Character, 5, 0}});
    EXPECT_EQ(zd::layoutMismatches(*xbase::Table::open(old), ptr),
              (std::vector<std::string>{"CODE", "SOURCE"}));
    fs::remove_all(dir);
}

}  // namespace
