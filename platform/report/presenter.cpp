#include "platform/report/presenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QWidget>
#include <memory>
#include <stdexcept>

namespace plat::report {

void QtPresenter::preview(const Document& doc, const PreviewRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    doc.setUpPage(printer);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&doc](QPrinter* p) { doc.paint(*p); });
    if (!request.closeCaption.empty()) {
        if (auto* bar = dialog.findChild<QToolBar*>()) {
            bar->addSeparator();
            QAction* close = bar->addAction(QString::fromStdString(request.closeCaption));
            close->setObjectName(QStringLiteral("closeAction"));
            QObject::connect(close, &QAction::triggered, &dialog, &QDialog::reject);
        }
    }
    if (request.maximized) dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

bool QtPresenter::print(const Document& doc, const PrintRequest& request) {
    std::unique_ptr<QWidget> window;
    if (request.inWindow) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QString::fromStdString(request.windowTitle));
        window->showMaximized();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QPrinter printer(QPrinter::HighResolution);
    doc.setUpPage(printer);
    if (request.prompt) {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    doc.paint(printer);
    return true;
}

void RecordingPresenter::record(const Document& doc, Shown s) {
    s.rows = doc.rowCount();
    s.layout = doc.layout().name;
    if (!folder_.empty()) {
        std::string path = folder_ + "/report-" + std::to_string(shown_.size() + 1) + ".pdf";
        s.pages = writePdf(doc, path);
        outputs_.push_back(path);
    }
    shown_.push_back(std::move(s));
}

void RecordingPresenter::preview(const Document& doc, const PreviewRequest& request) {
    Shown s;
    s.preview = true;
    s.title = request.title;
    s.closeCaption = request.closeCaption;
    s.maximized = request.maximized;
    record(doc, std::move(s));
}

bool RecordingPresenter::print(const Document& doc, const PrintRequest& request) {
    Shown s;
    s.prompt = request.prompt;
    s.maximized = request.inWindow;
    s.title = request.inWindow ? request.windowTitle : std::string();
    if (request.prompt && cancel_) {
        cancel_ = false;
        shown_.push_back(std::move(s));
        return false;
    }
    record(doc, std::move(s));
    return true;
}

namespace {
std::shared_ptr<Presenter>& installed() {
    static std::shared_ptr<Presenter> p;
    return p;
}
}  // namespace

Presenter& presenter() {
    auto& p = installed();
    if (!p) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
            QGuiApplication::platformName() == "offscreen")
            throw std::logic_error("no report presenter installed and no display to show reports");
        p = std::make_shared<QtPresenter>();
    }
    return *p;
}

std::shared_ptr<Presenter> setPresenter(std::shared_ptr<Presenter> impl) {
    auto previous = std::move(installed());
    installed() = std::move(impl);
    return previous;
}

}  // namespace plat::report
