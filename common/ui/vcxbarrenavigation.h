// Record navigation bar: first, previous, next and last over one table or
// cursor, with the buttons that would lead nowhere greyed out. Four hidden
// commands carry the moves and the enabled states; four picture buttons
// mirror them.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>
#include <string>

#include "common/ui/vcximgbtn.h"

namespace zd {

// Picture names of the first, previous, next and last commands, prefixed
// with gvekimage (the product's tool-bar pictures).
inline constexpr const char* kBoTabDeb = "tabdeb.png";
inline constexpr const char* kBoTabPrec = "tabprec.png";
inline constexpr const char* kBoTabSuiv = "tabsuiv.png";
inline constexpr const char* kBoTabFin = "tabfin.png";

// A command of the hidden group: its enabled setter only stores the value
// and hands it to the picture button it drives.
class VcxCommandNavigation : public QPushButton {
    Q_OBJECT
  public:
    explicit VcxCommandNavigation(QWidget* parent = nullptr);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    void setMirror(VcxImgBtn* b) { mirror_ = b; }

  private:
    VcxImgBtn* mirror_ = nullptr;
    bool enabled_ = true;
};

class VcxGroupeNavigation : public QWidget {
    Q_OBJECT
  public:
    explicit VcxGroupeNavigation(QWidget* parent = nullptr);
    VcxCommandNavigation* cmdPremier;
    VcxCommandNavigation* cmdPrecedent;
    VcxCommandNavigation* cmdSuivant;
    VcxCommandNavigation* cmdDernier;
};

class VcxBarreNavigation : public QWidget {
    Q_OBJECT
  public:
    explicit VcxBarreNavigation(QWidget* parent = nullptr);

    std::string cpropnomtable;  // alias navigated; set before init()
    int pTailleimage = 1;       // 1: 24 pixels, 2: 20, other: 16
    int pPas = 3;
    int pEspaceCentral = 0;

    void activerpremierprecedent();
    void activerderniersuivant();
    void activerboutonsdebut();
    void activerboutonsfin();
    void maj_boutons();
    void mgestionimg();
    void mgestiontaille();
    void mgestionposition();
    void refresh() { mgestionimg(); }

    // The start of the bar: sizes, places, first record, button states.
    void init();

    // The moves, as the commands' clicks run them.
    void premier();
    void precedent();
    void suivant();
    void dernier();

    VcxGroupeNavigation* commandgroup1() const { return group_; }
    VcxImgBtn* cntPremier() const { return buttons_[0]; }
    VcxImgBtn* cntPrecedent() const { return buttons_[1]; }
    VcxImgBtn* cntSuivant() const { return buttons_[2]; }
    VcxImgBtn* cntDernier() const { return buttons_[3]; }

  private:
    void selectTable();
    void refreshWindow();
    std::array<VcxCommandNavigation*, 4> commands() const;

    VcxGroupeNavigation* group_;
    std::array<VcxImgBtn*, 4> buttons_{};
};

}  // namespace zd
