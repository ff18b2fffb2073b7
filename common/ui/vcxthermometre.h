// The product line's progress window of the first procedure file
// (Vcxthermometre): a caption and a bar with its maximum and value. And the
// installer that makes both sets of progress procedures show their windows
// and turn the mouse pointer into the hourglass.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>

#include "common/data/progression.h"

namespace zd {

class VcxThermometre : public QDialog, public Thermometre {
    Q_OBJECT
  public:
    explicit VcxThermometre(QWidget* parent = nullptr);
    QLabel* labelprocessWidget() const { return label_; }
    QProgressBar* progressbar() const { return barre_; }
    void release() override;

  protected:
    void redraw() override;
    void shown(bool visible) override;

  private:
    QLabel* label_;
    QProgressBar* barre_;
};

// Installs VcxThermometre, VcxThermoVek and the hourglass pointer for the
// progress procedures.
void installerFenetresProgression();

}  // namespace zd
