#include "shell/hostwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

#include "common/data/globals.h"
#include "support/qt_environment.h"

namespace {

QApplication& app() {
    return zdtest::application();
}

class Recorder : public zd::HostWindow {
  public:
    long long handle() const override { return 1; }
    std::string caption() const override { return {}; }
    void setCaption(const std::string&) override {}
    void setIcon(const std::string&) override {}
    void hide() override { calls += "hide;"; }
    void showMinimized() override { calls += "min;"; }
    void showMaximized() override { calls += "max;"; }
    void center() override {}
    void setFrameButtons(bool on) override { calls += on ? "buttons;" : "nobuttons;"; }
    void setReportMenu(bool on) override { calls += on ? "menu;" : "nomenu;"; }
    bool visible() const override { return false; }
    std::string calls;
};

TEST(Ghostwind, OrdersTrimmedAndInLowerCase) {
    const struct {
        const char* order;
        const char* calls;
    } cases[] = {
        {"cache", "hide;"},
        {"  CACHE ", "hide;"},
        {"Montre", "min;"},
        {"report-on", "nobuttons;menu;max;"},
        {"REPORT-OFF", "nomenu;hide;buttons;"},
        {"montrer", ""},
        {"", ""},
    };
    zd::globals().glcachehost = true;
    for (const auto& c : cases) {
        Recorder r;
        zd::ghostwind(r, c.order);
        EXPECT_EQ(r.calls, c.calls) << c.order;
    }
}

TEST(Ghostwind, DoesNothingWhenHostControlIsOff) {
    zd::globals().glcachehost = false;
    Recorder r;
    zd::setCurrentHost(&r);
    for (const char* o : {"cache", "montre", "report-on", "report-off"}) {
        zd::ghostwind(r, o);
        zd::ghostwind(nullptr, 0, o);
    }
    EXPECT_EQ(r.calls, "");
    zd::globals().glcachehost = true;
    zd::ghostwind(nullptr, 0, "cache");
    EXPECT_EQ(r.calls, "hide;");
    zd::setCurrentHost(nullptr);
}

TEST(QtHost, HidesShowsAndCarriesTheReportMenu) {
    app();
    zd::globals().glcachehost = true;
    zd::QtHostWindow host;
    host.setCaption("Zelbor Diffusion - v. 2.40");
    EXPECT_EQ(host.window()->windowTitle().toStdString(), "Zelbor Diffusion - v. 2.40");
    zd::ghostwind(host, "montre");
    EXPECT_TRUE(host.window()->isMinimized());
    zd::ghostwind(host, "report-on");
    EXPECT_TRUE(host.visible());
    EXPECT_FALSE(host.window()->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_EQ(host.window()->menuBar()->actions().size(), 1);
    EXPECT_EQ(host.window()->menuBar()->actions()[0]->text().toStdString(), "&Affichage");
    zd::ghostwind(host, "report-off");
    EXPECT_TRUE(host.window()->menuBar()->actions().isEmpty());
    EXPECT_FALSE(host.visible());
    EXPECT_TRUE(host.window()->windowFlags() & Qt::WindowCloseButtonHint);
}

// A key sent to a field: true when the field saw it.
bool reaches(QWidget& w, int key) {
    struct Probe : QObject {
        bool seen = false;
        int key = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key)
                seen = true;
            return false;
        }
    } probe;
    probe.key = key;
    w.installEventFilter(&probe);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    w.removeEventFilter(&probe);
    return probe.seen;
}

TEST(QtHost, EscapeAndF1AreSwallowedEverywhere) {
    app();
    QLineEdit field;
    EXPECT_TRUE(reaches(field, Qt::Key_Escape));
    QObject* filter = zd::swallowEscapeAndF1();
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(reaches(field, Qt::Key_Escape));
    EXPECT_FALSE(reaches(field, Qt::Key_F1));
    EXPECT_TRUE(reaches(field, Qt::Key_A));
    delete filter;
    EXPECT_TRUE(reaches(field, Qt::Key_F1));
}

}  // namespace
