// Base of the module windows that the management products open over their
// main window: maximised, the main banner switched to its low panel, a bar
// of up to three captioned buttons, an entry in the hosting product's
// Window menu, the module bar link, the product line's background and the
// F5 reload of the SQL parameter tables. Built hidden with its drawing
// frozen; resized, laid out and shown at its first activation.
#pragma once

#include <QDialog>
#include <QFrame>
#include <functional>
#include <string>

#include "common/ui/vcxbars.h"
#include "common/ui/vcxbtncaption.h"
#include "platform/xbase/value.h"

namespace zd {

class VcxFrmSecond : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int pCouleurFondCbo READ pCouleurFondCbo WRITE setPCouleurFondCbo)
  public:
    static constexpr int kMinWidth = 1010;
    static constexpr int kMinHeight = 579;

    explicit VcxFrmSecond(QWidget* parent = nullptr);
    ~VcxFrmSecond() override;

    int nbcmdval = 2;
    int mn_formulaire = 0;
    int tnniveau = 1;
    bool ya_une_barre = true;
    bool dessine_barre = false;
    double mnres_ecr = 0;
    double mnres_ecrh = 0;
    int pn_num_ecr = 0;
    bool pinit() const { return pinit_; }
    int pCouleurFondCbo() const { return pCouleurFondCbo_; }
    void setPCouleurFondCbo(int v) { pCouleurFondCbo_ = v; }

    QFrame* shFondGris() const { return gris_; }
    QFrame* ShFondBlanc() const { return blanc_; }
    VcxBtnCaption* CmdOK() const { return ok_; }
    VcxBtnCaption* CmdAnnuler() const { return annuler_; }
    VcxBtnCaption* CmdAppliquer() const { return appliquer_; }
    VcxImagesUtiles* cntImagesUtiles() const { return images_; }

    // The screen the ratios are taken from (tests); default the primary one.
    void setTailleEcran(QSize s) { ecran_ = s; }

    void paramobjet();
    void parampos(const QString& name);
    void menu_fenetre();
    void enlever_barre_menu();
    void decochage_barre();
    void reconstruire_menu();
    void mretaille();
    void KeyPress(int nKeyCode, int nShiftAltCtrl);
    void Deactivate();
    void QueryUnload();
    // tcMin is not read; tcNumModule: the module's number in the module bar
    // when it is a number.
    void Init(const xbase::Value& tcMin = {}, const xbase::Value& tcNumModule = {});
    bool initDone() const { return initDone_; }
    // No button is left to close the window (an 800-pixel screen): the
    // window then takes a close box and Escape.
    bool fermetureSecours() const { return secours_; }
    QColor backgroundColour() const;

    // The hosting product's parts: the error program installed at Load
    // (none when "dev.opt" is in the current folder), the rights applied to
    // a window, the timers of the module bar.
    static void setErreurHote(std::function<void()> install);
    static void setPrInitDroits(std::function<void(bool, const std::string&)> apply);

    void setVisible(bool visible) override;

  protected:
    // Module bar member btModule of the windows built on the class.
    virtual bool pbBtFonctions() const { return false; }
    virtual void timer1() {}
    virtual void Activate();

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    QFrame* gris_;
    QFrame* blanc_;
    VcxBtnCaption* ok_;
    VcxBtnCaption* annuler_;
    VcxBtnCaption* appliquer_;
    VcxImagesUtiles* images_;
    QSize ecran_;
    int pCouleurFondCbo_ = 2;
    bool pinit_ = true;
    bool initDone_ = false;
    bool secours_ = false;
};

}  // namespace zd
