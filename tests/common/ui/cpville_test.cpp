#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "common/data/sqlcursors.h"
#include "common/ui/vcxcpville.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;

namespace {

struct CpVilleFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir dir;
    QWidget window;

    void SetUp() override {
        xbase::workAreas().closeAll();
        const std::string folder = dir.path.toStdString() + "/";
        xbase::Table::create(folder + "CPVille.dbf", {{"CP", xbase::Type::Character, 5, 0},
                                                      {"VILLE", xbase::Type::Character, 20, 0}});
        xbase::UseOptions o;
        o.exclusive = true;
        xbase::workAreas().use(folder + "CPVille", o);
        xbase::Cursor& c = xbase::workAreas().cursor();
        const char* rows[][2] = {{"75002", "PARIS"},     {"75001", "PARIS"},
                                 {"69001", "LYON"},      {"69002", "LYON"},
                                 {"13001", "MARSEILLE"}, {"01000", "BOURG EN BRESSE"},
                                 {"69100", "VILLEURBANNE"}};
        for (const auto& r : rows)
            c.appendRecord({xbase::Value::text(xbase::padRight(r[0], 5)),
                            xbase::Value::text(xbase::padRight(r[1], 20))});
        xbase::indexOn({"IVILLE", "VILLE", "", false, false});
        xbase::indexOn({"ICP", "CP", "", false, false});
        xbase::indexOn({"ICPV", "CP+VILLE", "", false, false});
        xbase::workAreas().closeAll();
        globals().grepcommun = folder;
        globals().gsNomCntCPVille.clear();
        window.resize(500, 200);
    }
    void TearDown() override { xbase::workAreas().closeAll(); }

