#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "common/ui/conventions.h"
#include "common/ui/fenetrehote.h"
#include "common/ui/vcxmenudroit.h"
#include "platform/report/designer.h"
#include "platform/ui/scriptedboxes.h"
#include "ui_support.h"

using namespace zd;

namespace {

// Once the menu is open: picks entry n (0-based), or dismisses it with
// Escape (n < 0), or lets deactivatemenu close it (n == kDeactivate).
constexpr int kDeactivate = -2;
void answerMenu(VcxMenuDroit* m, int n) {
    QTimer::singleShot(0, m, [m, n] {
        QMenu* menu = m->menuOuvert();
        if (!menu || !menu->isVisible()) return answerMenu(m, n);
        if (n == kDeactivate) return m->deactivatemenu();
        if (n < 0) return QTest::keyClick(menu, Qt::Key_Escape);
        menu->setActiveAction(menu->actions().at(n));
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

}  // namespace

TEST(MenuDroit, ShowmenuResults) {
    VcxMenuDroit m;
    std::vector<std::string> ran;
    for (const char* name : {"defaut", "ouvrir", "imprimer"})
        m.registerAction(name, [&ran, name] { ran.push_back(name); });
    const TableauMenu oneColumn{{"\\<Ouvrir"}, {"Imprimer"}};
    const TableauMenu twoColumns{{"Ouvrir", "ouvrir"}, {"Imprimer", " "}, {"Effacer", "DO x.prg"}};
    struct Case {
        const char* what;
        TableauMenu menu;
        int pick;
        std::string defaut;
        bool result;
        std::vector<std::string> ran;
    } cases[] = {
        {"no rows", {}, 0, "defaut", false, {}},
        {"one column: default action", oneColumn, 1, "defaut", true, {"defaut"}},
        {"one column, no default", oneColumn, 0, "", false, {}},
        {"row's own action", twoColumns, 0, "defaut", true, {"ouvrir"}},
        {"empty action: default", twoColumns, 1, "defaut", true, {"defaut"}},
        {"empty action, no default", twoColumns, 1, "", false, {}},
        {"text of no registered action runs nothing", twoColumns, 2, "defaut", false, {}},
        {"dismissed", twoColumns, -1, "defaut", false, {}},
        {"closed by deactivatemenu", oneColumn, kDeactivate, "defaut", false, {}},
    };
    for (const auto& c : cases) {
        ran.clear();
        if (!c.menu.empty()) answerMenu(&m, c.pick);
        EXPECT_EQ(m.showmenu(c.menu, {}, c.defaut), c.result) << c.what;
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(m.menuOuvert(), nullptr) << c.what;
    }
}

TEST(MenuDroit, PromptsAndAccessKeys) {
    VcxMenuDroit m;
    QStringList prompts;
    QTimer::singleShot(0, &m, [&] {
        QMenu* menu = m.menuOuvert();
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) prompts << a->text();
        menu->close();
    });
    EXPECT_FALSE(m.showmenu({{"\\<Ouvrir"}, {"Fiche & photos"}}, {}, "x"));
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("&Ouvrir"), QStringLiteral("Fiche && photos")}));
}

namespace {

struct RecordingDesigner : plat::report::LayoutDesigner {
    std::function<void(const std::string&, QWidget*, bool)> during;
    int calls = 0;
    void edit(const std::string& path, QWidget* frame, bool maximised) override {
        ++calls;
        if (during) during(path, frame, maximised);
    }
};

struct ModiReportFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    std::shared_ptr<RecordingDesigner> designer = std::make_shared<RecordingDesigner>();
    std::shared_ptr<plat::report::LayoutDesigner> previous =
        plat::report::setLayoutDesigner(designer);
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
    QWidget window;
    QMenuBar bar;
    std::vector<int> hostCommands;

    void SetUp() override {
        bar.addMenu(QStringLiteral("Fichiers"));
        bar.addMenu(QStringLiteral("Biens"));
        setBarreMenus(&bar);
        setMontrerFenetreHote([this](int c) { hostCommands.push_back(c); });
        window.show();
    }
    void TearDown() override {
        setBarreMenus(nullptr);
        setMontrerFenetreHote(nullptr);
        plat::report::setLayoutDesigner(previous);
    }
    QStringList barTitles() const {
        QStringList t;
        for (QAction* a : bar.actions()) t << a->text();
        return t;
    }
};

}  // namespace

