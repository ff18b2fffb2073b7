// Display classes of the library: the selection counter vcxselection
// ("marked / all" of a cursor whose rows carry a logical mark), the
// twenty-square progress window vcxthermovek, and the panel layout
// vcxthermonew.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <array>
#include <string>
#include <string_view>

#include "common/data/thermovek.h"
#include "common/ui/vcxlabel.h"

namespace xbase {
class Cursor;
}

namespace zd {

// The marked rows (field selection true) and all rows of the cursor, not
// deleted, under its filter; the pointer is left where the walk ends.
struct ComptesSelection {
    long long selectionnes = 0;
    long long total = 0;
};
ComptesSelection compterSelection(xbase::Cursor& c);

class VcxSelection : public QFrame {
    Q_OBJECT
  public:
    explicit VcxSelection(QWidget* parent = nullptr);

    std::string McFicSelection;
    long long npropNbreSelect = 0;
    long long npropNbreTotal = 0;

    // Takes the cursor (it becomes current), counts and goes to its first
    // row; the labels wait for Refresh. The labels' left edges follow the
    // screen width (layout drawn for 800 pixels); largeurEcran 0: the
    // primary screen's. Without an alias nothing is counted.
    void Init(std::string_view alias, int largeurEcran = 0);
    // Counts again unless sansCompter, shows both numbers, and puts the
    // pointer back on its row (the first row when it was on none).
    void Refresh(bool sansCompter = false);

    VcxLabel* LblNbreSelect() const { return select_; }
    VcxLabel* lblTrait() const { return trait_; }
    VcxLabel* LblNbreTotal() const { return total_; }

  private:
    void compter();
    VcxLabel* select_;
    VcxLabel* trait_;
    VcxLabel* total_;
};

// Always on top, centred, no close, maximise or minimise button.
class VcxThermoVek : public QDialog, public ThermoVek {
    Q_OBJECT
  public:
    explicit VcxThermoVek(QWidget* parent = nullptr);

    VcxLabel* LabelProcess() const { return label1_; }
    QFrame* Shape16() const { return cadre_; }
    // Square k, 1 to 20 from left to right.
    QFrame* Carre(int k) const { return carres_.at(size_t(k - 1)); }
    VcxLabel* LabelProcess2() const { return label2_; }

    void release() override;

  protected:
    void redraw() override;
    void shown(bool visible) override;

  private:
    VcxLabel* label1_;
    QFrame* cadre_;
    std::array<QFrame*, kCarres> carres_{};
    VcxLabel* label2_;
};

// Makes the second procedure file's progress procedures show VcxThermoVek.
void installerThermoVek();

// A progress panel layout without code.
class VcxThermoNew : public QWidget {
    Q_OBJECT
  public:
    explicit VcxThermoNew(QWidget* parent = nullptr);
    QFrame* convert() const { return convert_; }
    QLabel* Image1() const { return image_; }
    QLabel* mess() const { return mess_; }
    QFrame* barre() const { return barre_; }

  private:
    QFrame* convert_;
    QLabel* image_;
    QLabel* mess_;
    QFrame* barre_;
};

}  // namespace zd
