#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "common/ui/vcxcmdstd.h"
#include "common/ui/vcximgbtn.h"
#include "common/ui/vcxlabel.h"
#include "ui_support.h"

using namespace zd;

namespace {

struct ButtonFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::PictureFolder pics{
        {QStringLiteral("on.png"), QStringLiteral("off.png"), QStringLiteral("sel.png")}};
    static void design(VcxImgBtn& b) {
        b.setEnabledPicture(QStringLiteral("on.png"));
        b.setDisabledPicture(QStringLiteral("off.png"));
        b.setSelectedPicture(QStringLiteral("sel.png"));
    }
};

}  // namespace

TEST_F(ButtonFixture, PictureFollowsState) {
    // Each step applies one change; the picture shown after it.
    enum Op { Enable, Disable, Select, Unselect };
    struct Step {
        Op op;
        const char* shown;
    };
    const std::vector<std::vector<Step>> runs = {
        {{Disable, "off.png"}, {Enable, "on.png"}},
        {{Select, "sel.png"}, {Enable, "on.png"}},  // enabling leaves the selected look
        {{Disable, "off.png"}, {Select, "sel.png"}, {Unselect, "on.png"}},
        {{Select, "sel.png"}, {Disable, "off.png"}},
    };
    for (const auto& run : runs) {
        VcxImgBtn b;
        design(b);
        b.init();
        EXPECT_EQ(b.shownPicture(), QStringLiteral("on.png"));
        for (const Step& s : run) {
            switch (s.op) {
                case Enable:
                    b.setEnabled(true);
                    break;
                case Disable:
                    b.setEnabled(false);
                    break;
                case Select:
                    b.setValue(1);
                    break;
                case Unselect:
                    b.setValue(0);
                    break;
            }
            EXPECT_EQ(b.shownPicture(), QString::fromLatin1(s.shown));
        }
        // The button's own Picture is only the one given at init.
        EXPECT_EQ(b.picture(), QStringLiteral("on.png"));
    }
}

TEST_F(ButtonFixture, DesignedDisabledStartsWithDisabledPicture) {
    VcxImgBtn b;
    design(b);
    b.setEnabled(false);
    b.init();
    EXPECT_EQ(b.shownPicture(), QStringLiteral("off.png"));
    EXPECT_EQ(b.picture(), QStringLiteral("off.png"));
    EXPECT_FALSE(b.cmdStd()->isEnabled());
}

TEST_F(ButtonFixture, OnlyEnabledPictureDisabledShowsNothing) {
    VcxImgBtn b;
    b.setEnabledPicture(QStringLiteral("on.png"));
    b.init();
    EXPECT_TRUE(b.imgStd()->hasPixmap());
    b.setEnabled(false);
    EXPECT_TRUE(b.shownPicture().isEmpty());
    EXPECT_FALSE(b.imgStd()->hasPixmap());
}

TEST_F(ButtonFixture, PictureFollowsOwnStateNotDisabledParent) {
    QWidget parent;
    auto* b = new VcxImgBtn(&parent);
    design(*b);
    b->init();
    parent.setEnabled(false);
    EXPECT_FALSE(b->isEnabled());  // Qt greys the child
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(b->shownPicture(), QStringLiteral("on.png"));
}

TEST_F(ButtonFixture, MembersKeepInitialSize) {
    VcxImgBtn b;
    b.resize(48, 36);
    design(b);
    b.init();
    b.resize(100, 80);
    EXPECT_EQ(b.imgStd()->size(), QSize(48, 36));
    EXPECT_EQ(b.cmdStd()->size(), QSize(48, 36));
}

TEST_F(ButtonFixture, ToolTipReachesBothMembers) {
    VcxImgBtn b;
    b.setToolTipText(QStringLiteral("Transfert"));
    EXPECT_EQ(b.imgStd()->toolTip(), QStringLiteral("Transfert"));
    EXPECT_EQ(b.cmdStd()->toolTip(), QStringLiteral("Transfert"));
}

