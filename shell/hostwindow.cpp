#include "shell/hostwindow.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include "common/data/globals.h"
#include "platform/text/case.h"
#include "platform/ui/cp1252.h"
#include "shell/kit/texte.h"

namespace zd {

namespace {

HostWindow*& hostSlot() {
    static HostWindow* h = nullptr;
    return h;
}

// Escape and F1 do nothing anywhere outside development mode.
class KeySwallower : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride) {
            int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_F1) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void setCurrentHost(HostWindow* host) {
    hostSlot() = host;
}
HostWindow* currentHost() {
    return hostSlot();
}

void ghostwind(HostWindow& host, std::string_view order) {
    if (!globals().glcachehost) return;
    std::string o = plat::text::lowerAscii(alltrim(order));
    if (o == "cache") {
        host.hide();
    } else if (o == "montre") {
        host.showMinimized();
    } else if (o == "report-on") {
        // Flags first: changing them hides a shown Qt window.
        host.setFrameButtons(false);
        host.setReportMenu(true);
        host.showMaximized();
    } else if (o == "report-off") {
        host.setReportMenu(false);
        host.hide();
        host.setFrameButtons(true);
    }
}

void ghostwind(const void*, long long, std::string_view order) {
    if (HostWindow* h = currentHost()) ghostwind(*h, order);
}

QtHostWindow::QtHostWindow() : window_(std::make_unique<QMainWindow>()) {}
QtHostWindow::~QtHostWindow() = default;
QMainWindow* QtHostWindow::window() const {
    return window_.get();
}

long long QtHostWindow::handle() const {
    return static_cast<long long>(window_->winId());
}

std::string QtHostWindow::caption() const {
    return plat::ui::cp1252FromQString(window_->windowTitle());
}

void QtHostWindow::setCaption(const std::string& caption) {
    window_->setWindowTitle(plat::ui::qstringFromCp1252(caption));
}

void QtHostWindow::setIcon(const std::string& file) {
    window_->setWindowIcon(QIcon(plat::ui::qstringFromCp1252(file)));
}

void QtHostWindow::hide() {
    window_->hide();
}
void QtHostWindow::showMinimized() {
    window_->showMinimized();
}
void QtHostWindow::showMaximized() {
    window_->showMaximized();
}

void QtHostWindow::center() {
    QScreen* screen = window_->screen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QRect frame = window_->frameGeometry();
    frame.moveCenter(area.center());
    window_->move(frame.topLeft());
}

void QtHostWindow::setFrameButtons(bool on) {
    Qt::WindowFlags flags = window_->windowFlags();
    const Qt::WindowFlags buttons =
        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
    window_->setWindowFlags(on ? (flags | buttons) : (flags & ~buttons));
}

void QtHostWindow::setReportMenu(bool on) {
    QMenuBar* bar = window_->menuBar();
    bar->clear();
    if (!on) {
        bar->hide();
        return;
    }
    QMenu* view = bar->addMenu(QString::fromUtf8("&Affichage"));
    view->menuAction()->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    view->menuAction()->setStatusTip(QString::fromUtf8("Modifications options"));
    bar->show();
}

bool QtHostWindow::visible() const {
    return window_->isVisible();
}

QObject* swallowEscapeAndF1() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    auto* filter = new KeySwallower(app);
    app->installEventFilter(filter);
    return filter;
}

}  // namespace zd
