#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "common/ui/conventions.h"
#include "common/ui/vcxchkstd.h"
#include "common/ui/vcxliste.h"
#include "common/ui/vcxoption.h"
#include "ui_support.h"

using namespace zd;

TEST(ListColours, SettingsAndFallbacks) {
    zdtest::GlobalsGuard guard;
    const QColor darkBlue = colourFromNumber(kColorDarkBlue);
    struct Case {
        std::string selBack;
        QColor expected;
    } cases[] = {{"", darkBlue},
                 {"-1", darkBlue},
                 {"16777216", darkBlue},
                 {"255", QColor(255, 0, 0)},
                 {"8421631", QColor(255, 128, 128)}};
    for (const auto& c : cases) {
        globals().gintcouleurlignsel = c.selBack;
        VcxListe l;
        l.init();
        EXPECT_EQ(l.selectedBackColour(), c.expected) << c.selBack;
        EXPECT_EQ(l.palette().color(QPalette::Active, QPalette::Highlight), c.expected);
    }
    // The start-up defaults: white rows, black text, white selected text.
    globals() = guard.saved;
    VcxListe defaults;
    defaults.init();
    EXPECT_EQ(defaults.itemBackColour(), QColor(255, 255, 255));
    EXPECT_EQ(defaults.itemForeColour(), QColor(0, 0, 0));
    EXPECT_EQ(defaults.selectedForeColour(), QColor(255, 255, 255));
    // Empty row settings take the dark blue for both, as the library defines.
    globals().gintlignenonsel = "";
    globals().ginttextenonsel = "x";  // not a number: black
    globals().gintcouleurtexte = "";
    VcxListe fallback;
    fallback.init();
    EXPECT_EQ(fallback.itemBackColour(), darkBlue);
    EXPECT_EQ(fallback.itemForeColour(), QColor(0, 0, 0));
    EXPECT_EQ(fallback.selectedForeColour(), QColor(255, 255, 255));
}

TEST(OptionGroup, ShowsTheFirstButtons) {
    zdtest::GlobalsGuard guard;
    globals().gintlabel = "32768";
    struct Case {
        int nb;
        int shown;
    } cases[] = {{3, 3}, {0, 0}, {20, 20}, {-2, 0}};
    for (const auto& c : cases) {
        VcxOption o;
        if (c.nb != 20) o.setPiNbOptions(c.nb);
        o.init();
        int shown = 0;
        for (int n = 1; n <= VcxOption::kButtons; ++n) shown += o.optionShown(n) ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.nb;
        EXPECT_EQ(o.value(), 1);
        EXPECT_EQ(o.option(20)->text(), QStringLiteral("Option20"));
        EXPECT_EQ(o.option(7)->palette().color(QPalette::Disabled, QPalette::WindowText),
                  QColor(0, 128, 0));
    }
}

TEST(CheckBox, ValueNormalisation) {
    struct Case {
        xbase::Value given;
        double kept;
    } cases[] = {
        {xbase::Value::number(2), 0},           {xbase::Value::number(1), 1},
        {xbase::Value::number(0), 0},           {xbase::Value::number(-1), -1},
        {xbase::Value::logical(true), 1},       {xbase::Value::logical(false), 0},
        {xbase::Value::text("O"), 1},           {xbase::Value::text("N"), 0},
        {xbase::Value::text("o"), 0},           {xbase::Value::text("OUI"), 0},
        {xbase::Value::dateYmd(2024, 5, 1), 0}, {xbase::Value::integer(1), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseCheckValue(c.given), c.kept);
        VcxChkStd box;
        box.setValue(c.given);
        EXPECT_EQ(box.value(), c.kept);
        EXPECT_EQ(box.chkstd()->isChecked(), c.kept == 1);
    }
}

TEST(CheckBox, ClickTogglesAndRaisesClickThenChange) {
    VcxChkStd box;
    box.setCaption(QStringLiteral("Actif"));
    box.init();
    std::vector<std::string> events;
    QObject::connect(&box, &VcxChkStd::Click, [&] { events.push_back("Click"); });
    QObject::connect(&box, &VcxChkStd::InteractiveChange,
                     [&] { events.push_back("InteractiveChange"); });
    box.show();
    QTest::mouseClick(box.cmdStd(), Qt::LeftButton);
    EXPECT_EQ(box.value(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"Click", "InteractiveChange"}));
    box.setValue(-1.0);  // any value other than 1 ticks
    QTest::mouseClick(box.cmdStd(), Qt::LeftButton);
    EXPECT_EQ(box.value(), 1);
    QTest::mouseClick(box.cmdStd(), Qt::LeftButton);
    EXPECT_EQ(box.value(), 0);
}

TEST(CheckBox, EnterTogglesWithoutEvents) {
    VcxChkStd box;
    box.init();
    QSignalSpy clicks(&box, &VcxChkStd::Click);
    QSignalSpy changes(&box, &VcxChkStd::InteractiveChange);
    box.show();
    box.cmdStd()->setFocus();
    QTest::keyClick(box.cmdStd(), Qt::Key_Return);
    EXPECT_EQ(box.value(), 1);
    QTest::keyClick(box.cmdStd(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(box.value(), 0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(changes.count(), 0);
}

TEST(CheckBox, ContainerEndsWithItsLabel) {
    VcxChkStd box;
    box.setCaption(QStringLiteral("Court"));
    box.init();
    const int shortWidth = box.width();
    EXPECT_EQ(shortWidth, box.lblstd()->x() + box.lblstd()->width());
    box.setCaption(QStringLiteral("Une légende nettement plus longue"));
    EXPECT_GT(box.width(), shortWidth);
    EXPECT_EQ(box.width(), box.lblstd()->x() + box.lblstd()->width());
    box.setCaption(QStringLiteral("C"));
    EXPECT_LT(box.width(), shortWidth);
    EXPECT_TRUE(box.lblstd()->isVisibleTo(&box));
}

TEST(CheckBox, LabelGreysOnlyWhenAsked) {
    zdtest::GlobalsGuard guard;
    globals().gintlabel = "255";
    VcxChkStd plain;
    plain.setCaption(QStringLiteral("Actif"));
    plain.init();
    const QColor before = plain.labelColour();
    plain.setEnabled(false);
    EXPECT_EQ(plain.labelColour(), before);
    EXPECT_EQ(plain.lblstd()->palette().color(QPalette::Disabled, QPalette::WindowText), before);
    EXPECT_FALSE(plain.cmdStd()->isEnabled());

    VcxChkStd greyed;
    greyed.setPbDisableLbl(true);
    greyed.init();
    greyed.setEnabled(false);
    EXPECT_EQ(greyed.labelColour(), QColor(191, 191, 191));
    greyed.setEnabled(true);
    EXPECT_EQ(greyed.labelColour(), QColor(255, 0, 0));
}