TEST_F(ModiReportFixture, ProductsJAndL) {
    for (const char* product : {"J", "L"}) {
        globals().glogiciel = product;
        hostCommands.clear();
        auto* holder = new QWidget(&window);
        holder->show();
        auto* modi = new VcxModiReport(holder);  // goes with its holder
        designer->during = [&](const std::string& path, QWidget* frame, bool maximised) {
            EXPECT_EQ(path, "/etats/liste.json");
            EXPECT_EQ(frame, nullptr);
            EXPECT_TRUE(maximised);
            EXPECT_FALSE(holder->isVisible());
            EXPECT_FALSE(holder->isEnabled());
            EXPECT_EQ(barTitles(), (QStringList{"&File", "&Edit", "Affichage"}));
            EXPECT_EQ(bar.actions().at(2)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_V));
            EXPECT_EQ(bar.actions().at(2)->statusTip(), QStringLiteral("Modifications options"));
            EXPECT_EQ(barreMenus()->profondeur(), 1u);
        };
        modi->affiche_report("/etats/liste.json");
        EXPECT_TRUE(holder->isVisible()) << product;
        EXPECT_TRUE(holder->isEnabled()) << product;
        // The bar pushed empty comes back empty.
        EXPECT_TRUE(barTitles().isEmpty()) << product;
        EXPECT_EQ(barreMenus()->profondeur(), 0u);
        EXPECT_FALSE(globals().gmodireport);
        EXPECT_TRUE(hostCommands.empty());
        delete holder;
    }
}

TEST_F(ModiReportFixture, GeneralBranch) {
    for (const char* product : {"D", "PW"}) {
        globals().glogiciel = product;
        globals().gmodireport = false;
        hostCommands.clear();
        VcxModiReport modi(&window);
        designer->during = [&](const std::string&, QWidget* frame, bool maximised) {
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame, modi.fenetreEdition());
            EXPECT_FALSE(maximised);
            EXPECT_EQ(frame->windowTitle(), QStringLiteral("Modification des Etats"));
            EXPECT_TRUE(frame->isVisible());
            EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
            EXPECT_FALSE(window.isVisible());
            EXPECT_FALSE(window.isEnabled());
            EXPECT_TRUE(globals().gmodireport);
            EXPECT_EQ(barTitles(), (QStringList{"&File", "&Edit", "Affichage"}));
            // Escape and Ctrl+F9 do nothing during the edit.
            QTest::keyClick(frame, Qt::Key_Escape);
            QTest::keyClick(frame, Qt::Key_F9, Qt::ControlModifier);
            EXPECT_TRUE(frame->isVisible());
        };
        modi.affiche_report("/etats/liste.json");
        EXPECT_TRUE(window.isVisible()) << product;
        EXPECT_TRUE(window.isEnabled()) << product;
        EXPECT_TRUE(barTitles().isEmpty()) << product;  // left empty for the host
        EXPECT_TRUE(globals().gmodireport) << product;
        EXPECT_EQ(modi.fenetreEdition(), nullptr);
        if (std::string(product) == "PW")
            EXPECT_TRUE(hostCommands.empty());
        else
            EXPECT_EQ(hostCommands, (std::vector<int>{3, 0}));
    }
    EXPECT_EQ(designer->calls, 2);
}

TEST_F(ModiReportFixture, RefusedRightOnlyShowsTheMessage) {
    globals().glogiciel = "K";
    globals().gcacces = "O";
    globals().GcCodeGest = "MARIE";
    globals().accesfonctions = {{"10_16_00_00", false}};
    VcxModiReport modi(&window);
    const QStringList before = barTitles();
    boxes->answer(plat::ui::Ok);
    modi.affiche_report("/etats/liste.json");
    EXPECT_EQ(designer->calls, 0);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Modification impossible");
    EXPECT_EQ(boxes->shown()[0].text,
              zd::toCp1252(QString::fromUtf8("vous n'avez pas les droits pour modifier les états.")));
    EXPECT_EQ(boxes->shown()[0].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(barTitles(), before);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(hostCommands.empty());
    EXPECT_FALSE(globals().gmodireport);

    globals().accesfonctions = {{"10_16_00_00", true}};
    modi.affiche_report("/etats/liste.json");
    EXPECT_EQ(designer->calls, 1);
}