    VcxCpVille* pair(const char* name, int top = 0) {
        auto* p = new VcxCpVille(&window);
        p->setObjectName(QLatin1String(name));
        p->move(0, top);
        p->init();
        return p;
    }
    static QLineEdit* edit(VcxCboStd* box) { return box->cboStd()->lineEdit(); }
    static std::vector<std::string> listed(VcxCboStd* box, int column = 1) {
        std::vector<std::string> r;
        for (int i = 1; i <= box->listCount(); ++i) r.push_back(box->list(i, column));
        return r;
    }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(CpVilleFixture, FranceIsAnEmptyCountryOrFranceInAnyCase) {
    VcxCpVille* p = pair("adresse");
    for (const char* pays : {"", "   ", "France", "  FRANCE  ", "france"}) {
        p->setPays(pays);
        EXPECT_TRUE(p->mfrance()) << pays;
    }
    for (const char* pays : {"Belgique", "FRANCE DOM", "Suisse"}) {
        p->setPays(pays);
        EXPECT_FALSE(p->mfrance()) << pays;
    }
}

TEST_F(CpVilleFixture, AnotherCountryHasNoListAndNoHelp) {
    VcxCpVille* p = pair("adresse");
    p->setPays("Belgique");
    p->mmajcp();
    EXPECT_EQ(p->cboCP()->listCount(), 0);
    EXPECT_EQ(p->cboCP()->rowSource(), "");
    p->setVilleText("BRUXELLES");
    QTest::keyClick(p->cboCP()->cboStd(), '1');
    EXPECT_EQ(p->cpText(), "1");
    EXPECT_EQ(p->villeText(), "BRUXELLES");
    EXPECT_FALSE(xbase::workAreas().used(p->pNomTableCP));
}

TEST_F(CpVilleFixture, TypingADigitCompletesTheCodeAndFillsTheCity) {
    VcxCpVille* p = pair("adresse");
    p->mmajcp();
    EXPECT_EQ(listed(p->cboCP()), (Texts{"01000", "13001", "69001", "69002", "69100", "75001", "75002"}));
    EXPECT_EQ(p->cboCP()->rowSource(), p->pNomTableCP + ".CP,Ville");
    EXPECT_EQ(p->cboCP()->inputMask(), "99999");
    QTest::keyClick(p->cboCP()->cboStd(), '6');
    EXPECT_EQ(p->cpText(), "69001");
    EXPECT_EQ(edit(p->cboCP())->selectedText(), "9001");
    EXPECT_EQ(edit(p->cboCP())->cursorPosition(), 1);
    EXPECT_EQ(p->villeText(), "LYON");
    EXPECT_FALSE(p->pKeyPressed);
    // A letter is no digit: the box refuses it.
    QTest::keyClick(p->cboCP()->cboStd(), 'a');
    EXPECT_EQ(p->cpText().substr(0, 1), "6");
}

TEST_F(CpVilleFixture, BackspaceCompletesNothingAndLeavesTheCity) {
    VcxCpVille* p = pair("adresse");
    p->setCpText("750");
    p->setVilleText("PARIS");
    p->mmajcp();
    edit(p->cboCP())->setCursorPosition(3);
    edit(p->cboCP())->deselect();
    QTest::keyClick(p->cboCP()->cboStd(), Qt::Key_Backspace);
    EXPECT_EQ(p->cpText(), "75");
    EXPECT_EQ(edit(p->cboCP())->selectedText(), "");
    EXPECT_EQ(p->villeText(), "PARIS");
    EXPECT_FALSE(p->pNotModif);
}

TEST_F(CpVilleFixture, ACodeNoRowBeginsWithLeavesTheCodeBoxAlone) {
    VcxCpVille* p = pair("adresse");
    p->mmajville();
    p->setCpText("99");
    QTest::keyClick(p->cboVille()->cboStd(), 'Z');
    EXPECT_EQ(p->villeText(), "Z");
    EXPECT_EQ(p->cpText(), "99");
}

TEST_F(CpVilleFixture, TypingACityCompletesItAndGivesItsCode) {
    VcxCpVille* p = pair("adresse");
    p->mmajville();
    EXPECT_EQ(listed(p->cboVille()),
              (Texts{"BOURG EN BRESSE", "LYON", "LYON", "MARSEILLE", "PARIS", "PARIS", "VILLEURBANNE"}));
    QTest::keyClick(p->cboVille()->cboStd(), 'm');  // turned to capitals
    EXPECT_EQ(p->villeText(), "MARSEILLE");
    EXPECT_EQ(edit(p->cboVille())->selectedText(), "ARSEILLE");
    EXPECT_EQ(p->cpText(), "13001");
}

TEST_F(CpVilleFixture, AValidatedCityNarrowsTheCodeList) {
    VcxCpVille* p = pair("adresse");
    p->setVilleText("PARIS");
    p->pCboVille = true;  // the city box was validated last
    p->mmajcp();
    EXPECT_EQ(listed(p->cboCP()), (Texts{"75001", "75002"}));
    EXPECT_FALSE(p->pCboVille);
    // Validating the country (or leaving the pair) makes the lists whole.
    p->lostFocus();
    p->mmajcp();
    EXPECT_EQ(p->cboCP()->listCount(), 7);
}

TEST_F(CpVilleFixture, ChoosingACodeFromTheListGivesItsCity) {
    VcxCpVille* p = pair("adresse");
    p->mmajcp();
    QComboBox* cbo = p->cboCP()->cboStd();
    cbo->setCurrentIndex(1);
    emit cbo->activated(1);
    EXPECT_EQ(p->cpText(), "13001");
    EXPECT_EQ(p->villeText(), "MARSEILLE");
}

TEST_F(CpVilleFixture, TwoPairsEachRebuildTheirListsInFull) {
    VcxCpVille* first = pair("livraison");
    VcxCpVille* second = pair("facturation", 40);
    EXPECT_NE(first->pNomTableCP, second->pNomTableCP);
    EXPECT_EQ(first->pNomTableCP.size(), std::string("curCP").size() + 7);
    first->setVilleText("LYON");
    first->mmajcp();
    first->pCboVille = true;
    globals().gsNomCntCPVille = "livraison";
    second->setVilleText("LYON");
    second->lostFocus();  // the second pair was left before
    second->mmajcp();
    // Another pair was validated last: the second pair's lists are whole.
    EXPECT_EQ(second->cboCP()->listCount(), 7);
    EXPECT_EQ(xbase::workAreas().reccount(second->pNomTableVille), 7);
    first->pCboVille = true;
    globals().gsNomCntCPVille = "livraison";
    first->mmajcp();
    EXPECT_EQ(listed(first->cboCP()), (Texts{"69001", "69002"}));
}

TEST_F(CpVilleFixture, DestroyClosesTheListsAndKeepsTheReference) {
    VcxCpVille* p = pair("adresse");
    p->mmajcp();
    p->mmajville();
    const std::string cp = p->pNomTableCP, ville = p->pNomTableVille;
    EXPECT_TRUE(xbase::workAreas().used(cp));
    delete p;
    EXPECT_FALSE(xbase::workAreas().used(cp));
    EXPECT_FALSE(xbase::workAreas().used(ville));
    EXPECT_TRUE(xbase::workAreas().used(VcxCpVille::kReference));
}

TEST_F(CpVilleFixture, TheCountryFieldLimitsTheCountryBox) {
    xbase::FieldDef f;
    f.name = "PAYS";
    f.type = xbase::Type::Character;
    f.width = 12;
    xbase::workAreas().useCursor(std::make_shared<xbase::MemCursor>(std::vector<xbase::FieldDef>{f}),
                                 "CLIENT");
    auto* p = new VcxCpVille(&window);
    p->init("client.pays");
    EXPECT_EQ(p->txtPays()->maxLength(), 12);
}
