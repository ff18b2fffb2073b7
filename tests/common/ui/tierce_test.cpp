/*
 * Checks tertiary windows: which buttons each layout shows and where, the settings taken from the
 * product code, the size inherited from the hosting product, and what happens to the main window's
 * banner and to list sources. Except for the settings test, which calls runInit() without showing
 * anything, each window goes through a real first activation in showAndActivate(). Globals are set
 * before the window is created, and every case of a table gets a fresh window, because the
 * adjustments belong to the first activation.
 */
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "common/ui/rowsource.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxfrmprincipale.h"
#include "common/ui/vcxfrmtierce.h"
#include "ui_support.h"

using namespace zd;

namespace {
struct TierceFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::PictureFolder pics{{QStringLiteral("Fermer40.bmp"), QStringLiteral("Annuler40.bmp"),
                                QStringLiteral("Valider40.bmp"), QStringLiteral("qul.ico")}};
};

void showAndActivate(VcxFrmTierce& w) {
    w.show();
    // ASSERT_TRUE returns from the function it stands in: a timeout is recorded as a failure and
    // ends this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.pinit(); }, 2000));
}
}  // namespace

TEST_F(TierceFixture, ButtonLayoutsAtFirstActivation) {
    struct Case {
        int layout;
        bool fermer, annuler, valider;
        // Layout 4 drops Fermer and moves both others one place left, Annuler to index 0 and
        // Valider to 1; layout 5 puts Valider alone at 0. The values 0 and 6, outside 1 to 5,
        // behave like 3.
        int annulerAt, validerAt;  // index of the designed left taken, -1 as designed
    } cases[] = {
        {1, true, false, false, -1, -1}, {2, true, true, false, -1, -1},
        {3, true, true, true, -1, -1},   {4, false, true, true, 0, 1},
        {5, false, false, true, -1, 0},  {0, true, true, true, -1, -1},
        {6, true, true, true, -1, -1},
    };
    // Never shown, so its three positions are the designed ones.
    VcxFrmTierce designed;
    const int lefts[3] = {designed.ocmdstd1()->x(), designed.ocmdstd2()->x(),
                          designed.ocmdstd3()->x()};
    for (const auto& c : cases) {
        VcxFrmTierce w;
        // Keeps the hosting product's size out of this test.
        w.setPretaille(false);
        w.setPaffichageboutons(c.layout);
        showAndActivate(w);
        EXPECT_EQ(!w.ocmdstd1()->isHidden(), c.fermer) << c.layout;
        EXPECT_EQ(!w.ocmdstd2()->isHidden(), c.annuler) << c.layout;
        EXPECT_EQ(!w.ocmdstd3()->isHidden(), c.valider) << c.layout;
        // -1 stands for the button's own place, 1 for Annuler and 2 for Valider.
        EXPECT_EQ(w.ocmdstd2()->x(), lefts[c.annulerAt < 0 ? 1 : c.annulerAt]) << c.layout;
        EXPECT_EQ(w.ocmdstd3()->x(), lefts[c.validerAt < 0 ? 2 : c.validerAt]) << c.layout;
        EXPECT_EQ(w.ocmdstd3()->y(), designed.ocmdstd3()->y());
    }
}

TEST_F(TierceFixture, SettingsCaptionsAndBackground) {
    globals().glogiciel = "K";
    // 233 * 65793 = 15329769, an equal share of red, green and blue. The two colours differ, so
    // the result tells which setting was read: this one for "K", gintfondecran for "D".
    globals().gintecranfond = "15329769";
    globals().gintfondecran = "255";
    VcxFrmTierce w;
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.updatesEnabled());
    w.runInit();
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Fenêtre tertiaire"));
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.minimumSize(), QSize(1010, 579));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(w.property("pCouleurFondCbo").toInt(), 1);
    EXPECT_EQ(w.ocmdstd1()->shownCaption(), QStringLiteral("Fermer"));
    EXPECT_EQ(w.ocmdstd2()->shownCaption(), QStringLiteral("Annuler"));
    EXPECT_EQ(w.ocmdstd3()->shownCaption(), QStringLiteral("Valider"));
    EXPECT_EQ(w.backgroundColour(), QColor(233, 233, 233));  // gintecranfond for "K"
    globals().glogiciel = "D";
    VcxFrmTierce d;
    d.runInit();
    EXPECT_EQ(d.backgroundColour(), QColor(255, 0, 0));
}

