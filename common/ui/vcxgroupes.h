// Grouping controls: yes/no option groups, a labelled group of three check
// boxes, the titled block panel, the hidden page marker and the themed tab
// control.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "common/ui/vcxchkstd.h"
#include "common/ui/vcxlabel.h"

namespace zd {

// An option group of fixed captions; its value is the number of the chosen
// option, 1 by default.
class VcxOptionsFixes : public QWidget {
    Q_OBJECT
  public:
    int value() const;
    void setValue(int v);
    QRadioButton* option(int n) const { return buttons_.at(size_t(n - 1)); }

  signals:
    void InteractiveChange();
    void Click();

  protected:
    VcxOptionsFixes(const QStringList& captions, QWidget* parent);

  private:
    std::vector<QRadioButton*> buttons_;
};

// 1 yes, 2 no.
class VcxOuiNon : public VcxOptionsFixes {
    Q_OBJECT
  public:
    explicit VcxOuiNon(QWidget* parent = nullptr);
};

// 1 yes, 2 no, 3 all.
class VcxOuiNonTous : public VcxOptionsFixes {
    Q_OBJECT
  public:
    explicit VcxOuiNonTous(QWidget* parent = nullptr);
};

class VcxOptChk : public QWidget {
    Q_OBJECT
  public:
    explicit VcxOptChk(QWidget* parent = nullptr);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    // Gives the three check boxes the value n (0 clears, 1 ticks).
    void mraz(double n);

    VcxLabel* lblLibelle;
    VcxChkStd* chkOpt1;
    VcxChkStd* chkOpt2;
    VcxChkStd* chkOpt3;

  private:
    bool enabled_ = true;
};

class VcxBloc : public QWidget {
    Q_OBJECT
  public:
    explicit VcxBloc(QWidget* parent = nullptr);
    // The background takes gintfondbloc, or the light grey when it is blank.
    void init();
    QColor backgroundColour() const;

    QFrame* shFond;
    VcxLabel* lblTitre;
    QLabel* imgStd;
};

class VcxPage : public QLabel {
    Q_OBJECT
  public:
    explicit VcxPage(QWidget* parent = nullptr);
    int pageorder = 0;
};

// Tab bar drawing each tab in the colours the tab control gave it.
class VcxOngletBar : public QTabBar {
    Q_OBJECT
  public:
    explicit VcxOngletBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    struct Look {
        QColor background{255, 255, 255};
        QColor caption{0, 0, 0};
        bool bold = false;
    };
    void setLook(int index, const Look& look);
    Look look(int index) const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    QSize tabSizeHint(int index) const override;

  private:
    std::vector<Look> looks_;
};

class VcxOnglet : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPages = 10;
    explicit VcxOnglet(QWidget* parent = nullptr);

    int pagecount = 4;  // tabs shown, 1 to 10; read by init()
    int activepage() const { return activepage_; }
    void setActivepage(int n);
    // True while a tab's own activation writes activepage.
    bool pActivateEnCours = false;
    std::array<std::string, kPages> pcodeaccespage;  // _pcodeaccespage1 .. 10

    void init();
    // Draws tab n as the active one and the others plain.
    void mcouleurpage(int n);

    QTabWidget* pageframe() const { return pageframe_; }
    VcxOngletBar* tabBar() const { return bar_; }
    QWidget* page(int n) const;
    QFrame* shCadre() const { return shCadre_; }

  signals:
    // activepage changed; pActivateEnCours tells whether the tab itself did it.
    void activepageChanged(int page);
    void RightClick();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void activated(int index);

    QFrame* shCadre_;
    QTabWidget* pageframe_;
    VcxOngletBar* bar_;
    std::vector<QWidget*> pages_;
    int activepage_ = 1;
};

}  // namespace zd
