#include "shell/sources/velcomira.h"

#include <gtest/gtest.h>

#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "tests/shell/sources/miroirs_fixture.h"

namespace {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;
using zdtest::C;
using zdtest::N;
namespace fs = std::filesystem;

TEST(VelcoValue, ConvertsByTheFieldType) {
    const FieldDef text{"VENDEUR", Type::Character, 10, 0};
    const FieldDef price{"PRIX", Type::Numeric, 5, 2};
    const FieldDef whole{"NB", Type::Numeric, 3, 0};
    const FieldDef when{"DT", Type::Date, 8, 0};
    const FieldDef flag{"OK", Type::Logical, 1, 0};
    struct Case {
        const FieldDef* f;
        std::string raw;
        std::string expected;  // text, number as printed, date as DTOS
    };
    const Case cases[] = {
        {&text, "  Dupont  ", "Dupont"},
        {&price, "12.50", "12.50"},
        {&price, "123.4", "0.00"},    // three integer digits where two fit
        {&price, "-1.5", "-1.50"},    // "-1" fits two places
        {&price, "-12.5", "0.00"},    // "-12" does not
        {&price, " 45,20", "45.00"},  // reading stops at the comma
        {&price, "abc", "0.00"},
        {&price, "", "0.00"},
        {&whole, "999", "999"},
        {&whole, "1000", "0"},
        {&when, "05/03/2021", "20210305"},
        {&when, " 5/3/2021 ", "20210305"},
        {&when, "31/02/2021", ""},
        {&when, "05/03/21", ""},
        {&when, "2021-03-05", ""},
        {&when, "", ""},
    };
    for (const Case& c : cases) {
        Value v = zd::velcoValue(*c.f, c.raw);
        std::string got;
        if (c.f->type == Type::Date) {
            got = v.empty() ? "" : v.dtos();
        } else if (c.f->type == Type::Numeric) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.*f", c.f->decimals, v.num());
            got = buf;
        } else {
            got = v.str();
        }
        EXPECT_EQ(got, c.expected) << c.f->name << " <- '" << c.raw << "'";
    }
    EXPECT_TRUE(zd::velcoValue(flag, "T").empty());  // other kinds stay empty
}

class Velcomira : public ::testing::Test {
  protected:
    void SetUp() override {
        f.appTable("bralvelc", {{C("OLD1"), C("A1")}, {C("OLD2"), C("A1")}});
        file = f.start() / "VELCO" / "bralune.txt";
    }
    std::string rows(size_t i) { return f.rows("bralvelc").at(i); }
    zdtest::StartFolder f;
    fs::path file;
    const std::string path = "K:\\AGENCE\\VELCO\\bralune.txt";
};

TEST_F(Velcomira, LoadsOneRowPerLineInFieldOrder) {
    // Fields: numero, agence, velco_tr, velco_g, vendeur, prix, loyer, photo1..10.
    std::string photos;
    for (int i = 1; i <= 10; ++i) photos += "p" + std::to_string(i) + ".jpg|";
    f.write(file, "#VE001234| A1 |v|m| Martin |250000.00|0|" + photos +
                      "tail ignored\r\n"
                      "\r\n"
                      "#VE000777|A2|L|a|Durand|0|650.5|\r\n"
                      "#VE000888|A2|v|\r\n");
    ASSERT_TRUE(zd::prdvelco(path));
    auto all = f.rows("bralvelc");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0],
              "VE001234|A1|v|m|Martin|250000|0|p1.jpg|p2.jpg|p3.jpg|p4.jpg|p5.jpg|p6.jpg|p7.jpg|"
              "p8.jpg|p9.jpg|p10.jpg");
    EXPECT_EQ(all[1], "|||||0|0||||||||||");  // an empty line: every field empty
    EXPECT_EQ(all[2], "VE000777|A2|L|a|Durand|0|650.5||||||||||");
    EXPECT_EQ(all[3], "VE000888|A2|v|||0|0||||||||||");  // fields without a value stay empty
    EXPECT_FALSE(xbase::workAreas().used("bralvelc"));
}

TEST_F(Velcomira, OverflowingPriceIsStoredAsZeroAndTheRowKept) {
    // prix is N(12,2): nine integer places.
    f.write(file, "#N1|A1|v|m|X|1234567890|12.5|\r\n#N2|A1|v|m|Y|123456789|1|\r\n");
    ASSERT_TRUE(zd::prdvelco(path));
    EXPECT_EQ(rows(0), "N1|A1|v|m|X|0|12.5||||||||||");
    EXPECT_EQ(rows(1), "N2|A1|v|m|Y|123456789|1||||||||||");
}

TEST_F(Velcomira, LongLineIsOneListingReadWhole) {
    // The photo2 value starts far past byte 2048 of the line.
    std::string line = "#VE9|A1|v|m|Vendeur|1|2|" + std::string(90, 'x') + "|";
    line += std::string(3000 - line.size() - 9, ' ') + "late.jpg|";
    ASSERT_EQ(line.size(), 3000u);
    f.write(file, line + "\r\n#VE10|A1|l|t|Z|0|500|\r\n");
    ASSERT_TRUE(zd::prdvelco(path));
    auto all = f.rows("bralvelc");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "VE9|A1|v|m|Vendeur|1|2|" + std::string(90, 'x') + "|late.jpg||||||||");
    EXPECT_EQ(all[1], "VE10|A1|l|t|Z|0|500||||||||||");
}

TEST_F(Velcomira, MissingExportEmptiesTheTable) {
    EXPECT_FALSE(zd::prdvelco(path));
    EXPECT_TRUE(f.rows("bralvelc").empty());
    EXPECT_FALSE(xbase::workAreas().used("bralvelc"));
}

TEST_F(Velcomira, TagBienFindsTheNewRowsOnly) {
    f.write(file, "#VE5|A1|v|m|X|1|0|\r\n");
    ASSERT_TRUE(zd::prdvelco(path));
    xbase::UseOptions o;
    o.select = true;
    xbase::workAreas().use(f.data("bralvelc").string(), o);
    xbase::setOrder("bien");
    EXPECT_TRUE(xbase::seek(Value::text("VE5")));
    EXPECT_FALSE(xbase::seek(Value::text("OLD1")));
}

TEST_F(Velcomira, TableHeldElsewhereIsAnErrorAndKeepsItsRows) {
    auto other = xbase::Table::open(f.data("bralvelc").string(), true);
    f.write(file, "#VE5|A1|v|m|X|1|0|\r\n");
    try {
        zd::prdvelco(path);
        ADD_FAILURE() << "no error";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kFileInUse);
    }
    other->close();
    EXPECT_EQ(f.rows("bralvelc").size(), 2u);
}

}  // namespace
