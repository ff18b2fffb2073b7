// The main window: first activation (intake, then the missing-source
// check), the four buttons, quit and close ending the loop, and its picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <filesystem>

#include "common/data/globals.h"
#include "common/ui/pictures.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/frmkdprcpl.h"
#include "tests/support/qt_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQtEnv =
    ::testing::AddGlobalTestEnvironment(new zdtest::QtEnvironment("test_shell_frame"));

using Kind = plat::ui::ScriptedBoxes::Kind;

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::globals();
        zd::setPictureFolder(QStringLiteral(ZD_SOURCE_DIR "/resources/pictures"));
    }
    void TearDown() override {
        zd::setPictureFolder(QString());
        zd::globals() = saved;
        xbase::workAreas().closeAll();
    }

    // Hooks that write what runs into the log, boxes included in their place.
    zd::FrmKdPrcplHooks hooks(bool sources) {
        zd::FrmKdPrcplHooks h;
        h.pentree = [this] { log.push_back("pentree"); };
        h.pssource = [this] { log.push_back("pssource"); };
        h.pssel = [this] { log.push_back("pssel"); };
        h.ptransf = [this] { log.push_back("ptransf"); };
        h.psparam = [this] { log.push_back("psparam"); };
        h.ptrHasSource = [this, sources] {
            log.push_back("ptr");
            return sources;
        };
        return h;
    }

    zd::Globals saved;
    std::vector<std::string> log;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(MainWindow, FirstActivationRunsTheIntakeThenAsksForTheSources) {
    zd::FrmKdPrcplHooks h = hooks(false);
    h.pssource = [this] {
        // The bell and the message came first.
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_EQ(boxes->shown()[0].kind, Kind::Bell);
        EXPECT_EQ(boxes->shown()[1].kind, Kind::Message);
        log.push_back("pssource");
    };
    boxes->answer(plat::ui::Ok);
    zd::FrmKdPrcplLogique l(h);
    l.activation();
    EXPECT_EQ(log, (std::vector<std::string>{"pentree", "ptr", "pssource"}));
    const auto m = boxes->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, "Zelbor Diffusion");
    EXPECT_EQ(m[0].icon, plat::ui::Icon::Information);
    EXPECT_EQ(m[0].text,
              "Vous allez devoir d\xe9"
              "finir pour chaque type de transaction (location, "
              "location saisonni\xe8re et vente) le logiciel que vous utilisez pour la "
              "saisie.\r\nCliquez sur Ok pour continuer.");
    // Coming back from a window runs neither again.
    l.activation();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(l.mlentree);
    EXPECT_TRUE(l.mlwarn);
}

