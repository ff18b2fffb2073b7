#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include "common/ui/rowsource.h"
#include "common/ui/vcxcbostd.h"
#include "ui_support.h"

using namespace zd;

namespace {

struct CboFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    QWidget window;
    void SetUp() override {
        Globals& g = globals();
        g.gintfondsaisi = "16777215";  // white
        g.gintfondinac = "12566463";   // 191 grey
        g.gintfondecran = "65280";     // green
        g.gintfondbloc = "15329769";   // 233 grey
        g.gintfondonglet = "255";      // red
        window.resize(300, 200);
    }
    VcxCboStd* make(int where, const char* style) {
        globals().gstypechamp = style;
        window.setProperty("pCouleurFondCbo", where);
        auto* c = new VcxCboStd(&window);
        c->resize(120, 23);
        return c;
    }
};

}  // namespace

TEST_F(CboFixture, FlatListBlendsWhenDisabled) {
    struct Case {
        int where;
        QColor behind;
    } cases[] = {{1, QColor(0, 255, 0)}, {2, QColor(233, 233, 233)}, {3, QColor(255, 0, 0)}};
    for (const auto& c : cases) {
        VcxCboStd* cbo = make(c.where, "1");
        cbo->init();
        EXPECT_EQ(cbo->backgroundColour(), QColor(255, 255, 255)) << c.where;
        EXPECT_EQ(cbo->underlineColour(), QColor(100, 100, 100));
        EXPECT_TRUE(cbo->underlineShown());
        EXPECT_EQ(cbo->line1()->geometry(), QRect(0, 22, 120, 1));
        EXPECT_EQ(cbo->cboStd()->height(), 22);
        cbo->setEnabled(false);
        EXPECT_EQ(cbo->backgroundColour(), c.behind) << c.where;
        EXPECT_EQ(cbo->underlineColour(), QColor(191, 191, 191));
        EXPECT_EQ(cbo->cboStd()->palette().color(QPalette::Disabled, QPalette::Button), c.behind);
        cbo->setEnabled(true);
        EXPECT_EQ(cbo->backgroundColour(), QColor(255, 255, 255)) << c.where;
    }
}

TEST_F(CboFixture, BoxedListHasNoUnderline) {
    VcxCboStd* cbo = make(2, "2");
    cbo->init();
    EXPECT_FALSE(cbo->underlineShown());
    EXPECT_TRUE(cbo->line1()->isHidden());
    EXPECT_TRUE(cbo->cboStd()->hasFrame());
    cbo->setEnabled(false);
    EXPECT_FALSE(cbo->underlineShown());
    EXPECT_EQ(cbo->backgroundColour(), QColor(191, 191, 191));
}

TEST_F(CboFixture, ColourPropertiesStayOnTheWrapper) {
    VcxCboStd* cbo = make(1, "1");
    cbo->init();
    const QPalette before = cbo->cboStd()->palette();
    const QPalette viewBefore = cbo->cboStd()->view()->palette();
    cbo->setColourProperty(QStringLiteral("ItemBackColor"), 255);
    cbo->setColourProperty(QStringLiteral("BackColor"), 255);
    EXPECT_EQ(cbo->colourProperty(QStringLiteral("itembackcolor")), 255);
    EXPECT_EQ(cbo->cboStd()->palette(), before);
    EXPECT_EQ(cbo->cboStd()->view()->palette(), viewBefore);
}

TEST_F(CboFixture, ItemsIdsAndIndex) {
    VcxCboStd* cbo = make(1, "1");
    cbo->init();
    cbo->addItem("Vente");
    cbo->addItem("Location");
    cbo->addItem("Saisonnier");
    cbo->addItem("Achat", 1);  // at the given index
    EXPECT_EQ(cbo->listCount(), 4);
    EXPECT_EQ(cbo->list(1), "Achat");
    EXPECT_EQ(cbo->listIndex(), 0);

    cbo->addListItem("Viager", 0);  // id 0 counts as none: a new item
    EXPECT_EQ(cbo->listCount(), 5);
    EXPECT_EQ(cbo->list(5), "Viager");
    const int id = cbo->newItemId();
    EXPECT_GT(id, 0);
    cbo->addListItem("Viager libre", id);  // same id: the item is replaced
    EXPECT_EQ(cbo->listCount(), 5);
    EXPECT_EQ(cbo->list(5), "Viager libre");

    // The user picks the third row.
    cbo->setListIndex(1);
    window.show();
    cbo->setFocus();
    QTest::keyClick(cbo->cboStd(), Qt::Key_Down);
    QTest::keyClick(cbo->cboStd(), Qt::Key_Down);
    EXPECT_EQ(cbo->listIndex(), 3);
    EXPECT_EQ(cbo->value(), "Location");
    EXPECT_EQ(cbo->displayValue(), "Location");
    cbo->clear();
    EXPECT_EQ(cbo->listCount(), 0);
}

TEST_F(CboFixture, QuotedSourceValueListAndBoundColumn) {
    VcxCboStd* cbo = make(1, "1");
    cbo->setRowSourceType(kRowSourceValue);
    cbo->setRowSource("\"V,Vente,L,Location\"");
    cbo->setColumnCount(2);
    cbo->setBoundColumn(1);
    cbo->setControlSource("\"plsbi.tr\"");
    cbo->init();
    EXPECT_EQ(cbo->innerRowSource(), "V,Vente,L,Location");
    EXPECT_EQ(cbo->innerControlSource(), "plsbi.tr");
    ASSERT_EQ(cbo->listCount(), 2);
    EXPECT_EQ(cbo->list(2, 2), "Location");
    cbo->setValue("L");
    EXPECT_EQ(cbo->listIndex(), 2);
    EXPECT_EQ(cbo->value(), "L");
    cbo->setRowSource("");
    EXPECT_EQ(cbo->listCount(), 0);
}

TEST_F(CboFixture, AccentedItemsKeepTheirBytes) {
    VcxCboStd* cbo = make(1, "1");
    cbo->init();
    cbo->addItem("Propri\xE9t\xE9");
    EXPECT_EQ(cbo->cboStd()->itemText(0), QString::fromUtf8("Propriété"));
    EXPECT_EQ(cbo->list(1), "Propri\xE9t\xE9");
}

TEST_F(CboFixture, EventsReachTheWrapper) {
    VcxCboStd* cbo = make(1, "1");
    cbo->init();
    cbo->addItem("A");
    cbo->addItem("B");
    QSignalSpy keys(cbo, &VcxCboStd::KeyPress);
    QSignalSpy clicks(cbo, &VcxCboStd::Click);
    QSignalSpy changes(cbo, &VcxCboStd::InteractiveChange);
    window.show();
    cbo->setFocus();
    QTest::keyClick(cbo->cboStd(), Qt::Key_Return);
    ASSERT_GE(keys.count(), 1);
    EXPECT_EQ(keys.first().at(0).toInt(), 13);
    emit cbo->cboStd()->activated(1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(changes.count(), 1);
}
