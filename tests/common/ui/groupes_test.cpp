#include <gtest/gtest.h>

#include <QTest>

#include "common/ui/vcxgroupes.h"
#include "ui_support.h"

using namespace zd;

TEST(Groups, YesNoGroupsStartOnYes) {
    VcxOuiNon yn;
    VcxOuiNonTous ynt;
    EXPECT_EQ(yn.value(), 1);
    EXPECT_EQ(ynt.value(), 1);
    EXPECT_EQ(yn.option(2)->text(), "Non");
    EXPECT_EQ(ynt.option(3)->text(), "Tous");
    ynt.option(3)->click();
    EXPECT_EQ(ynt.value(), 3);
}

TEST(Groups, CheckGroupClearsTicksAndDisablesItsMembers) {
    VcxOptChk g;
    EXPECT_EQ(g.lblLibelle->text(), QString::fromUtf8("Libellé"));
    EXPECT_EQ(g.chkOpt2->caption(), "Option 2");
    g.mraz(1);
    for (VcxChkStd* c : {g.chkOpt1, g.chkOpt2, g.chkOpt3}) EXPECT_EQ(c->value(), 1);
    g.mraz(0);
    for (VcxChkStd* c : {g.chkOpt1, g.chkOpt2, g.chkOpt3}) EXPECT_EQ(c->value(), 0);
    g.setEnabled(false);
    EXPECT_FALSE(g.lblLibelle->isEnabled());
    for (VcxChkStd* c : {g.chkOpt1, g.chkOpt2, g.chkOpt3}) EXPECT_FALSE(c->enabled());
}

TEST(Groups, BlockPanelFallsBackOnLightGrey) {
    zdtest::GlobalsGuard guard;
    for (const char* setting : {"", "  ", "15329769"}) {
        globals().gintfondbloc = setting;
        VcxBloc b;
        b.init();
        EXPECT_EQ(b.backgroundColour(), QColor(233, 233, 233)) << setting;
    }
    globals().gintfondbloc = "255";
    VcxBloc red;
    red.init();
    EXPECT_EQ(red.backgroundColour(), QColor(255, 0, 0));
}

namespace {

struct TabWindow : QWidget {
    Q_OBJECT
  public:
    int rightsAsked = 0;
    Q_INVOKABLE void maj_code_acces() { ++rightsAsked; }
};

void expectActive(VcxOnglet& t, int active) {
    for (int i = 0; i < t.pageframe()->count(); ++i) {
        const VcxOngletBar::Look l = t.tabBar()->look(i);
        if (i == active - 1) {
            EXPECT_EQ(l.background, QColor(127, 127, 127)) << i;
            EXPECT_EQ(l.caption, QColor(255, 255, 255)) << i;
            EXPECT_TRUE(l.bold) << i;
        } else {
            EXPECT_EQ(l.background, QColor(255, 255, 255)) << i;
            EXPECT_EQ(l.caption, QColor(0, 0, 0)) << i;
            EXPECT_FALSE(l.bold) << i;
        }
    }
}

}  // namespace

TEST(Tabs, ActiveTabIsDarkAndTheOthersPlain) {
    VcxOnglet t;
    t.init();
    EXPECT_EQ(t.pageframe()->count(), 4);
    EXPECT_EQ(t.pageframe()->tabText(3), "Page4");
    t.setActivepage(4);
    EXPECT_EQ(t.activepage(), 4);
    expectActive(t, 4);
    VcxOnglet ten;
    ten.pagecount = 10;
    ten.init();
    ten.setActivepage(10);
    expectActive(ten, 10);
}

TEST(Tabs, TheTabTellsItsOwnActivationAndAsksForRights) {
    zdtest::GlobalsGuard guard;
    TabWindow w;
    auto* t = new VcxOnglet(&w);
    std::vector<std::pair<int, bool>> seen;
    QObject::connect(t, &VcxOnglet::activepageChanged, [&](int p) {
        seen.emplace_back(p, t->pActivateEnCours);
    });
    t->init();
    t->pageframe()->setCurrentIndex(2);  // as a click on the third tab does
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(3, true));
    EXPECT_FALSE(t->pActivateEnCours);
    EXPECT_EQ(w.rightsAsked, 0);  // rights off
    globals().gcacces = "O";
    globals().accesfonctions = {{"P2", false}, {"P3", true}};
    auto* guarded = new VcxOnglet(&w);
    guarded->pcodeaccespage[1] = "P2";
    guarded->pcodeaccespage[2] = "P3";
    guarded->init();
    EXPECT_TRUE(guarded->pageframe()->isTabEnabled(0));
    EXPECT_FALSE(guarded->pageframe()->isTabEnabled(1));
    EXPECT_TRUE(guarded->pageframe()->isTabEnabled(2));
    guarded->setActivepage(3);
    EXPECT_EQ(w.rightsAsked, 1);
}

#include "groupes_test.moc"
