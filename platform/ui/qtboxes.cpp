#include "platform/ui/qtboxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/cp1252.h"

namespace plat::ui {
namespace {

// Stored texts break lines with CR alone or CR LF.
QString display(std::string_view bytes) {
    QString s = qstringFromCp1252(bytes);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
        case Icon::Stop:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonDef {
    QMessageBox::StandardButton qt;
    int answer;
};

std::vector<ButtonDef> buttonsOf(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return {{QMessageBox::Ok, Ok}};
        case Buttons::OkCancel:
            return {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}};
        case Buttons::AbortRetryIgnore:
            return {{QMessageBox::Abort, Abort},
                    {QMessageBox::Retry, Retry},
                    {QMessageBox::Ignore, Ignore}};
        case Buttons::YesNoCancel:
            return {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}};
        case Buttons::YesNo:
            return {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}};
        case Buttons::RetryCancel:
            return {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}};
    }
    return {{QMessageBox::Ok, Ok}};
}

// Dialogs with a time-out are closed by a timer owned by the dialog.
void closeAfter(QDialog& dialog, int timeoutMs, bool& timedOut) {
    if (timeoutMs <= 0) return;
    auto* timer = new QTimer(&dialog);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &dialog, [&dialog, &timedOut] {
        timedOut = true;
        dialog.reject();
    });
    timer->start(timeoutMs);
}

}  // namespace

struct QtBoxes::Notice {
    QPointer<QLabel> label;
    QTimer timer;
};

QtBoxes::QtBoxes() : notice_(std::make_unique<Notice>()) {
    notice_->timer.setSingleShot(true);
    QObject::connect(&notice_->timer, &QTimer::timeout, [this] { clearNotice(); });
}

QtBoxes::~QtBoxes() {
    // The default instance can outlive the application; widgets may not.
    if (QCoreApplication::instance()) delete notice_->label.data();
}

int QtBoxes::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(qtIcon(request.icon), display(request.title), display(request.text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (request.systemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const auto defs = buttonsOf(request.buttons);
    std::vector<QPushButton*> buttons;
    for (const auto& d : defs) buttons.push_back(box.addButton(d.qt));
    const size_t def = request.defaultButton == DefaultButton::Third    ? 2
                       : request.defaultButton == DefaultButton::Second ? 1
                                                                        : 0;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
    // Escape answers like the run-time: Cancel where there is one, else the
    // single OK; Yes/No and Abort/Retry/Ignore need a real choice.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].answer == Cancel || request.buttons == Buttons::Ok)
            box.setEscapeButton(buttons[i]);
    }
    bool timedOut = false;
    closeAfter(box, request.timeoutMs, timedOut);
    box.exec();
    if (timedOut) return TimedOut;
    auto* clicked = box.clickedButton();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (buttons[i] == clicked) return defs[i].answer;
    }
    return defs.size() == 1 ? defs[0].answer : Cancel;
}

std::string QtBoxes::chooseFile(const FileRequest& request) {
    const QString filter = request.extension.empty()
                               ? QString()
                               : QStringLiteral("*.") + qstringFromCp1252(request.extension);
    const QString folder = qstringFromCp1252(request.initialFolder);
    const QString title = qstringFromCp1252(request.title);
    const QString path =
        request.save
            ? QFileDialog::getSaveFileName(QApplication::activeWindow(), title, folder, filter)
            : QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
    return cp1252FromQString(QDir::toNativeSeparators(path));
}

std::string QtBoxes::chooseFolder(const FolderRequest& request) {
    const QString path = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), qstringFromCp1252(request.title),
        qstringFromCp1252(request.initialFolder));
    return cp1252FromQString(QDir::toNativeSeparators(path));
}

std::optional<std::string> QtBoxes::inputValue(const InputRequest& request) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(display(request.title));
    dialog.setLabelText(display(request.prompt));
    dialog.setTextValue(qstringFromCp1252(request.defaultValue));
    bool timedOut = false;
    closeAfter(dialog, request.timeoutMs, timedOut);
    const int result = dialog.exec();
    if (timedOut) return request.defaultValue;
    if (result != QDialog::Accepted) return std::nullopt;
    return cp1252FromQString(dialog.textValue());
}

void QtBoxes::notice(std::string_view text, int timeoutMs) {
    if (!notice_->label) {
        notice_->label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        notice_->label->setMargin(12);
        notice_->label->setFrameStyle(QFrame::Box);
    }
    notice_->label->setText(display(text));
    notice_->label->adjustSize();
    notice_->label->show();
    if (timeoutMs > 0) {
        notice_->timer.start(timeoutMs);
    } else {
        notice_->timer.stop();
    }
}

void QtBoxes::clearNotice() {
    notice_->timer.stop();
    if (notice_->label) {
        notice_->label->hide();
        notice_->label->clear();
    }
}

void QtBoxes::bell() {
    QApplication::beep();
}

void QtBoxes::clearTypeahead() {
    // Keys waiting in the event queue are dropped, not delivered to the box.
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
}

std::string QtBoxes::currentNotice() const {
    if (!notice_->label || !notice_->label->isVisible()) return {};
    return cp1252FromQString(notice_->label->text());
}

}  // namespace plat::ui