TEST_F(TierceFixture, SizeTakenFromTheHostingProductOnce) {
    // Both sides exceed the minimum of 1010 x 579, so a window that merely fell back to its
    // minimum would be noticed.
    globals().gFormWidth = 1100;
    globals().gFormHeight = 640;
    globals().gFormTop = 77;
    struct Case {
        const char* product;
        bool pretaille;
        bool hostSize;
        // "PW" takes gFormTop itself, 77. "K" and "J" start 40 below the top of the maximised
        // window, and "D" stays at that top with the maximised size.
        int topShift;  // -1: gFormTop
    } cases[] = {
        {"PW", true, true, -1}, {"D", true, false, 0}, {"K", true, true, 40}, {"J", true, true, 40},
        {"K", false, false, 0},
    };
    // The maximised window fills the available area (at least its minimum).
    QRect maximised = QGuiApplication::primaryScreen()->availableGeometry();
    // expandedTo() takes the larger value for each side: an 800 x 800 area gives 1010 x 800.
    maximised.setSize(maximised.size().expandedTo(QSize(1010, 579)));
    for (const auto& c : cases) {
        globals().glogiciel = c.product;
        VcxFrmTierce w;
        w.setPretaille(c.pretaille);
        showAndActivate(w);
        // Without pretaille the window stays maximised and has no host size to compare.
        if (!c.pretaille) {
            EXPECT_TRUE(w.isMaximized()) << c.product;
            continue;
        }
        EXPECT_FALSE(w.isMaximized()) << c.product;
        const QRect r = w.geometry();
        if (c.hostSize) {
            EXPECT_EQ(r.size(), QSize(1100, 640)) << c.product;
        } else {
            EXPECT_EQ(r.size(), maximised.size()) << c.product;
        }
        // The offscreen window system keeps a 2-pixel frame on the screen.
        EXPECT_NEAR(r.top(), c.topShift < 0 ? 77 : maximised.top() + c.topShift, 2) << c.product;
        // Later activations change nothing.
        QApplication::setActiveWindow(&w);
        QTest::qWait(20);
        EXPECT_EQ(w.geometry(), r) << c.product;
    }
}

TEST_F(TierceFixture, BannerOfTheMainWindowGoesLowAndListsAreDetached) {
    VcxFrmPrincipale main;
    main.setObjectName(QStringLiteral("frmprinc"));
    main.show();
    // The capitals differ from the object name on purpose: the main window must be found
    // regardless of case.
    globals().formprinc = "FRMPRINC";
    main.CntBandeau()->setPbandeau("1");
    // Whatever source is asked for, this reader returns the same two rows, so no table is needed.
    setRowSourceReader([](int, const std::string&, int) { return Rows{{"A"}, {"B"}}; });
    {
        VcxFrmTierce w;
        // The list sits in a plain widget inside the window, so it is not a direct child and
        // detaching has to search deeper.
        auto* cbo = new VcxCboStd(new QWidget(&w));
        cbo->setRowSourceType(kRowSourceAlias);
        cbo->setRowSource("ptr");
        cbo->init();
        w.setPretaille(false);
        showAndActivate(w);
        EXPECT_EQ(main.CntBandeau()->pbandeau(), "2");
        // Closing does not destroy a window that lives on the stack, so cbo can still be read; it
        // goes at the end of the block, before the reader is removed.
        w.close();
        EXPECT_TRUE(cbo->rowSource().empty());
    }
    setRowSourceReader(nullptr);
}
