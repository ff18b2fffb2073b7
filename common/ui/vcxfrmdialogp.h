// Base of the small modal dialogs: centred, always on top, with the
// three-button bar along the bottom. It is built hidden with its drawing
// frozen and shown once complete at its first activation; closing detaches
// every list of the window from its row source.
#pragma once

#include <QDialog>
#include <functional>

#include "common/ui/vcxbars.h"

namespace zd {

class VcxFrmDialogP : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int pCouleurFondCbo READ pCouleurFondCbo WRITE setPCouleurFondCbo)
  public:
    // The parent defaults to the active top-level window.
    explicit VcxFrmDialogP(QWidget* parent = nullptr);
    ~VcxFrmDialogP() override;

    int paffichageboutons() const { return paffichageboutons_; }
    void setPaffichageboutons(int v) { paffichageboutons_ = v; }
    bool pinit() const { return pinit_; }
    int pCouleurFondCbo() const { return pCouleurFondCbo_; }
    void setPCouleurFondCbo(int v) { pCouleurFondCbo_ = v; }

    VcxCtrTroisCmdVal* vcxctrtroiscmdval1() const { return bar_; }
    VcxBtnCaption* ocmdstd1() const { return bar_->ocmdstd1(); }
    VcxBtnCaption* ocmdstd2() const { return bar_->ocmdstd2(); }
    VcxBtnCaption* ocmdstd3() const { return bar_->ocmdstd3(); }

    // Shows and places the three buttons by paffichageboutons.
    void mgestionboutons();
    // Empties the row source of every drop-down list and list of the window,
    // at any depth.
    void queryUnload();

    // Members' initialisation, then init(); runs once, before the window is
    // first shown (show() and exec() run it when the creator did not).
    void runInit();
    bool initDone() const { return initDone_; }

    // Background colour set by init().
    QColor backgroundColour() const;

    // Product "K" asks its main menu to come back when one of these dialogs
    // goes and fewer than three windows are left open; the host installs it.
    static void setMenuReactivation(std::function<void()> reactivate);

    void setVisible(bool visible) override;
    void done(int r) override;

  protected:
    // Icon, background and button layout. A dialog may replace it.
    virtual void init();
    // Icon and background alone.
    void initFond();
    // First activation: drawing unfrozen, window shown.
    virtual void activate();
    // The menu reactivation of product "K" when the window goes (the
    // dialogs only).
    void setReactivationMenu(bool on) { reactivationMenu_ = on; }

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    VcxCtrTroisCmdVal* bar_;
    int paffichageboutons_ = 3;
    int pCouleurFondCbo_ = 1;
    bool pinit_ = true;
    bool initDone_ = false;
    bool reactivationMenu_ = true;
};

}  // namespace zd
