#include <gtest/gtest.h>

#include <QFrame>
#include <QSignalSpy>
#include <QTest>

#include "common/ui/barlayout.h"
#include "common/ui/rowsource.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxfrmdialogp.h"
#include "common/ui/vcxliste.h"
#include "ui_support.h"

using namespace zd;

TEST(DialogButtons, LayoutTable) {
    const DialogButtons designed{{10, 130, 250}, {true, true, true}};
    struct Case {
        int layout;
        std::array<int, 3> lefts;
        std::array<bool, 3> visible;
    } cases[] = {
        {1, {10, 130, 250}, {true, false, false}},
        {2, {10, 130, 250}, {true, true, false}},
        {3, {10, 130, 250}, {true, true, true}},
        {4, {10, 10, 130}, {false, true, true}},  // Annuler at Fermer's, Valider at Annuler's
        {5, {10, 130, 10}, {false, false, true}},
        {0, {10, 130, 250}, {true, true, true}},
        {6, {10, 130, 250}, {true, true, true}},
    };
    for (const auto& c : cases) {
        const DialogButtons out = dialogButtonsLayout(c.layout, designed);
        EXPECT_EQ(out.lefts, c.lefts) << c.layout;
        EXPECT_EQ(out.visible, c.visible) << c.layout;
    }
    // Other numbers keep what the designer hid.
    const DialogButtons hidden{{10, 130, 250}, {true, false, true}};
    EXPECT_EQ(dialogButtonsLayout(7, hidden).visible, hidden.visible);
}

namespace {

struct DialogFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::PictureFolder pics{{QStringLiteral("Fermer40.bmp"), QStringLiteral("Annuler40.bmp"),
                                QStringLiteral("Valider40.bmp"), QStringLiteral("QUL.ico")}};
};

// A dialog that replaces the base's initialisation without calling it.
class OwnInitDialog : public VcxFrmDialogP {
  public:
    bool ran = false;

  protected:
    void init() override { ran = true; }
};

}  // namespace

TEST_F(DialogFixture, ButtonPositionsByLayout) {
    struct Case {
        int layout;
        bool fermer, annuler, valider;
    } cases[] = {{1, true, false, false},
                 {2, true, true, false},
                 {3, true, true, true},
                 {4, false, true, true},
                 {5, false, false, true}};
    VcxFrmDialogP designed;
    const int x1 = designed.ocmdstd1()->x(), x2 = designed.ocmdstd2()->x(),
              x3 = designed.ocmdstd3()->x();
    ASSERT_LT(x1, x2);
    ASSERT_LT(x2, x3);
    for (const auto& c : cases) {
        VcxFrmDialogP d;
        d.setPaffichageboutons(c.layout);
        d.runInit();
        EXPECT_EQ(!d.ocmdstd1()->isHidden(), c.fermer) << c.layout;
        EXPECT_EQ(!d.ocmdstd2()->isHidden(), c.annuler) << c.layout;
        EXPECT_EQ(!d.ocmdstd3()->isHidden(), c.valider) << c.layout;
        if (c.layout == 4) {
            EXPECT_EQ(d.ocmdstd2()->x(), x1);
            EXPECT_EQ(d.ocmdstd3()->x(), x2);
        }
        if (c.layout == 5) {
            EXPECT_EQ(d.ocmdstd3()->x(), x1);
        }
        EXPECT_EQ(d.ocmdstd3()->y(), designed.ocmdstd3()->y());
    }
}

TEST_F(DialogFixture, BarCaptionsPicturesAndPlace) {
    globals().gintfondecran = "15329769";
    VcxFrmDialogP d;
    d.resize(500, 400);
    d.runInit();
    EXPECT_EQ(d.vcxctrtroiscmdval1()->geometry(), QRect(0, 340, 500, 60));
    EXPECT_EQ(d.ocmdstd1()->shownCaption(), QStringLiteral("Fermer"));
    EXPECT_EQ(d.ocmdstd2()->shownCaption(), QStringLiteral("Annuler"));
    EXPECT_EQ(d.ocmdstd3()->shownCaption(), QStringLiteral("Valider"));
    EXPECT_TRUE(d.ocmdstd3()->cntImgBtn()->imgStd()->hasPixmap());
    EXPECT_EQ(d.backgroundColour(), QColor(233, 233, 233));
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_TRUE(d.isModal());
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint))
        << std::hex << int(d.windowFlags());
    EXPECT_EQ(d.property("pCouleurFondCbo").toInt(), 1);
}

