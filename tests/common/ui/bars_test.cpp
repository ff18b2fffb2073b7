#include <gtest/gtest.h>

#include "common/ui/barlayout.h"
#include "common/ui/vcxbars.h"
#include "ui_support.h"

using namespace zd;

TEST(ValidationBar, AlongTheBottomOfTheWindow) {
    const BarGeometry g = validationBarGeometry(500, 400, 60);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 340);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 60);

    QWidget window;
    window.resize(500, 400);
    auto* bar = new VcxCtrTroisCmdVal(&window);
    ASSERT_EQ(bar->height(), 60);
    bar->init();
    EXPECT_EQ(bar->geometry(), QRect(0, 340, 500, 60));
    EXPECT_EQ(bar->ocmdstd1()->objectName(), QStringLiteral("ocmdstd1"));
    EXPECT_EQ(bar->ocmdstd3()->objectName(), QStringLiteral("Ocmdstd3"));
}

TEST(ParameterBar, LeftToRightLastKeepsItsPlace) {
    const int bs = 6;
    struct Case {
        std::vector<BarMember> members;
        std::vector<int> lefts;
    } cases[] = {
        {{}, {}},
        {{{30, 77, 2}}, {77}},  // one member: nothing moves
        // widths 30, separators 1,0,0,1 and the last one designed at 500
        {{{30, 0, 1}, {30, 0, 0}, {30, 0, 0}, {30, 0, 1}, {30, 500, 1}}, {6, 36, 66, 102, 500}},
        // a member of another class takes no separator; the first always does
        {{{20, 0, 2, false}, {20, 0, 3, false}, {20, 0, 1}, {20, 300, 0}}, {12, 32, 58, 300}},
    };
    for (const auto& c : cases) EXPECT_EQ(parameterBarLefts(c.members, bs), c.lefts);
}

TEST(ModuleBar, RightAlignedVisibleMembers) {
    const int bs = 6;
    auto member = [](bool visible, int sep = 1) { return BarMember{30, 999, sep, true, visible}; };
    {
        // Buttons 1 to 3 hidden: button 4 is placed as if it were the first.
        const auto l = moduleBarLayout(
            {member(false), member(false), member(false), member(true), member(true)}, bs, 800);
        EXPECT_EQ(l.lefts[3], 6);
        EXPECT_EQ(l.lefts[4], 6 + 30 + 6);
        EXPECT_EQ(l.lefts[0], 999);  // hidden: not moved
        EXPECT_EQ(l.usedWidth, 72);
        EXPECT_EQ(l.barLeft, 800 - 72 - 12);
        EXPECT_EQ(l.barTop, 5);
    }
    {
        // A hidden middle button leaves no gap.
        const auto l = moduleBarLayout({member(true), member(false), member(true, 0)}, bs, 800);
        EXPECT_EQ(l.lefts[0], 6);
        EXPECT_EQ(l.lefts[2], 36);
        EXPECT_EQ(l.usedWidth, 66);
    }
    {
        // No visible button: the bar lies 12 pixels left of the right edge.
        const auto l = moduleBarLayout({member(false), member(false)}, bs, 640);
        EXPECT_EQ(l.usedWidth, 0);
        EXPECT_EQ(l.barLeft, 628);
    }
    {
        const auto l = moduleBarLayout({member(true)}, bs, 640);
        EXPECT_FALSE(l.moved);
        EXPECT_EQ(l.lefts[0], 999);
        EXPECT_EQ(l.barLeft, 628);
    }
}

TEST(ModuleBar, WidgetPlacesItsButtons) {
    zdtest::GlobalsGuard guard;
    QWidget window;
    window.resize(900, 200);
    auto* bar = new VcxBoModule(&window);
    ASSERT_EQ(bar->memberCount(), 15);
    for (int i = 10; i < 15; ++i) EXPECT_FALSE(bar->memberShown(i));
    bar->setMemberShown(1, false);
    bar->init();
    const int w = bar->member(0)->width();
    EXPECT_EQ(bar->member(0)->x(), kBsPixel);
    EXPECT_EQ(bar->member(2)->x(), kBsPixel + w + kBsPixel);  // member 2 hidden
    const int used = bar->member(9)->x() + w;
    EXPECT_EQ(bar->x(), 900 - used - 12);
    EXPECT_EQ(bar->y(), 5);
    EXPECT_EQ(bar->member(0)->toolTipText(), QString::fromUtf8("Présélection ..."));
    EXPECT_EQ(bar->member(3)->selectedPicture(), QString());
    EXPECT_EQ(bar->member(8)->enabledPicture(), QStringLiteral("Proprietaire32.png"));
}

TEST(ParameterBar, WidgetTakesPicturesFromProductFolder) {
    zdtest::GlobalsGuard guard;
    globals().gvekimage = "..\\image\\";
    VcxBoParam bar;
    const int helpLeft = bar.member(4)->x();
    bar.init();
    EXPECT_EQ(bar.member(0)->picture(), QStringLiteral("..\\image\\ajouter32.png"));
    EXPECT_EQ(bar.member(0)->x(), kBsPixel);
    EXPECT_EQ(bar.member(1)->x(), kBsPixel + bar.member(0)->width());
    EXPECT_EQ(bar.member(3)->x(), bar.member(2)->x() + bar.member(2)->width() + kBsPixel);
    EXPECT_EQ(bar.member(4)->x(), helpLeft);
    EXPECT_EQ(bar.member(2)->toolTip(), QStringLiteral("Supprimer"));
}

TEST(PictureHolder, LoadsItsFiftyOnePictures) {
    zdtest::PictureFolder pics({QStringLiteral("ajouter32.png"), QStringLiteral("DERNIER16.png"),
                                QStringLiteral("infotel32.png")});
    VcxImagesUtiles holder;
    EXPECT_TRUE(holder.isHidden());
    int named = 0;
    for (int n = 1; n <= VcxImagesUtiles::kCount; ++n)
        if (!holder.imageName(n).isEmpty()) ++named;
    EXPECT_EQ(named, 51);
    EXPECT_EQ(holder.imageName(27), QStringLiteral("premier24.png"));
    EXPECT_EQ(holder.imageName(34), QStringLiteral("dernierdisable24.png"));
    EXPECT_EQ(holder.imageName(98), QStringLiteral("dernier16.png"));
    EXPECT_EQ(holder.imageName(107), QStringLiteral("numeriserdisable32.png"));
    EXPECT_TRUE(holder.imageName(7).isEmpty());
    EXPECT_TRUE(holder.imageLoaded(1));
    EXPECT_TRUE(holder.imageLoaded(98));   // letter case ignored
    EXPECT_FALSE(holder.imageLoaded(83));  // infotel32.gif is not there
    EXPECT_FALSE(holder.imageLoaded(2));
}
