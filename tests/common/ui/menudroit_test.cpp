#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "common/ui/conventions.h"
#include "common/data/edition.h"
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

// The menu bar as pads, with its stack.
struct Menus : MenuStack {
    std::vector<std::vector<MenuPad>> stack;
    std::vector<MenuPad> bar{{"Fichiers"}, {"Biens"}};
    void push() override { stack.push_back(bar); }
    void pop() override {
        if (stack.empty()) return;
        bar = stack.back();
        stack.pop_back();
    }
    void replace(const std::vector<MenuPad>& pads) override { bar = pads; }
    QStringList titles() const {
        QStringList t;
        for (const MenuPad& p : bar) t << QString::fromStdString(p.prompt);
        return t;
    }
};

struct HostWindow : FenetreApplication {
    std::vector<std::string> calls;
    void showMaximized() override { calls.push_back("maximised"); }
    void hide() override { calls.push_back("hidden"); }
    void setFrameButtons(bool on) override { calls.push_back(on ? "buttons" : "no buttons"); }
};

struct ModiReportFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    std::shared_ptr<RecordingDesigner> designer = std::make_shared<RecordingDesigner>();
    std::shared_ptr<plat::report::LayoutDesigner> previous =
        plat::report::setLayoutDesigner(designer);
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
    QWidget window;
    Menus menus;
    HostWindow host;
    const QStringList editing{"\\<Fichiers", "\\<Edition", "\\<Affichage"};

    void SetUp() override {
        setMenuStack(&menus);
        setFenetreApplication(&host);
        window.show();
    }
    void TearDown() override {
        setMenuStack(nullptr);
        setFenetreApplication(nullptr);
        plat::report::setLayoutDesigner(previous);
    }
    QStringList barTitles() const { return menus.titles(); }
};

}  // namespace

TEST_F(ModiReportFixture, ProductsJAndL) {
    for (const char* product : {"J", "L"}) {
        globals().glogiciel = product;
        host.calls.clear();
        auto* holder = new QWidget(&window);
        holder->show();
        auto* modi = new VcxModiReport(holder);  // goes with its holder
        designer->during = [&](const std::string& path, QWidget* frame, bool maximised) {
            EXPECT_EQ(path, "/etats/liste.json");
            EXPECT_EQ(frame, nullptr);
            EXPECT_TRUE(maximised);
            EXPECT_FALSE(holder->isVisible());
            EXPECT_FALSE(holder->isEnabled());
            EXPECT_EQ(barTitles(), editing);
            EXPECT_EQ(menus.bar[2].accessKey, "Alt+V");
            EXPECT_EQ(menus.bar[2].status, "Modifications options");
            // The bar was pushed empty.
            ASSERT_EQ(menus.stack.size(), 1u);
            EXPECT_TRUE(menus.stack[0].empty());
        };
        modi->affiche_report("/etats/liste.json");
        EXPECT_TRUE(holder->isVisible()) << product;
        EXPECT_TRUE(holder->isEnabled()) << product;
        // The bar pushed empty comes back empty.
        EXPECT_TRUE(barTitles().isEmpty()) << product;
        EXPECT_TRUE(menus.stack.empty());
        EXPECT_FALSE(globals().gmodireport);
        EXPECT_TRUE(host.calls.empty());
        delete holder;
    }
}

TEST_F(ModiReportFixture, GeneralBranch) {
    for (const char* product : {"D", "PW"}) {
        globals().glogiciel = product;
        globals().gmodireport = false;
        host.calls.clear();
        menus.bar = {{"Fichiers"}, {"Biens"}};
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
            EXPECT_EQ(barTitles(), editing);
            EXPECT_TRUE(menus.stack.empty());  // not saved in this branch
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
            EXPECT_TRUE(host.calls.empty());
        else
            EXPECT_EQ(host.calls, (std::vector<std::string>{"maximised", "no buttons", "hidden"}));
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
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(globals().gmodireport);

    globals().accesfonctions = {{"10_16_00_00", true}};
    modi.affiche_report("/etats/liste.json");
    EXPECT_EQ(designer->calls, 1);
}
