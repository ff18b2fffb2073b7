#include "platform/report/designer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "platform/report/layout.h"

namespace plat::report {

namespace {

// The layout's JSON text in an editor; Save stays disabled while the text
// is no layout the engine reads, so a broken file is never written.
class TextDesigner : public LayoutDesigner {
  public:
    void edit(const std::string& hostPath, QWidget* frame, bool maximised) override {
        QFile in(QString::fromStdString(hostPath));
        QString text;
        if (in.open(QIODevice::ReadOnly)) text = QString::fromUtf8(in.readAll());
        QDialog dialog(frame);
        dialog.setWindowTitle(QString::fromStdString(hostPath));
        auto* layout = new QVBoxLayout(&dialog);
        auto* editor = new QPlainTextEdit(text, &dialog);
        auto* problem = new QLabel(&dialog);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, &dialog);
        layout->addWidget(editor);
        layout->addWidget(problem);
        layout->addWidget(buttons);
        auto check = [&] {
            try {
                parseLayout(editor->toPlainText().toStdString(), hostPath);
                problem->clear();
                buttons->button(QDialogButtonBox::Save)->setEnabled(true);
            } catch (const ReportError& e) {
                problem->setText(QString::fromStdString(e.what()));
                buttons->button(QDialogButtonBox::Save)->setEnabled(false);
            }
        };
        QObject::connect(editor, &QPlainTextEdit::textChanged, &dialog, check);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(buttons->button(QDialogButtonBox::Save), &QPushButton::clicked, &dialog,
                         [&] {
                             QSaveFile out(QString::fromStdString(hostPath));
                             if (out.open(QIODevice::WriteOnly)) {
                                 out.write(editor->toPlainText().toUtf8());
                                 if (out.commit()) editor->document()->setModified(false);
                             }
                         });
        check();
        if (maximised) dialog.setWindowState(Qt::WindowMaximized);
        dialog.exec();
    }
};

std::shared_ptr<LayoutDesigner>& installed() {
    static std::shared_ptr<LayoutDesigner> d;
    return d;
}

}  // namespace

LayoutDesigner& layoutDesigner() {
    if (!installed()) installed() = std::make_shared<TextDesigner>();
    return *installed();
}

std::shared_ptr<LayoutDesigner> setLayoutDesigner(std::shared_ptr<LayoutDesigner> impl) {
    auto previous = std::move(installed());
    installed() = std::move(impl);
    return previous;
}

}  // namespace plat::report
