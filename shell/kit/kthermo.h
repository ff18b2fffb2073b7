// The application's wait and progress windows: frmPatientez (two lines of
// text while a treatment runs), frmThermo with its bar cntthermo.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <string>

namespace zd {

// What the bar shows for a count: integer percentage, bar width, label
// text, and whether the label is white on navy (from 50 percent on). A
// maximum of 0 (sources without listings) shows as 0 percent.
struct AffichageThermo {
    int pourcent = 0;
    int largeurBarre = 0;
    std::string libelle;  // "" at 0 percent, else "%3d %"
    bool blancSurMarine = false;
};
AffichageThermo affichageThermo(double mncnt, double mncntmax, int largeurConteneur);

class CntThermo : public QFrame {
  public:
    explicit CntThermo(QWidget* parent = nullptr);
    double mncnt() const { return mncnt_; }
    double mncntmax() const { return mncntmax_; }
    int mnpourcent() const { return mnpourcent_; }
    void setcnt(double n) { mncnt_ = n; }
    void setcntmax(double n) { mncntmax_ = n; }
    void affiche();

    QFrame* shpFond() const { return fond_; }
    QFrame* shpThermo() const { return barre_; }
    QLabel* lblPourcent() const { return label_; }

  protected:
    void resizeEvent(QResizeEvent*) override;

  private:
    QFrame* fond_;
    QFrame* barre_;
    QLabel* label_;
    double mncnt_ = 0, mncntmax_ = 100;
    int mnpourcent_ = 0;
};

// Inside the main window, centred, no caption or control box, not movable.
class FrmThermo : public QDialog {
  public:
    explicit FrmThermo(QWidget* parent = nullptr);
    void setcnt(double n) { thermo_->setcnt(n); }
    void setcntmax(double n) { thermo_->setcntmax(n); }
    // Caption line, cp1252.
    void setlib(const std::string& text);
    // The argument is not used.
    void affiche(double = 0);

    QLabel* lblInfo() const { return info_; }
    CntThermo* Cntthermo() const { return thermo_; }

  private:
    QLabel* info_;
    CntThermo* thermo_;
};

class FrmPatientez : public QDialog {
  public:
    explicit FrmPatientez(QWidget* parent = nullptr);
    QLabel* lbl01() const { return lbl01_; }
    QLabel* lbl02() const { return lbl02_; }

  private:
    QLabel* lbl01_;
    QLabel* lbl02_;
};

// Frameless, title-less window flags of the two windows, set once.
Qt::WindowFlags drapeauxFenetreAttente();

// During a long treatment run from a button (transfer, preparation,
// photos, intake): lets the pending paint and timer events through, so
// the progress is seen and the windows closed just before are drawn
// over; what the user types or clicks meanwhile is dropped, as are the
// window manager's close requests. At most every 40 ms unless
// `maintenant`; nothing without a running QApplication.
void laisserPeindre(bool maintenant = false);

}  // namespace zd
