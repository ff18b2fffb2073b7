// Banner texts and panels, and the main window base: status bar, banner set
// again at activation, F5 in SQL and DBF modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "common/data/sql.h"
#include "common/ui/conventions.h"
#include "common/ui/vcxbandeauzelbor.h"
#include "common/ui/vcxfrmprincipale.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

namespace {

using Kind = plat::ui::ScriptedBoxes::Kind;

struct SqlState {
    std::string edition = zd::goSQL().edition;
    double percent = zd::goSQL().percent_used;
    ~SqlState() {
        zd::goSQL().edition = edition;
        zd::goSQL().percent_used = percent;
    }
};

std::string sqlDbf(const zd::VcxBandeauZelbor& b, bool tall) {
    auto* p = tall ? b.cntBandeau72() : b.cntBandeau48();
    return zd::toCp1252(p->lblSQLDBF->text());
}

TEST(Bandeau, DataModeCaptionFollowsTheAccessObjectAtEachAssignment) {
    zdtest::GlobalsGuard g;
    SqlState s;
    struct Case {
        const char* gcsql;
        const char* edition;
        double percent;
        const char* expected;
    } cases[] = {
        {"N", "Express", 95, "Version DBF"},
        {"", "", 0, "Version DBF"},
        {"O", "", 0, "Version SQL ()"},
        {"O", "Express Edition", 89.99, "Version SQL (Express Edition)"},
        {"O", "Express Edition", 90, "Version SQL (Express Edition - 90.00%)"},
        {"O", "Express", 97.456, "Version SQL (Express - 97.46%)"},
    };
    zd::VcxBandeauZelbor b;
    for (const Case& c : cases) {
        zd::globals().gcsql = c.gcsql;
        zd::goSQL().edition = c.edition;
        zd::goSQL().percent_used = c.percent;
        // "3" moves no panel but still refreshes the label.
        b.setPbandeau("3");
        EXPECT_EQ(sqlDbf(b, true), c.expected) << c.gcsql << c.percent;
        EXPECT_EQ(sqlDbf(b, false), c.expected);
        EXPECT_EQ(zd::libelleSqlDbf(c.gcsql, c.edition, c.percent), c.expected);
    }
}

TEST(Bandeau, PanelChoiceAndTexts) {
    zdtest::GlobalsGuard g;
    zd::VcxBandeauZelbor b;
    EXPECT_FALSE(b.cntBandeau72()->isHidden());
    EXPECT_TRUE(b.cntBandeau48()->isHidden());
    b.setPbandeau("2");
    EXPECT_TRUE(b.cntBandeau72()->isHidden());
    EXPECT_FALSE(b.cntBandeau48()->isHidden());
    EXPECT_EQ(b.height(), 48);
    b.setPbandeau("3");
    EXPECT_FALSE(b.cntBandeau48()->isHidden());
    EXPECT_EQ(b.pbandeau(), "3");
    b.setPbandeau("1");
    EXPECT_FALSE(b.cntBandeau72()->isHidden());
    EXPECT_EQ(b.height(), 72);

    b.setPlogiciel("ZELBOR Diffusion");
    b.setPversion("Version 3");
    b.setPsociete("ZELBOR");
    for (auto* p : {b.cntBandeau72(), b.cntBandeau48()}) {
        EXPECT_EQ(p->lblLogiciel->text(), QStringLiteral("ZELBOR Diffusion"));
        EXPECT_EQ(p->lblVersion->text(), QStringLiteral("Version 3"));
        EXPECT_TRUE(p->lblUtilisateur->isHidden());  // product "D", rights off
        EXPECT_TRUE(p->LblHeberge->isHidden());
        for (QLabel* l : p->findChildren<QLabel*>())
            EXPECT_NE(l->text(), QStringLiteral("ZELBOR")) << "psociete shows nowhere";
    }
}

class BandeauUtilisateur : public ::testing::Test {
  protected:
    void SetUp() override {
        xbase::workAreas().closeAll();
        const std::string dir = zd::toCp1252(tmp.path) + "/";
        xbase::Table::create(dir + "utilisateurs.dbf",
                             {{"ID", xbase::Type::Numeric, 4, 0},
                              {"U_NOM", xbase::Type::Character, 12, 0},
                              {"U_PRENOM", xbase::Type::Character, 12, 0}});
        {
            auto t = xbase::Table::open(dir + "utilisateurs.dbf", false);
            t->appendRecord({xbase::Value::number(2), xbase::Value::text("DUPONT"),
                             xbase::Value::text("Marie")});
        }
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.select = true;
        xbase::workAreas().use(dir + "utilisateurs", o);
        xbase::indexOn({"id", "ID", "", false, false});
        xbase::workAreas().close();
        auto& gl = zd::globals();
        gl.gcacces = "O";
        gl.grepacces = dir;
    }
    void TearDown() override { xbase::workAreas().closeAll(); }
    zdtest::GlobalsGuard guard;
    zdtest::TempDir tmp;
};

TEST_F(BandeauUtilisateur, FilledOnceAtTheFirstLowPanel) {
    struct Case {
        const char* dern;
        const char* expected;
    } cases[] = {{"2", "Utilisateur : DUPONT Marie"}, {"7", "Utilisateur :  "}};
    for (const Case& c : cases) {
        zd::globals().glogiciel = "J";
        zd::globals().gdern_gest = c.dern;
        zd::VcxBandeauZelbor b;
        b.setPbandeau("1");
        EXPECT_EQ(b.lecturesUtilisateur(), 0);
        b.setPbandeau("2");
        b.setPbandeau("2");
        EXPECT_EQ(b.lecturesUtilisateur(), 1);
        for (auto* p : {b.cntBandeau72(), b.cntBandeau48()}) {
            EXPECT_EQ(zd::toCp1252(p->lblUtilisateur->text()), c.expected);
            EXPECT_FALSE(p->lblUtilisateur->isHidden());
        }
    }
}

TEST_F(BandeauUtilisateur, HostedLabelStaysOnceShownAndProductDShowsNoUser) {
    zd::globals().glogiciel = "J";
    zd::globals().gModeHeberge = "O";
    zd::globals().gdern_gest = "2";
    zd::VcxBandeauZelbor b;
    b.setPbandeau("1");
    EXPECT_FALSE(b.cntBandeau48()->LblHeberge->isHidden());
    zd::globals().gModeHeberge = "N";
    b.setPbandeau("2");
    EXPECT_FALSE(b.cntBandeau72()->LblHeberge->isHidden());

    zd::globals().glogiciel = "D";
    zd::VcxBandeauZelbor d;
    d.setPbandeau("2");
    EXPECT_EQ(d.lecturesUtilisateur(), 0);
    EXPECT_TRUE(d.cntBandeau48()->lblUtilisateur->isHidden());
}

// Records what F5 calls, with the state of the transient message at each step.
class F5 : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = zd::rechargementParametres();
        auto step = [this](const char* name) {
            return [this, name] {
                std::string s = name;
                if (!boxes->shown().empty()) {
                    auto k = boxes->shown().back().kind;
                    if (k == Kind::Notice) s += "+message";
                }
                log.push_back(s);
            };
        };
        auto& r = zd::rechargementParametres();
        r.StopTimer = step("StopTimer");
        r.mCloseTables = step("_mCloseTables");
        r.mOpenTables = step("_mOpenTables");
        r.StartTimer = step("StartTimer");
    }
    void TearDown() override { zd::rechargementParametres() = saved; }

    void pressF5(QWidget& w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }

    zdtest::GlobalsGuard guard;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
    zd::RechargementParametres saved;
    std::vector<std::string> log;
};