TEST_F(MainWindow, WithASourceNothingIsAskedAndNestedActivationsWait) {
    zd::FrmKdPrcplHooks h = hooks(true);
    zd::FrmKdPrcplLogique* self = nullptr;
    h.pentree = [&] {
        log.push_back("pentree");
        self->activation();  // its progress window closing
    };
    zd::FrmKdPrcplLogique l(h);
    self = &l;
    l.activation();
    EXPECT_EQ(log, (std::vector<std::string>{"pentree", "ptr"}));
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(MainWindow, SourceCheckReadsTheTransactionTypes) {
    char tmpl[] = "/tmp/zd_frame_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/";
    xbase::Table::create(dir + "ptr.dbf", {{"CODE", xbase::Type::Character, 1, 0},
                                           {"SOURCE", xbase::Type::Character, 3, 0}});
    {
        auto t = xbase::Table::open(dir + "ptr.dbf", false);
        t->appendRecord({xbase::Value::text("L"), xbase::Value::text("")});
        t->appendRecord({xbase::Value::text("V"), xbase::Value::text("")});
    }
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.select = true;
    xbase::workAreas().use(dir + "ptr", o);
    xbase::workAreas().select(0);
    EXPECT_FALSE(zd::ptrADesSources());
    EXPECT_EQ(xbase::workAreas().alias(), "PTR");
    xbase::workAreas().cursor().go(2);
    xbase::workAreas().cursor().put("SOURCE", xbase::Value::text("002"));
    EXPECT_TRUE(zd::ptrADesSources());
    xbase::workAreas().closeAll();
    std::filesystem::remove_all(tmpl);
}

TEST_F(MainWindow, FourButtonsRunTheirTreatmentsAndQuitEndsTheLoop) {
    QMainWindow host;
    bool returned = false;
    QTimer::singleShot(50, [&] {
        EXPECT_GE(zd::goapp()->activations(), 1);
        zd::FrmKdPrcpl* w = zd::goapp();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->mlentree());
        EXPECT_EQ(host.centralWidget(), w);
        EXPECT_EQ(host.windowTitle(), QStringLiteral("Zelbor Diffusion"));
        EXPECT_EQ(host.minimumSize(), QSize(1016, 742));
        EXPECT_TRUE(host.isMaximized());
        EXPECT_TRUE(w->borderFixed());
        EXPECT_TRUE(w->oBarreetat()->isHidden());
        auto* b = w->CntBandeau();
        EXPECT_EQ(b->pbandeau(), "2");
        EXPECT_EQ(b->cntBandeau48()->lblLogiciel->text(), QStringLiteral("ZELBOR Diffusion"));
        EXPECT_EQ(b->cntBandeau48()->lblVersion->text(), QStringLiteral("Version 3"));
        EXPECT_EQ(b->cntBandeau48()->lblSQLDBF->text(), QStringLiteral("Version DBF"));
        const char* pictures[] = {"BTN_selectionbiens.png", "BTN_transfertbiens.png",
                                  "BTN_parametres.png", "Quitter32.png"};
        const char* captions[] = {"Sélection des biens à envoyer", "Transfert des biens",
                                  "Paramètres", "Quitter"};
        zd::VcxImgBtn* buttons[] = {w->btnsele(), w->vcximgbtn2(), w->vcximgbtn3(),
                                    w->vcximgbtn4()};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(buttons[i]->shownPicture(), QString::fromLatin1(pictures[i]));
            EXPECT_TRUE(buttons[i]->imgStd()->hasPixmap()) << pictures[i];
            EXPECT_TRUE(buttons[i]->enabled());
            EXPECT_EQ(w->vcxlabel(i + 1)->text(), QString::fromUtf8(captions[i]));
        }
        for (int i = 0; i < 3; ++i) buttons[i]->cmdStd()->click();
        EXPECT_EQ(log, (std::vector<std::string>{"pentree", "ptr", "pssel", "ptransf", "psparam"}));
        // Returning from the windows runs no intake again.
        w->Activate();
        EXPECT_EQ(log.size(), 5u);
        buttons[3]->cmdStd()->click();
    });
    zd::runFrmkdprcpl(&host, hooks(true));
    returned = true;
    EXPECT_TRUE(returned);
    EXPECT_EQ(zd::goapp(), nullptr);
}

// As its own frame (no host window), Init gives it a fixed border.
TEST_F(MainWindow, InitMakesTheBorderFixed) {
    zd::FrmKdPrcpl w(nullptr, hooks(true));
    EXPECT_FALSE(w.borderFixed());
    w.runInit();
    EXPECT_TRUE(w.borderFixed());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    w.hide();
}

TEST_F(MainWindow, ClosingTheHostWindowEndsTheLoopLikeQuit) {
    QMainWindow host;
    QTimer::singleShot(0, [&] { host.close(); });
    zd::runFrmkdprcpl(&host, hooks(true));
    EXPECT_EQ(zd::goapp(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"pentree", "ptr"}));
}

TEST_F(MainWindow, Picture) {
    QMainWindow host;
    QImage shot;
    QTimer::singleShot(50, [&] {
        zd::FrmKdPrcpl* w = zd::goapp();
        host.showNormal();
        host.resize(1016, 742);
        QApplication::processEvents();
        shot = host.grab().toImage();
        w->quitter();
    });
    zd::runFrmkdprcpl(&host, hooks(true));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 1016);
    const QString out = qEnvironmentVariableIsSet("ZD_WRITE_SCREENSHOTS")
                            ? QStringLiteral(ZD_SOURCE_DIR "/docs/main-window.png")
                            : QDir::temp().filePath(QStringLiteral("zd-main-window.png"));
    EXPECT_TRUE(shot.save(out));
    if (!qEnvironmentVariableIsSet("ZD_WRITE_SCREENSHOTS")) QFile::remove(out);
}

}  // namespace

#include "shell/frmkdprcpl_menu.h"

namespace {

TEST_F(MainWindow, OlderMenuWindowOffersTheSameActions) {
    auto* m = new zd::FrmMenu(hooks(true));
    m->init();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelbor Diffusion - v 1.0"));
    EXPECT_EQ(m->size(), QSize(795, 550));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m, &activate);
    QApplication::sendEvent(m, &activate);
    m->cmdSelection->click();
    m->cmdTrans->click();
    m->cmdParam->click();
    EXPECT_EQ(log, (std::vector<std::string>{"pentree", "ptr", "pssel", "ptransf", "psparam"}));
    QPointer<zd::FrmMenu> alive = m;
    int ended = 0;
    m->setFinBoucle([&] { ++ended; });
    m->show();
    m->cmdQuitter->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_GE(ended, 1);
    EXPECT_TRUE(alive.isNull());
}

}  // namespace
