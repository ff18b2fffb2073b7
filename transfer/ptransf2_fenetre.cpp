#include "transfer/ptransf2_fenetre.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/ui/conventions.h"
#include "shell/kit/kthermo.h"

namespace zd {

namespace {

// A box asked during the run (the rejected listings' question) hands the
// focus back to the screen behind on closing, and the window manager
// stacks that screen over this window: it is brought back on top, so
// the run is seen.
class CadreTransfert : public QDialog {
  public:
    using QDialog::QDialog;

  protected:
    bool event(QEvent* e) override {
        const bool traite = QDialog::event(e);
        if (e->type() == QEvent::WindowUnblocked && isVisible()) {
            raise();
            activateWindow();
        }
        return traite;
    }
};

}  // namespace

FenetreTransfert::FenetreTransfert(QWidget* parent, Systeme systeme)
    : Ptransf2(std::move(systeme)) {
    // No close box, no minimise or maximise: the driver closes it.
    frm_ = std::make_unique<CadreTransfert>(
        parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frm_->setObjectName(QStringLiteral("frmTransf"));
    frm_->setWindowTitle(QStringLiteral("Ecran"));
    frm_->setModal(false);
    auto* layout = new QVBoxLayout(frm_.get());
    edt_ = new QPlainTextEdit(frm_.get());
    edt_->setObjectName(QStringLiteral("EdtInfo"));
    edt_->setReadOnly(true);
    quitter_ = new QPushButton(QStringLiteral("Quitter"), frm_.get());
    quitter_->setObjectName(QStringLiteral("Command1"));
    QObject::connect(quitter_, &QPushButton::clicked, frm_.get(), &QDialog::close);
    layout->addWidget(edt_);
    layout->addWidget(quitter_);
    frm_->resize(480, 320);
    // Centred across the window that opened it, its top 10 pixels below
    // that window's top.
    if (parent) {
        const QRect g = parent->window()->geometry();
        frm_->move(g.left() + (g.width() - frm_->width()) / 2, g.top() + 10);
    }
}

FenetreTransfert::~FenetreTransfert() = default;

void FenetreTransfert::rafraichir() {
    frm_->setWindowTitle(fromCp1252(caption()));
    QString text = fromCp1252(EdtInfo());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edt_->setPlainText(text);
    edt_->moveCursor(QTextCursor::End);
    edt_->ensureCursorVisible();
    edt_->setFocus();
    edt_->repaint();
    laisserPeindre();
}

void FenetreTransfert::show() {
    Ptransf2::show();
    frm_->show();
    frm_->raise();
    rafraichir();
}

void FenetreTransfert::close() {
    Ptransf2::close();
    frm_->close();
}

}  // namespace zd