TEST_F(F5, SqlModeReloadsTheParameterTablesBehindTheMessage) {
    zd::globals().gcsql = "O";
    zd::VcxFrmPrincipale w;
    pressF5(w);
    EXPECT_EQ(log, (std::vector<std::string>{"StopTimer", "_mCloseTables+message",
                                             "_mOpenTables+message", "StartTimer"}));
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].kind, Kind::Notice);
    EXPECT_EQ(boxes->shown()[0].text,
              "R\xe9"
              "actualisation des donn\xe9"
              "es ...");
    EXPECT_EQ(boxes->shown()[0].timeoutMs, 0);
    EXPECT_EQ(boxes->shown()[1].kind, Kind::ClearNotice);
}

TEST_F(F5, DbfModeAndOtherKeysDoNothing) {
    zd::VcxFrmPrincipale w;
    pressF5(w);
    zd::globals().gcsql = "O";
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(&w, &f6);
    EXPECT_FALSE(zd::principaleKeyPress(-5, 0));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(F5, MessageIsClearedWhenTheReloadFails) {
    zd::globals().gcsql = "O";
    zd::rechargementParametres().mOpenTables = [] { throw std::runtime_error("serveur absent"); };
    EXPECT_THROW(zd::principaleKeyPress(zd::kToucheF5, 0), std::runtime_error);
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().kind, Kind::ClearNotice);
}

