#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <QTimer>

#include "common/ui/vcxsaisie.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/format.h"
#include "ui_support.h"

using namespace zd;

namespace {

struct DateFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
    QWidget window;
    VcxTxtDate* date = nullptr;
    QLineEdit* other = nullptr;
    void SetUp() override {
        window.resize(300, 100);
        date = new VcxTxtDate(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        date->init();
    }
};

std::string dmy(const xbase::Value& v) {
    return xbase::dateText(v);
}

}  // namespace

TEST_F(DateFixture, DatesAreReadAndNormalised) {
    struct Case {
        const char* typed;
        const char* shown;  // "" refused
    } cases[] = {
        {"31/12/99", "31/12/1999"}, {"31/12/00", "31/12/2000"}, {"15/06/70", "15/06/2070"},
        {"01/02/71", "01/02/1971"}, {"01/02/5", "01/02/2005"},   {"01/02/0000", "01/02/2000"},
        {"29/02/2024", "29/02/2024"}, {"31/02/2013", ""},        {"29/02/2023", ""},
        {"00/01/2024", ""},           {"  /01/2024", ""},
    };
    for (const auto& c : cases) {
        date->setValue(c.typed);
        date->ml_erreur = false;
        date->testdate();
        if (*c.shown) {
            EXPECT_FALSE(date->ml_erreur) << c.typed;
            EXPECT_EQ(date->value(), c.shown) << c.typed;
            EXPECT_EQ(dmy(date->valdate), c.shown) << c.typed;
        } else {
            EXPECT_TRUE(date->ml_erreur) << c.typed;
        }
    }
}

TEST_F(DateFixture, ABlankDateIsAcceptedAndKeepsTheLastDate) {
    date->setValue("05/05/2020");
    date->testdate();
    date->setValue("");
    EXPECT_EQ(date->value(), VcxTxtDate::kBlankDate);
    EXPECT_TRUE(date->checkOnLeave());
    EXPECT_FALSE(date->ml_erreur);
    EXPECT_EQ(dmy(date->valdate), "05/05/2020");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(DateFixture, ARefusedDateKeepsTheFocusWithTheNormalPointer) {
    window.show();
    QApplication::setActiveWindow(&window);
    date->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), date->inner());
    int valid = 0;
    QObject::connect(date, &VcxChamp::Valid, [&] { ++valid; });
    date->setValue("31/02/2013");
    boxes->answer(plat::ui::Ok);
    other->setFocus();  // leaving the field
    QApplication::processEvents();
    ASSERT_EQ(boxes->shown().size(), 1u);
    const auto& box = boxes->shown()[0];
    EXPECT_EQ(box.title, "");  // product "D"
    EXPECT_EQ(box.text.substr(0, 20), "La date saisie n'est");
    EXPECT_EQ(QApplication::focusWidget(), date->inner());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(valid, 0);

    date->pl_autredate = true;
    globals().glogiciel = "J";
    boxes->answer(plat::ui::Ok);
    EXPECT_FALSE(date->checkOnLeave());
    EXPECT_EQ(boxes->shown().back().text, "Date incorrecte !");
    EXPECT_EQ(boxes->shown().back().title, "Dorsemi");

    date->setValue("01/01/24");
    EXPECT_TRUE(date->checkOnLeave());
    EXPECT_EQ(date->value(), "01/01/2024");
    EXPECT_EQ(valid, 1);
}

TEST_F(DateFixture, ThePeriodMessageNamesTheHostsWorkingPeriod) {
    globals().gjdatedeb = xbase::Value::dateYmd(2024, 1, 1);
    globals().gjdatefin = xbase::Value::dateYmd(2024, 12, 31);
    EXPECT_EQ(date->refusalText(),
              "La date saisie n'est pas comprise dans la fourchette de \rdates du 01/01/2024 au "
              "31/12/2024.");
}

TEST_F(DateFixture, TheCalendarStartsOnTheDateOrTodayAndItsChoiceIsTaken) {
    std::vector<std::string> starts;
    VcxTxtDate::setCalendarRunner([&](const xbase::Value& start) -> std::optional<std::string> {
        starts.push_back(dmy(start));
        return std::string("14/07/2025");
    });
    date->setValue("03/04/2021");
    date->calendrier();
    date->setValue("99/99/2021");
    date->calendrier();
    VcxTxtDate::setCalendarRunner(nullptr);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], "03/04/2021");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(starts[1], today.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    EXPECT_EQ(date->value(), "14/07/2025");
    EXPECT_EQ(dmy(date->valdate), "14/07/2025");
    EXPECT_FALSE(date->ml_erreur);
}

TEST(Calendar, LeavesTheChosenDateAsText) {
    VcxFrmCalendrier cal;
    cal.initdate(xbase::Value::dateYmd(2024, 5, 1));
    EXPECT_EQ(cal.mdDatesel(), "01/05/2024");
    QTimer::singleShot(0, &cal, [&] {
        cal.calendar()->setSelectedDate(QDate(2024, 5, 17));
        cal.accept();
    });
    EXPECT_EQ(cal.exec(), QDialog::Accepted);
    EXPECT_EQ(cal.mdDatesel(), "17/05/2024");
}

TEST(EntryFields, FieldStyleFollowsTheEnabledState) {
    zdtest::GlobalsGuard guard;
    globals().gintfondsaisi = "65280";
    globals().gstypechamp = "1";
    VcxTxtSaisie flat;
    flat.resize(120, 21);
    flat.init();
    EXPECT_TRUE(flat.underlineShown());
    EXPECT_EQ(flat.line1()->geometry(), QRect(0, 20, 120, 1));
    EXPECT_TRUE(flat.backgroundOpaque());
    EXPECT_EQ(flat.backgroundColour(), QColor(0, 255, 0));
    EXPECT_EQ(flat.underlineColour(), QColor(100, 100, 100));
    flat.setEnabled(false);
    EXPECT_FALSE(flat.backgroundOpaque());
    EXPECT_EQ(flat.underlineColour(), QColor(191, 191, 191));
    flat.setEnabled(true);
    EXPECT_TRUE(flat.backgroundOpaque());

    globals().gstypechamp = "2";
    VcxTxtSaisie boxed;
    boxed.init();
    EXPECT_FALSE(boxed.underlineShown());
    boxed.setEnabled(false);
    EXPECT_FALSE(boxed.underlineShown());
    EXPECT_TRUE(boxed.backgroundOpaque());
}

TEST(EntryFields, LeavingANumberFieldCopiesItsValueFirst) {
    QWidget window;
    auto* num = new VcxTxtNum(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    num->init();
    window.show();
    QApplication::setActiveWindow(&window);
    num->setFocus();
    QApplication::processEvents();
    double seen = -1;
    QObject::connect(num, &VcxChamp::Valid, [&] { seen = num->value(); });
    num->inner()->setText(QStringLiteral("12.5"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(seen, 12.5);
}

TEST(EntryFields, ProductKShowsTheTooltipInTheStatusPanel) {
    zdtest::GlobalsGuard guard;
    globals().glogiciel = "K";
    QString panel = QStringLiteral("-");
    setStatusPanelSink([&](const QString& t) { panel = t; });
    QWidget window;
    auto* num = new VcxTxtNum(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    num->setToolTipText(QStringLiteral("Montant"));
    num->init();
    window.show();
    QApplication::setActiveWindow(&window);
    num->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(panel, "Montant");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(panel, "");
    setStatusPanelSink(nullptr);
}