TEST_F(ButtonFixture, OneClickOrReturnGivesOneClick) {
    // In a dialog with a default button, so that Return could also reach it.
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* edit = new QLineEdit(&dlg);
    auto* b = new VcxImgBtn(&dlg);
    b->setFixedSize(40, 40);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(b);
    layout->addWidget(ok);
    design(*b);
    b->init();
    QSignalSpy clicks(b, &VcxImgBtn::Click);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    QTest::mouseClick(b->cmdStd(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1);

    b->cmdStd()->setFocus();
    QTest::keyClick(b->cmdStd(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 2);
    QTest::keyClick(b->cmdStd(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(accepted.count(), 0);

    // The focus stays where Click leaves it.
    QObject::connect(b, &VcxImgBtn::Click, edit, [edit] { edit->setFocus(); });
    QTest::keyClick(b->cmdStd(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 4);
    EXPECT_TRUE(edit->hasFocus());

    // A click on the image itself, should it receive one, is one Click too.
    QTest::mouseClick(b->imgStd(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 5);
}

TEST_F(ButtonFixture, DisabledButtonGivesNoClick) {
    VcxImgBtn b;
    design(b);
    b.init();
    b.setEnabled(false);
    QSignalSpy clicks(&b, &VcxImgBtn::Click);
    b.show();
    QTest::mouseClick(b.cmdStd(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ButtonFixture, MouseMoveOverEitherMember) {
    VcxImgBtn b;
    design(b);
    b.init();
    QSignalSpy moves(&b, &VcxImgBtn::MouseMove);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTest::mouseMove(b.cmdStd(), QPoint(10, 10));
    QTest::mouseMove(b.cmdStd(), QPoint(12, 12));
    EXPECT_GE(moves.count(), 1);
}

TEST_F(ButtonFixture, RightsOffAskNothingAndKeepGivenState) {
    globals().gcacces = "N";
    globals().accesfonctions.clear();
    VcxImgBtn b;
    design(b);
    b.setCodeAcces("20_01");
    b.init();
    EXPECT_TRUE(b.enabled());
    b.setEnabled(false);
    b.setEnabled(true);
    EXPECT_TRUE(b.enabled());
}

TEST_F(ButtonFixture, RefusedRightKeepsButtonDisabled) {
    globals().gcacces = "O";
    globals().accesfonctions = {{"20_01", false}, {"20_02", true}};
    VcxImgBtn refused;
    design(refused);
    refused.setCodeAcces("20_01");
    refused.init();
    EXPECT_FALSE(refused.enabled());
    EXPECT_EQ(refused.shownPicture(), QStringLiteral("off.png"));
    refused.setEnabled(true);
    EXPECT_FALSE(refused.enabled());
    EXPECT_FALSE(refused.cmdStd()->isEnabled());

    VcxImgBtn granted;
    design(granted);
    granted.setCodeAcces("20_02");
    granted.setEnabled(false);  // designed disabled stays disabled
    granted.init();
    EXPECT_FALSE(granted.enabled());
    granted.setEnabled(true);
    EXPECT_TRUE(granted.enabled());
}

TEST(CommandButtons, RightsAtInit) {
    zdtest::GlobalsGuard guard;
    globals().gcacces = "O";
    globals().accesfonctions = {{"A", true}, {"B", false}};

    VcxCmdStd std1;
    EXPECT_EQ(std1.text(), QStringLiteral("Command1"));
    std1.setCodeAcces("A");
    std1.setEnabled(false);
    std1.init();
    EXPECT_TRUE(std1.isEnabled());  // the answer replaces the designed state
    std1.setCodeAcces("B");
    std1.setEnabled(true);  // later changes ask nothing
    EXPECT_TRUE(std1.isEnabled());

    VcxCmdBarreOutils bar;
    bar.setCodeAcces("B");
    bar.init();
    EXPECT_FALSE(bar.isEnabled());
    bar.setEnabled(true);
    EXPECT_FALSE(bar.isEnabled());
    bar.setCodeAcces("A");
    bar.setEnabled(true);
    EXPECT_TRUE(bar.isEnabled());

    globals().gcacces = "N";
    bar.setCodeAcces("B");
    bar.setEnabled(true);
    EXPECT_TRUE(bar.isEnabled());
}

TEST(Labels, ColourByProduct) {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir dir;
    QFile ini(dir.file(QString::fromLatin1(kIniUserK)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Autre]\r\nIntLabel=65280\r\n[interface]\r\nintlabel=255\r\n");
    ini.close();
    globals().gsrepuser = (dir.path + QStringLiteral("/")).toStdString();

    globals().glogiciel = "D";
    VcxLabel d;
    d.setCaptionColour(QColor(10, 20, 30));
    d.init();
    EXPECT_EQ(d.captionColour(), QColor(10, 20, 30));
    EXPECT_EQ(d.text(), QStringLiteral("Label1"));

    globals().glogiciel = "K";
    VcxLabel k;
    k.setCaptionColour(QColor(10, 20, 30));
    k.init();
    EXPECT_EQ(k.captionColour(), QColor(255, 0, 0));

    globals().gsrepuser = "/nonexistent/";
    VcxLabel missing;
    missing.setCaptionColour(QColor(10, 20, 30));
    missing.init();
    EXPECT_EQ(missing.captionColour(), QColor(0, 0, 0));
}

TEST(Labels, InvisibleLabelClicks) {
    VcxLblInvisible l;
    EXPECT_TRUE(l.text().isEmpty());
    EXPECT_EQ(l.cursor().shape(), Qt::PointingHandCursor);
    l.resize(40, 20);
    QSignalSpy clicks(&l, &VcxLblInvisible::Click);
    QTest::mouseClick(&l, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}