TEST(FrmPrincipale, InitSetsTheStatusBarAndActivationSetsTheBannerAgain) {
    zdtest::GlobalsGuard g;
    zd::VcxFrmPrincipale w;
    w.resize(1024, 768);
    w.runInit();
    EXPECT_EQ(zd::globals().gLargeur, 1024);
    EXPECT_EQ(zd::globals().gHauteur, 768);
    const auto labels = w.oBarreetat()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 6);
    const int widths[] = {1024 - 220, 20, 80, 40, 40, 40};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(labels[i]->width(), widths[i]) << i;
    EXPECT_EQ(labels[2]->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w.Line2()->y(), w.oBarreetat()->y() - 2);
    EXPECT_EQ(w.Line1()->width(), 1024);

    auto* b = w.CntBandeau();
    EXPECT_EQ(b->pbandeau(), "2");
    b->setPbandeau("1");
    b->setPlogiciel("autre");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(b->pbandeau(), "2");
    EXPECT_EQ(b->plogiciel(), "APPLICATION");
    EXPECT_EQ(b->psociete(), "ZELBOR");
    EXPECT_EQ(b->pversion(), "Version 1.1");
    EXPECT_EQ(w.activations(), 1);
}

TEST(FrmPrincipale, HostFrameIsFrozenUntilTheFirstActivationAndFreedAtUnload) {
    struct Host : zd::HostFrame {
        std::vector<std::string> log;
        int width() const override { return 800; }
        int height() const override { return 600; }
        void setDrawingFrozen(bool f) override { log.push_back(f ? "freeze" : "thaw"); }
        void setThemed(bool t) override { log.push_back(t ? "themes" : "nothemes"); }
        void setFrame(bool closable, bool, bool, bool) override {
            log.push_back(closable ? "frame-free" : "frame-fixed");
        }
    };
    auto host = std::make_shared<Host>();
    {
        zd::VcxFrmPrincipale w(host);
        EXPECT_EQ(host->log, (std::vector<std::string>{"freeze", "nothemes"}));
        w.Activate();
        w.Activate();
    }
    // The frame is set once: setting window flags again re-shows a window.
    EXPECT_EQ(host->log, (std::vector<std::string>{"freeze", "nothemes", "frame-fixed", "thaw",
                                                   "themes", "thaw", "themes", "frame-free"}));
}

}  // namespace

#include <QMouseEvent>

namespace {

// Every picture and label of both banner panels passes a right-click on to
// its window; a left click does not, and the banner has none of its own.
TEST(FrmPrincipale, BannerRightClicksGoToTheWindow) {
    zdtest::GlobalsGuard g;
    zd::VcxFrmPrincipale w;
    int clics = 0;
    QObject::connect(&w, &zd::VcxFrmPrincipale::rightClicked, [&] { ++clics; });
    auto release = [](QWidget* target, Qt::MouseButton b) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), b, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    int attendu = 0;
    for (auto* p : {w.CntBandeau()->cntBandeau72(), w.CntBandeau()->cntBandeau48()})
        for (QWidget* part : std::initializer_list<QWidget*>{
                 p->imgBandeau, p->imgLogo, p->lblLogiciel, p->lblVersion, p->lblSQLDBF,
                 p->lblUtilisateur, p->LblHeberge}) {
            release(part, Qt::RightButton);
            EXPECT_EQ(clics, ++attendu) << part->objectName().toStdString();
            release(part, Qt::LeftButton);
            EXPECT_EQ(clics, attendu);
        }
}

}  // namespace
