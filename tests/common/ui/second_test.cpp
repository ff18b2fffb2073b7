/*
 * Follows secondary windows through their life: the button bar they lay out, their line in the
 * window menu, the reload on F5, the module count and timers, and the first activation. The
 * settings they read are set beforehand through globals(), which the fixture saves and restores.
 * Fakes and hooks write each call as a short text into a list, so one comparison checks both what
 * was called and in which order. The menu host, the reload hooks and the error hook lie outside
 * those globals, and a test that replaces them must put them back before it ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/menus.h"
#include "common/ui/barlayout.h"
#include "common/ui/conventions.h"
#include "common/ui/vcxfrmprincipale.h"
#include "common/ui/vcxfrmsecond.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "ui_support.h"

using namespace zd;

namespace {

// The fixture makes one small picture for each name, an enabled and a disabled one per button
// face. The tests compare file names with case, so an expected name must be spelled as it is here.
const QStringList kPictures{"valider40.bmp",          "validerDisable40.bmp",
                            "annuler40.bmp",          "annulerDisable40.bmp",
                            "appliquer40.bmp",        "appliquerDisable40.bmp",
                            "Fermer40.bmp",           "FermerDisable40.bmp",
                            "memoriserCriteres40.bmp", "memoriserCriteresDisable40.bmp"};

// The globals are saved first and the picture folder is set next. Destruction runs the other way
// round, so the folder is removed before the globals come back.
struct SecondFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::PictureFolder pics{kPictures};
};

QString fileOf(const QString& path) {
    // Cuts at the last backslash, then at the last slash, so mixed separators work:
    // "a\b/Fermer40.bmp" becomes "b/Fermer40.bmp", then "Fermer40.bmp". A bare file name passes
    // unchanged.
    return path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
}

}  // namespace

TEST_F(SecondFixture, ButtonBarByScreenWidthAndButtonCount) {
    struct Case {
        // At width 800 the three buttons are hidden whatever nbcmdval is. On wider screens 1
        // leaves only the third button, captioned "Fermer", 2 leaves OK and Annuler, and 0 gives
        // the same bar as 3.
        int width, nbcmdval;
        bool ok, annuler, appliquer;
        // With two buttons the pair moves one place to the right: OK stands where Annuler was
        // designed and Annuler where Appliquer was.
        const char* okAt;         // designed place taken: "OK", "Annuler", "Appliquer"
        const char* annulerAt;
        const char* third;        // caption shown by CmdAppliquer
        const char* thirdPicture;
        bool secours;
    } cases[] = {
        {800, 1, false, false, false, "OK", "Annuler", "Appliquer", "appliquer40.bmp", true},
        {800, 2, false, false, false, "OK", "Annuler", "Appliquer", "appliquer40.bmp", true},
        {800, 3, false, false, false, "OK", "Annuler", "Appliquer", "appliquer40.bmp", true},
        {1024, 1, false, false, true, "OK", "Annuler", "Fermer", "Fermer40.bmp", false},
        {1024, 2, true, true, false, "Annuler", "Appliquer", "Appliquer", "appliquer40.bmp", false},
        {1280, 3, true, true, true, "OK", "Annuler", "Appliquer", "memoriserCriteres40.bmp", false},
        {1280, 0, true, true, true, "OK", "Annuler", "Appliquer", "memoriserCriteres40.bmp", false},
    };
    // This window never runs Init(), so its buttons keep their designed places. Comparing with it
    // keeps pixel positions out of the table.
    VcxFrmSecond designed;
    auto leftOf = [&](const std::string& n) {
        // Any name other than "OK" and "Annuler" falls through to CmdAppliquer.
        return n == "OK" ? designed.CmdOK()->x()
                         : n == "Annuler" ? designed.CmdAnnuler()->x() : designed.CmdAppliquer()->x();
    };
    for (const auto& c : cases) {
        VcxFrmSecond w;
        // The screen size is given by hand, which makes the bar independent of the machine running
        // the test. Width and count are both in place before Init() and paramobjet() run.
        w.setTailleEcran(QSize(c.width, 768));
        w.nbcmdval = c.nbcmdval;
        w.Init();
        w.paramobjet();
        const std::string what = std::to_string(c.width) + "/" + std::to_string(c.nbcmdval);
        // isVisible() is false for a child as long as its window is not shown, so the button's own
        // hidden flag is read instead.
        EXPECT_EQ(!w.CmdOK()->isHidden(), c.ok) << what;
        EXPECT_EQ(!w.CmdAnnuler()->isHidden(), c.annuler) << what;
        EXPECT_EQ(!w.CmdAppliquer()->isHidden(), c.appliquer) << what;
        EXPECT_EQ(w.CmdOK()->x(), leftOf(c.okAt)) << what;
        EXPECT_EQ(w.CmdAnnuler()->x(), leftOf(c.annulerAt)) << what;
        // Caption and picture of the third button are checked even in the rows where it is hidden.
        EXPECT_EQ(w.CmdAppliquer()->shownCaption().toStdString(), c.third) << what;
        EXPECT_EQ(fileOf(w.CmdAppliquer()->cntImgBtn()->shownPicture()).toStdString(),
                  c.thirdPicture)
            << what;
        if (c.ok) {
            EXPECT_EQ(w.CmdOK()->shownCaption(), QStringLiteral("Valider")) << what;
        }
        // Nothing left to close it: a close box (and Escape) stand in.
        EXPECT_EQ(w.fermetureSecours(), c.secours) << what;
        EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowCloseButtonHint), c.secours) << what;
    }
    // A disabled third button shows its disabled picture.
    VcxFrmSecond w;
    w.setTailleEcran(QSize(1024, 768));
    w.nbcmdval = 3;
    w.Init();
    // The state changes between Init() and paramobjet(), so the button is already disabled when
    // paramobjet() runs.
    w.CmdAppliquer()->setEnabled(false);
    w.paramobjet();
    EXPECT_EQ(fileOf(w.CmdAppliquer()->cntImgBtn()->shownPicture()),
              QStringLiteral("memoriserCriteresDisable40.bmp"));
}

namespace {

// Stands in for the program's menus. Five of the methods leave a text in calls; the others do
// nothing and leave no trace, so an expected list says nothing about them. The number of open
// windows is whatever the test puts in ouvertes.
struct FakeMenus : MenusHote {
    int ouvertes = 0;
    std::vector<std::string> calls;
    void libererPadDynmenu() override { calls.push_back("release pad"); }
    int fenetresSecondaires() override { return ouvertes; }
    int barreChoisie() override { return 0; }
    void cocherBarre(int) override {}
    void montrerDevant(const std::string& objet) override { calls.push_back("show " + objet); }
    void desactiverBouton(const std::string&) override {}
    void ouvrirFormulaire(const std::string&, bool, double) override {}
    std::vector<Fenetre> fenetres() override { return {}; }
    void menuParDefaut() override {}
    void finBoucle() override {}
    void definirPadFenetre() override { calls.push_back("pad"); }
    void definirBarre(int n, const std::string& caption) override {
        calls.push_back("bar " + std::to_string(n) + " " + caption);
    }
    void decocherBarre(int n) override { calls.push_back("untick " + std::to_string(n)); }
};

std::vector<std::string> rows() {
    // Each line becomes "number caption object" in stored order, for instance "2 Module 2
    // frmbaux", so comparing the list also checks the order.
    std::vector<std::string> out;
    for (const LigneMenu& l : ta_menu())
        out.push_back(std::to_string(l.numero) + " " + l.caption + " " + l.objet);
    return out;
}

}  // namespace

TEST_F(SecondFixture, WindowMenuRegistersAndRenumbers) {
    globals().glogiciel = "K";
    auto menus = std::make_shared<FakeMenus>();
    setMenusHote(menus);
    VcxFrmSecond a, b, c;
    const char* names[3] = {"frmlots", "frmbaux", "frmcompta"};
    VcxFrmSecond* w[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        w[i]->setObjectName(QString::fromLatin1(names[i]));
        w[i]->setWindowTitle(QStringLiteral("Module %1").arg(i + 1));
        // The count already includes the window about to register: 1 for the first, 3 for the
        // last.
        menus->ouvertes = i + 1;
        w[i]->menu_fenetre();
        EXPECT_EQ(w[i]->mn_formulaire, i + 1);
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 Module 1 frmlots", "2 Module 2 frmbaux",
                                                "3 Module 3 frmcompta"}));
    // "pad" comes once, ahead of the first bar; the second and third windows only add theirs.
    EXPECT_EQ(menus->calls, (std::vector<std::string>{"pad", "bar 1 Module 1", "bar 2 Module 2",
                                                      "bar 3 Module 3"}));
    menus->calls.clear();
    // The window unticks the bar under its own number, 2, without being told which one.
    b.decochage_barre();
    EXPECT_EQ(menus->calls, (std::vector<std::string>{"untick 2"}));
    // The second of three goes: first and third renumbered, the first shown.
    menus->calls.clear();
    // The pad is released and rebuilt from the remaining lines: frmcompta moves from 3 to 2 but
    // keeps its caption "Module 3". ouvertes is still 3 during this call.
    b.enlever_barre_menu();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 Module 1 frmlots", "2 Module 3 frmcompta"}));
    EXPECT_EQ(menus->calls, (std::vector<std::string>{"release pad", "pad", "bar 1 Module 1",
                                                      "bar 2 Module 3", "show frmlots"}));
    // The last one besides the main window only releases the pad.
    menus->calls.clear();
    menus->ouvertes = 1;
    a.enlever_barre_menu();
    EXPECT_EQ(menus->calls, (std::vector<std::string>{"release pad"}));
    // Other products build no pad.
    globals().glogiciel = "J";
    menus->calls.clear();
    a.menu_fenetre();
    EXPECT_EQ(menus->calls, (std::vector<std::string>{"bar 1 Module 1"}));
    // The host and the menu table outlive the test, so both are emptied for the next one. The
    // three windows are destroyed only after this.
    setMenusHote(nullptr);
    ta_menu().clear();
}

TEST_F(SecondFixture, F5ReloadsTheParameterTablesInSqlModeOnly) {
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    // Boxes are recorded instead of shown for as long as scoped lives, so no notice waits for a
    // user.
    plat::ui::ScopedBoxes scoped(boxes);
    std::vector<std::string> calls;
    RechargementParametres keep = rechargementParametres();
    // The hooks are given in the order stop, start, close, open. They hold a reference to the
    // local list calls, so they must not stay installed after the test.
    rechargementParametres() = {[&] { calls.push_back("stop"); }, [&] { calls.push_back("start"); },
                                [&] { calls.push_back("close"); }, [&] { calls.push_back("open"); }};
    {
        VcxFrmSecond w;
        w.Init();
        QTest::keyClick(&w, Qt::Key_F5);
        EXPECT_TRUE(calls.empty());  // DBF mode
        // The window is already initialised, yet the next F5 obeys the new value: the mode is read
        // when the key is pressed.
        globals().gcsql = "O";
        QTest::keyClick(&w, Qt::Key_F5);
        // The tables are closed before they are opened again, and the timers are left alone.
        EXPECT_EQ(calls, (std::vector<std::string>{"close", "open"}));
        // Stops here on a wrong count, since the lines below index both entries: the notice, then
        // its removal.
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_EQ(boxes->shown()[0].text,
                  toCp1252(QString::fromUtf8("Réactualisation des données ...")));
        EXPECT_EQ(boxes->shown()[1].kind, plat::ui::ScriptedBoxes::Kind::ClearNotice);
        QTest::keyClick(&w, Qt::Key_Escape);  // not closable by the user
        EXPECT_EQ(w.result(), 0);
    }
    rechargementParametres() = keep;
}

namespace {
using Hote = zdtest::HoteTest;
}  // namespace

// Runs three product codes in turn. "K" counts its windows and undoes that when they go, "J"
// counts without undoing, and "D" works with no host at all.
TEST_F(SecondFixture, ModuleCountTimersAndModuleBar) {
    std::vector<std::string> calls;
    RechargementParametres keep = rechargementParametres();
    rechargementParametres().StopTimer = [&] { calls.push_back("stop"); };
    rechargementParametres().StartTimer = [&] { calls.push_back("start"); };
    int handlers = 0;
    VcxFrmSecond::setErreurHote([&] { ++handlers; });
    auto hote = std::make_shared<Hote>();
    globals().goappli = hote;
    globals().glogiciel = "K";
    globals().gTableauModule = {true, true, true};
    {
        VcxFrmSecond w;
        // The count rises as soon as the window is constructed, before Init().
        EXPECT_EQ(hote->modules, 1);
        w.Init({}, xbase::Value::number(2));
        EXPECT_EQ(w.pn_num_ecr, 2);
        EXPECT_FALSE(w.isModal());
        EXPECT_TRUE(w.dessine_barre);
        VcxFrmSecond other;
        other.Init({}, xbase::Value::text("2"));  // a text is no module number
        EXPECT_EQ(other.pn_num_ecr, 0);
        EXPECT_EQ(hote->modules, 2);
    }
    // Module number 2 is the second entry, index 1, and it turns false when its window goes. The
    // window left at number 0 changes no entry.
    EXPECT_EQ(globals().gTableauModule, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(hote->modules, 0);
    EXPECT_EQ(hote->menu.reactivations, 1);
    // Both windows stop the timers, but only one start and one menu reactivation follow for the
    // two closings.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "stop", "start"}));
    EXPECT_EQ(handlers, 2);

    // "J" counts and stops at Load and undoes neither.
    calls.clear();
    globals().glogiciel = "J";
    { VcxFrmSecond w; }
    EXPECT_EQ(calls, (std::vector<std::string>{"stop"}));
    // The window is gone, but its 1 stays in the count.
    EXPECT_EQ(hote->modules, 1);

    // This application: modal, gintfondecran, no timers; a dev.opt in the
    // current folder keeps the error program out.
    zdtest::TempDir dir;
    const std::string before = plat::winpath::mapper().startFolder();
    plat::winpath::mapper().startIn(dir.path.toStdString());
    // The temporary stream closes at the end of this statement, so the empty file exists before
    // the window is built.
    std::ofstream((dir.path + "/dev.opt").toStdString()) << "";
    calls.clear();
    handlers = 0;
    globals().glogiciel = "D";
    globals().goappli.reset();
    // Red is the low part of the number, so 255 gives pure red.
    globals().gintfondecran = "255";
    {
        VcxFrmSecond w;
        w.Init();
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.backgroundColour(), QColor(255, 0, 0));
        EXPECT_FALSE(w.dessine_barre);
    }
    EXPECT_EQ(handlers, 0);
    EXPECT_TRUE(calls.empty());
    if (!before.empty()) plat::winpath::mapper().setStartFolder(before);
    // The error hook and the timer hooks refer to handlers and calls, which end with this test, so
    // they are taken out here.
    VcxFrmSecond::setErreurHote(nullptr);
    rechargementParametres() = keep;
}

TEST_F(SecondFixture, FirstActivationShowsItOnceAndSwitchesTheBanner) {
    VcxFrmPrincipale main;
    main.setObjectName(QStringLiteral("frmprinc"));
    main.show();
    main.CntBandeau()->setPbandeau("1");
    // The main window is found through this name, which has to match its object name.
    globals().formprinc = "frmprinc";
    VcxFrmSecond w;
    w.nbcmdval = 1;
    EXPECT_FALSE(w.isVisible());
    // Painting stays off until the first activation is over, so the window is not seen while it is
    // being arranged.
    EXPECT_FALSE(w.updatesEnabled());
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.pinit(); }, 2000));
    EXPECT_TRUE(w.updatesEnabled());
    // Leaves time for events still queued after pinit() has turned false before the final state is
    // read.
    QTest::qWait(50);
    EXPECT_FALSE(w.isMaximized());  // kept at its maximised size, no longer maximised
    EXPECT_EQ(main.CntBandeau()->pbandeau(), "2");
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Fenêtre secondaire"));
    EXPECT_EQ(w.minimumSize(), QSize(1010, 579));
    EXPECT_EQ(w.property("pCouleurFondCbo").toInt(), 2);
    EXPECT_TRUE(w.cntImagesUtiles()->isHidden());
    // The banner is switched again at every activation.
    main.CntBandeau()->setPbandeau("1");
    QEvent activation(QEvent::WindowActivate);
    // The event is sent directly, so the test does not depend on the window system changing the
    // active window. The banner is then awaited, as it may follow only from the event loop.
    QApplication::sendEvent(&w, &activation);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.CntBandeau()->pbandeau() == "2"; }, 1000));
}
