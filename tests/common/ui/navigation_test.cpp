#include <gtest/gtest.h>

#include "common/ui/vcxbarrenavigation.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;

namespace {

struct NavFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    QWidget window;
    void TearDown() override { xbase::workAreas().closeAll(); }

    // A cursor of n records under the alias NAV, current.
    xbase::Cursor& table(int n) {
        std::vector<std::vector<xbase::Value>> rows;
        for (int i = 1; i <= n; ++i) rows.push_back({xbase::Value::number(i)});
        xbase::FieldDef f;
        f.name = "N";
        f.type = xbase::Type::Numeric;
        f.width = 4;
        auto c = std::make_shared<xbase::MemCursor>(std::vector<xbase::FieldDef>{f}, rows);
        xbase::workAreas().useCursor(c, "NAV");
        return xbase::workAreas().cursor("NAV");
    }
    VcxBarreNavigation* bar() {
        auto* b = new VcxBarreNavigation(&window);
        b->cpropnomtable = "nav";
        return b;
    }
    static std::array<bool, 4> states(VcxBarreNavigation* b) {
        return {b->cntPremier()->enabled(), b->cntPrecedent()->enabled(), b->cntSuivant()->enabled(),
                b->cntDernier()->enabled()};
    }
};

using S = std::array<bool, 4>;

}  // namespace

TEST_F(NavFixture, StartGreysWhatLeadsNowhere) {
    struct Case {
        int records;
        S start;
        int64_t recno;
    } cases[] = {{0, {false, false, false, false}, 1},
                 {1, {false, false, false, false}, 1},
                 {3, {false, false, true, true}, 1}};
    for (const auto& c : cases) {
        xbase::Cursor& t = table(c.records);
        VcxBarreNavigation* b = bar();
        b->init();
        EXPECT_EQ(states(b), c.start) << c.records;
        if (c.records) {
            EXPECT_EQ(t.recno(), c.recno);
        }
        EXPECT_EQ(xbase::workAreas().alias(), "NAV");
        delete b;
    }
}

TEST_F(NavFixture, MovesGreyTheEnds) {
    xbase::Cursor& t = table(3);
    VcxBarreNavigation* b = bar();
    b->init();
    b->cntSuivant()->cmdStd()->click();  // picture button click runs the command
    EXPECT_EQ(t.recno(), 2);
    EXPECT_EQ(states(b), (S{true, true, true, true}));
    b->suivant();  // from the last but one
    EXPECT_EQ(t.recno(), 3);
    EXPECT_EQ(states(b), (S{true, true, false, false}));
    EXPECT_TRUE(b->commandgroup1()->cmdSuivant->toolTip().isEmpty());
    b->suivant();  // nothing further: stays on the last
    EXPECT_EQ(t.recno(), 3);
    b->precedent();
    b->precedent();  // from the second
    EXPECT_EQ(t.recno(), 1);
    EXPECT_EQ(states(b), (S{false, false, true, true}));
    b->dernier();
    EXPECT_EQ(t.recno(), 3);
    EXPECT_EQ(states(b), (S{true, true, false, false}));
    EXPECT_EQ(b->commandgroup1()->cmdPremier->toolTip(), QStringLiteral("Premier"));
    b->premier();
    EXPECT_EQ(t.recno(), 1);
    EXPECT_EQ(states(b), (S{false, false, true, true}));
}

TEST_F(NavFixture, SizesAndPlacesOfTheButtons) {
    table(3);
    globals().grepimage = "img\\";
    struct Case {
        int taille, pas, central;
        int side;
        std::array<int, 4> lefts;
        int width;
        const char* picture;
    } cases[] = {
        {1, 3, 0, 24, {0, 27, 54, 81}, 105, "img\\Suivant24.png"},
        {2, 3, 0, 20, {0, 23, 46, 69}, 89, "img\\Suivant20.png"},
        {3, 3, 0, 16, {0, 19, 38, 57}, 73, "img\\Suivant16.png"},
        {1, 3, 10, 24, {0, 27, 67, 94}, 118, "img\\Suivant24.png"},
    };
    for (const auto& c : cases) {
        VcxBarreNavigation* b = bar();
        b->pTailleimage = c.taille;
        b->pPas = c.pas;
        b->pEspaceCentral = c.central;
        b->init();
        std::array<VcxImgBtn*, 4> btns{b->cntPremier(), b->cntPrecedent(), b->cntSuivant(),
                                       b->cntDernier()};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(btns[i]->x(), c.lefts[i]) << c.taille << " " << i;
            EXPECT_EQ(btns[i]->size(), QSize(c.side, c.side));
        }
        EXPECT_EQ(b->width(), c.width);
        EXPECT_EQ(b->cntSuivant()->enabledPicture(), QString::fromLatin1(c.picture));
        EXPECT_EQ(b->cntSuivant()->disabledPicture(),
                  QString::fromLatin1(c.picture).replace(QStringLiteral("Suivant"),
                                                         QStringLiteral("SuivantDisable")));
        delete b;
    }
}
