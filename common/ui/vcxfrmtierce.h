// Base of the modal third-level windows that a module window opens: the
// three-button bar of the dialogs (Fermer, Annuler, Valider in five
// layouts), the product line's background, and at its first activation the
// main window's banner switched low and the window sized by the hosting
// product. Built hidden with its drawing frozen; shown once laid out.
#pragma once

#include <QDialog>

#include "common/ui/vcxbars.h"

namespace zd {

class VcxFrmTierce : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int pCouleurFondCbo READ pCouleurFondCbo WRITE setPCouleurFondCbo)
  public:
    static constexpr int kMinWidth = 1010;
    static constexpr int kMinHeight = 579;

    explicit VcxFrmTierce(QWidget* parent = nullptr);
    ~VcxFrmTierce() override;

    int paffichageboutons() const { return paffichageboutons_; }
    void setPaffichageboutons(int v) { paffichageboutons_ = v; }
    bool pinit() const { return pinit_; }
    int pCouleurFondCbo() const { return pCouleurFondCbo_; }
    void setPCouleurFondCbo(int v) { pCouleurFondCbo_ = v; }
    bool pretaille() const { return pretaille_; }
    void setPretaille(bool v) { pretaille_ = v; }

    VcxCtrTroisCmdVal* vcxctrtroiscmdval1() const { return bar_; }
    VcxBtnCaption* ocmdstd1() const { return bar_->ocmdstd1(); }
    VcxBtnCaption* ocmdstd2() const { return bar_->ocmdstd2(); }
    VcxBtnCaption* ocmdstd3() const { return bar_->ocmdstd3(); }

    void mgestionboutons();
    // Products "K", "J", "PW": the size the hosting product gives its
    // windows; then out of the maximised state at the size it has.
    void mretaille();
    void queryUnload();

    // Members' initialisation, then init(); once, before the first show.
    void runInit();
    QColor backgroundColour() const;

    void setVisible(bool visible) override;
    void done(int r) override;

  protected:
    virtual void init();
    // First activation only: banner, size, buttons, unfreeze, show.
    virtual void activate();

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    VcxCtrTroisCmdVal* bar_;
    int paffichageboutons_ = 3;
    int pCouleurFondCbo_ = 1;
    bool pinit_ = true;
    bool pretaille_ = true;
    bool initDone_ = false;
};

}  // namespace zd
