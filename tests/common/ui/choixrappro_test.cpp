#include <gtest/gtest.h>

#include "common/accounting/rapprochement.h"
#include "common/ui/vcxchoixrappro.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

namespace {
struct ChoixFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};

    void SetUp() override {
        globals().glogiciel = "K";
        auto r = std::make_shared<rapprochement>();
        r->_pTableauCoproprietes = {{"", ""}, {"512", "Banque Nord"}, {"512100", "Caisse Sud"}};
        r->_pTableauUser = {{"", ""}, {"DUPONT Marie", "7"}, {"MARTIN Paul", "12"}};
        goMetierVekRapp() = r;
        // Buildings: bank account, manager and accountant codes as text.
        std::vector<FieldDef> f{{"IM_NUM", Type::Character, 6},
                                {"IM_CPTBQUE", Type::Character, 6},
                                {"IM_RESP", Type::Character, 4},
                                {"IM_COMPTAB", Type::Character, 4}};
        auto t = [](const char* s) { return Value::text(s); };
        std::vector<std::vector<Value>> rows{
            {t("001"), t("512300"), t("007"), t("3")},   // managed by 7
            {t("002"), t("512100"), t("12"), t(" 7")},   // kept by 7
            {t("003"), t("512300"), t("7"), t("12")},    // same account again
            {t("004"), t("512900"), t("12"), t("12")},
        };
        xbase::workAreas().useCursor(std::make_shared<xbase::MemCursor>(f, rows), "HKIMM");
    }
    void TearDown() override {
        xbase::workAreas().close("HKIMM");
        goMetierVekRapp().reset();
    }
    static void choose(VcxChoixRappro& c, int option) {
        c.OptChoixComptes()->option(option)->click();
    }
    static void pick(VcxCboStd* cbo, int row) {
        cbo->cboStd()->setCurrentIndex(row);
        emit cbo->cboStd()->activated(row);
    }
};
}  // namespace

TEST_F(ChoixFixture, InitialStateAndLists) {
    VcxChoixRappro c;
    EXPECT_EQ(c.pChoixRappro(), "");
    c.init();
    EXPECT_EQ(c.pChoixRappro(), "TOUS");
    EXPECT_EQ(c.pListeCompte(), "");
    EXPECT_EQ(c.OptChoixComptes()->value(), 1);
    // Exactly three options show, the group ending where option 4 begins.
    EXPECT_TRUE(c.OptChoixComptes()->option(3)->isVisibleTo(&c));
    EXPECT_FALSE(c.OptChoixComptes()->option(4)->isVisibleTo(&c));
    EXPECT_EQ(c.OptChoixComptes()->height(), c.OptChoixComptes()->option(4)->y());
    EXPECT_EQ(c.OptChoixComptes()->option(2)->text(),
              QString::fromUtf8("Un seul compte à choisir : "));
    EXPECT_FALSE(c.CboCompteBQ()->enabled());
    EXPECT_FALSE(c.CboCompteUser()->enabled());
    ASSERT_EQ(c.CboCompteBQ()->listCount(), 3);
    EXPECT_EQ(c.CboCompteBQ()->list(2, 2), "Banque Nord");
    ASSERT_EQ(c.CboCompteUser()->listCount(), 3);
    EXPECT_EQ(c.CboCompteUser()->list(3, 1), "MARTIN Paul");
}

TEST_F(ChoixFixture, OptionsAndChoicesGiveTheProperties) {
    VcxChoixRappro c;
    c.init();
    choose(c, 2);
    EXPECT_EQ(c.pChoixRappro(), "UN");
    EXPECT_TRUE(c.CboCompteBQ()->enabled());
    EXPECT_FALSE(c.CboCompteUser()->enabled());
    pick(c.CboCompteBQ(), 1);
    EXPECT_EQ(c.pListeCompte(), "512   ");  // three characters, padded to six

    choose(c, 3);
    EXPECT_EQ(c.pChoixRappro(), "LISTE");
    EXPECT_FALSE(c.CboCompteBQ()->enabled());
    EXPECT_TRUE(c.CboCompteUser()->enabled());
    EXPECT_EQ(c.pListeCompte(), "512   ");  // unchanged until a user is chosen
    pick(c.CboCompteUser(), 1);             // code 7, compared by value
    EXPECT_EQ(c.pListeCompte(), "\"512100\",\"512300\"");
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().front().kind, plat::ui::ScriptedBoxes::Kind::Notice);
    EXPECT_EQ(boxes->shown().front().text,
              "Chargement de la liste des comptes de cet utilisateur ...");

    // Option 2 after a user: that user's accounts stay until an account is chosen.
    choose(c, 2);
    EXPECT_EQ(c.pListeCompte(), "\"512100\",\"512300\"");
    pick(c.CboCompteBQ(), 2);
    EXPECT_EQ(c.pListeCompte(), "512100");

    choose(c, 1);
    EXPECT_EQ(c.pChoixRappro(), "TOUS");
    EXPECT_EQ(c.pListeCompte(), "");
    EXPECT_FALSE(c.CboCompteBQ()->enabled());
    EXPECT_FALSE(c.CboCompteUser()->enabled());
}

TEST_F(ChoixFixture, UserWithoutBuildingsOrOtherProduct) {
    // The host's record pointer stays where it was.
    xbase::Cursor& imm = xbase::workAreas().cursor("HKIMM");
    imm.go(3);
    VcxChoixRappro c;
    c.init();
    choose(c, 3);
    pick(c.CboCompteUser(), 0);  // the empty first row: code 0, nobody
    EXPECT_EQ(c.pListeCompte(), "");
    EXPECT_EQ(imm.recno(), 3);
    pick(c.CboCompteUser(), 2);
    EXPECT_EQ(c.pListeCompte(), "\"512100\",\"512300\",\"512900\"");

    globals().glogiciel = "J";
    pick(c.CboCompteUser(), 1);
    EXPECT_EQ(c.pListeCompte(), "");
}
