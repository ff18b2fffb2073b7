#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "common/ui/vcxbtncaption.h"
#include "ui_support.h"

using namespace zd;

namespace {

struct CaptionFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::PictureFolder pics{
        {QStringLiteral("Valider40.bmp"), QStringLiteral("ValiderDisable40.bmp")}};
    void SetUp() override { globals().gintlabel = "16711680"; }  // blue
    static void design(VcxBtnCaption& b, const QString& caption) {
        b.setCaption(caption);
        b.setPictures(QStringLiteral("valider40.bmp"), QStringLiteral("validerdisable40.bmp"));
    }
};

}  // namespace

TEST_F(CaptionFixture, QuotesRemovedOnLabelAndCommand) {
    VcxBtnCaption b;
    design(b, QStringLiteral("\"\\<Valider\""));
    b.init();
    EXPECT_EQ(b.shownCaption(), QStringLiteral("Valider"));
    EXPECT_FALSE(b.lblStd()->text().contains(QLatin1Char('"')));
    EXPECT_EQ(b.cntImgBtn()->cmdStd()->text(), QStringLiteral("&Valider"));
    EXPECT_EQ(b.captionColour(), QColor(0, 0, 255));
    EXPECT_EQ(b.fontName(), QStringLiteral("Ms sans serif"));
    EXPECT_EQ(b.fontSize(), 8);
}

TEST_F(CaptionFixture, DisablingGreysCaptionAndShowsDisabledPicture) {
    VcxBtnCaption b;
    design(b, QStringLiteral("\\<Valider"));
    b.init();
    EXPECT_EQ(b.cntImgBtn()->shownPicture(), QStringLiteral("valider40.bmp"));
    b.setEnabled(false);
    EXPECT_EQ(b.captionColour(), QColor(191, 191, 191));
    EXPECT_EQ(b.cntImgBtn()->shownPicture(), QStringLiteral("validerdisable40.bmp"));
    EXPECT_FALSE(b.enabled());
    // The label's colour holds even while Qt greys it with its parent.
    EXPECT_EQ(b.lblStd()->palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor(191, 191, 191));
    b.setEnabled(true);
    EXPECT_EQ(b.captionColour(), QColor(0, 0, 255));
    EXPECT_EQ(b.cntImgBtn()->shownPicture(), QStringLiteral("valider40.bmp"));
    EXPECT_TRUE(b.enabled());
}

TEST_F(CaptionFixture, DesignedDisabled) {
    VcxBtnCaption b;
    design(b, QStringLiteral("\\<Valider"));
    b.setEnabled(false);
    b.init();
    EXPECT_EQ(b.captionColour(), QColor(191, 191, 191));
    EXPECT_EQ(b.cntImgBtn()->shownPicture(), QStringLiteral("validerdisable40.bmp"));
}

TEST_F(CaptionFixture, RefusedRightCreatesDisabledButton) {
    globals().gcacces = "O";
    globals().accesfonctions = {{"30_01", false}};
    VcxBtnCaption b;
    design(b, QStringLiteral("\\<Valider"));
    b.setCodeAcces("30_01");
    b.init();
    EXPECT_FALSE(b.enabled());
    EXPECT_EQ(b.captionColour(), QColor(191, 191, 191));
    EXPECT_EQ(b.cntImgBtn()->shownPicture(), QStringLiteral("validerdisable40.bmp"));
    b.setEnabled(true);
    EXPECT_FALSE(b.enabled());
    EXPECT_FALSE(b.cntImgBtn()->enabled());
    EXPECT_EQ(b.captionColour(), QColor(0, 0, 255));  // follows the value assigned
}

TEST_F(CaptionFixture, LaterCaptionKeepsAccessKey) {
    QWidget window;
    auto* b = new VcxBtnCaption(&window);
    design(*b, QStringLiteral("\\<Valider"));
    b->init();
    b->setCaption(QStringLiteral("\\<Enregistrer"));
    EXPECT_EQ(b->shownCaption(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(b->cntImgBtn()->cmdStd()->text(), QStringLiteral("&Valider"));

    QSignalSpy clicks(b, &VcxBtnCaption::Click);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    QTest::qWait(150);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1; }, 1000));
}

TEST_F(CaptionFixture, PictureClicksLabelDoesNot) {
    VcxBtnCaption b;
    design(b, QStringLiteral("\\<Valider"));
    b.init();
    QSignalSpy clicks(&b, &VcxBtnCaption::Click);
    b.show();
    QTest::mouseClick(b.lblStd(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(b.cntImgBtn()->cmdStd(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(CaptionFixture, ToolTipAndFontReachMembers) {
    VcxBtnCaption b;
    b.setToolTipText(QStringLiteral("Valider la saisie"));
    b.setFontBold(true);
    b.setFontSize(10);
    b.init();
    EXPECT_EQ(b.cntImgBtn()->cmdStd()->toolTip(), QStringLiteral("Valider la saisie"));
    EXPECT_EQ(b.cntImgBtn()->imgStd()->toolTip(), QStringLiteral("Valider la saisie"));
    EXPECT_TRUE(b.lblStd()->font().bold());
    EXPECT_EQ(b.lblStd()->font().pixelSize(), 13);  // 10 points at 96 dpi
}
