/*
 * Shows a caption and a bar in a dialog that stays on top, and plugs that dialog into the progress
 * procedures. The installer registers a factory that makes a new dialog at each call, then the
 * second window family, then the mouse pointer handler. The dialog keeps no progress figures of
 * its own: redraw copies caption, maximum and value from its Thermometre base.
 */
#include "common/ui/vcxthermometre.h"

#include <QApplication>
#include <QCursor>
#include <QVBoxLayout>

#include "common/ui/conventions.h"
#include "common/ui/vcxselection.h"

namespace zd {

VcxThermometre::VcxThermometre(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Veuillez patienter !"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    auto* l = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName("labelprocess");
    barre_ = new QProgressBar(this);
    barre_->setObjectName("progressbar");
    barre_->setTextVisible(false);
    l->addWidget(label_);
    l->addWidget(barre_);
    setFixedWidth(320);
}

void VcxThermometre::redraw() {
    label_->setText(fromCp1252(labelprocess()));
    // The maximum goes first because QProgressBar ignores a value outside its current range.
    barre_->setMaximum(max());
    barre_->setValue(value());
}

void VcxThermometre::shown(bool visible) {
    QDialog::setVisible(visible);
}

void VcxThermometre::release() {
    close();
}

void installerFenetresProgression() {
    setFabriqueThermometre([] { return std::make_unique<VcxThermometre>(); });
    installerThermoVek();
    setPointeurSouris([](Pointeur p) {
        // One hourglass of ours at a time, whatever the number of windows
        // opened, so the default pointer comes back in one step.
        static bool sablier = false;
        if (p == Pointeur::Sablier && !sablier) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            sablier = true;
        } else if (p == Pointeur::Defaut && sablier) {
            QApplication::restoreOverrideCursor();
            sablier = false;
        }
    });
}

}  // namespace zd
