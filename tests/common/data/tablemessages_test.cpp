#include "common/data/tablemessages.h"

#include "fixtures.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

// A MESSAGE table in the program folder, as the hosting product keeps it.
class TableMessagesTest : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        zd::setSourceMessages(nullptr);  // the default: the table
        const std::string dossier = std::filesystem::current_path().string() + "/";
        zd::globals().grepprg = dossier;
        xbase::Table::create(dossier + "MESSAGE.dbf", {{"CODE", xbase::Type::Character, 5},
                                                       {"MSGLIB", xbase::Type::Character, 60}});
        auto& w = xbase::workAreas();
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.select = true;
        w.use(dossier + "MESSAGE", o);
        for (auto [code, texte] : {std::pair{"ID010",
                                             "La date@ n'est pas renseign\xe9"
                                             "e"},
                                   std::pair{"A005", "Table prise par un autre poste"},
                                   std::pair{"IT02", "Bien @&vendu"}}) {
            w.cursor().appendRecord({xbase::Value::text(code), xbase::Value::text(texte)});
        }
        xbase::indexOn({"message", "code", "", false, false});
        w.close();
        w.select(3);
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        MessagesTest::TearDown();
    }
};

TEST_F(TableMessagesTest, SeeksTheCodeExactlyAndClosesItsArea) {
    zd::TableMessages t;
    EXPECT_EQ(t.msglib("A005"), std::optional<std::string>("Table prise par un autre poste"));
    EXPECT_EQ(t.msglib("ID010"), std::optional<std::string>("La date@ n'est pas renseign\xe9"
                                                            "e"));
    // A shorter code is no prefix match, a longer one no cut match.
    EXPECT_EQ(t.msglib("ID01"), std::nullopt);
    EXPECT_EQ(t.msglib("A0051"), std::nullopt);
    EXPECT_EQ(t.msglib("ZZ99"), std::nullopt);
    EXPECT_EQ(xbase::workAreas().selected(), 3);
    EXPECT_FALSE(xbase::workAreas().used("ZDMESSAGE"));
}

TEST_F(TableMessagesTest, ProductKeepingTheTableOpenIsLeftAlone) {
    auto& w = xbase::workAreas();
    xbase::UseOptions o;
    o.area = 7;
    w.use(zd::globals().grepprg + "MESSAGE", o);
    EXPECT_EQ(zd::bdmessage("IT02", "p", "X").str(), "IT02 : Bien X\rvendu");
    EXPECT_EQ(zd::definirmessage("A005"), "Table prise par un autre poste");
    EXPECT_TRUE(w.used("MESSAGE"));
    EXPECT_EQ(w.selected(), 3);
}

TEST_F(TableMessagesTest, MissingTableCountsAsMissingCode) {
    zd::globals().grepprg = "/nonexistent-zd/";
    EXPECT_EQ(zd::bdmessage("IT02", "p").str(),
              "IT02 : Code message IT02 dans fichier MESSAGE non trouv\xe9");
    EXPECT_EQ(zd::definirmessage("A005"), "Une erreur est survenue");
    EXPECT_EQ(xbase::workAreas().selected(), 3);
}

}  // namespace