TEST_F(DialogFixture, HiddenAndFrozenUntilFirstActivation) {
    VcxFrmDialogP d;
    EXPECT_TRUE(d.pinit());
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.updatesEnabled());
    d.runInit();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.pinit());
    d.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.pinit(); }, 2000));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.updatesEnabled());
}

TEST_F(DialogFixture, ReplacedInitKeepsDefaultsAndIsStillHiddenFirst) {
    globals().gintfondecran = "255";
    OwnInitDialog d;
    const QColor before = d.backgroundColour();
    EXPECT_FALSE(d.isVisible());
    d.show();
    EXPECT_TRUE(d.ran);
    EXPECT_EQ(d.backgroundColour(), before);
    EXPECT_FALSE(d.ocmdstd1()->isHidden());
    EXPECT_FALSE(d.ocmdstd2()->isHidden());
    EXPECT_FALSE(d.ocmdstd3()->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.pinit(); }, 2000));
}

TEST_F(DialogFixture, AccessKeysPressTheButtons) {
    VcxFrmDialogP d;
    QSignalSpy fermer(d.ocmdstd1(), &VcxBtnCaption::Click);
    QSignalSpy annuler(d.ocmdstd2(), &VcxBtnCaption::Click);
    QSignalSpy valider(d.ocmdstd3(), &VcxBtnCaption::Click);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return valider.count() == 1; }, 1000));
    QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return annuler.count() == 1; }, 1000));
    QTest::keyClick(&d, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fermer.count() == 1; }, 1000));
    QTest::qWait(150);
    EXPECT_EQ(valider.count(), 1);
    EXPECT_EQ(annuler.count(), 1);
    // The base gives the buttons no action: the dialog is still open.
    EXPECT_TRUE(d.isVisible());
}

namespace {
// Records the source it still had when the window deleted it.
class RecordingList : public VcxListe {
  public:
    RecordingList(QWidget* parent, std::string* last) : VcxListe(parent), last_(last) {}
    ~RecordingList() override { *last_ = rowSource(); }

  private:
    std::string* last_;
};
}  // namespace

TEST_F(DialogFixture, NestedListsLoseTheirSourcesOnClose) {
    setRowSourceReader([](int, const std::string&, int) {
        return Rows{{"V", "Vente"}, {"L", "Location"}};
    });
    for (int how = 0; how < 2; ++how) {
        VcxFrmDialogP d;
        auto* frame = new QFrame(&d);
        auto* inner = new QWidget(frame);
        auto* cbo = new VcxCboStd(inner);
        cbo->setRowSourceType(kRowSourceAlias);
        cbo->setRowSource("ptr");
        cbo->setColumnCount(2);
        cbo->init();
        auto* list = new VcxListe(inner);
        list->setListColumnCount(2);
        list->setRowSource("ptr.tr,lib");
        ASSERT_EQ(cbo->listCount(), 2);
        ASSERT_EQ(list->listCount(), 2);
        d.show();
        if (how == 0) d.close();   // the user closes the window
        if (how == 1) d.reject();  // Escape or a handler that cancels
        EXPECT_TRUE(cbo->rowSource().empty()) << how;
        EXPECT_TRUE(list->rowSource().empty()) << how;
        EXPECT_EQ(cbo->listCount(), 0) << how;
        EXPECT_EQ(list->listCount(), 0) << how;
    }
    // Released by code, without a close request.
    std::string last = "unset";
    {
        auto* d = new VcxFrmDialogP;
        auto* list = new RecordingList(new QFrame(d), &last);
        list->setRowSource("ptr.tr");
        delete d;
    }
    EXPECT_EQ(last, "");
    setRowSourceReader(nullptr);
}

TEST_F(DialogFixture, MenuComesBackOnlyForProductK) {
    int calls = 0;
    VcxFrmDialogP::setMenuReactivation([&] { ++calls; });
    globals().glogiciel = "D";
    delete new VcxFrmDialogP;
    EXPECT_EQ(calls, 0);
    globals().glogiciel = "K";
    delete new VcxFrmDialogP;
    EXPECT_EQ(calls, 1);
    // Three windows still open: the menu is left as it is.
    QWidget a, b;
    a.show();
    b.show();
    delete new VcxFrmDialogP;
    EXPECT_EQ(calls, 1);
    VcxFrmDialogP::setMenuReactivation(nullptr);
}
