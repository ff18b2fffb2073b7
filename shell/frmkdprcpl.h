// The main window frmkdprcpl: fills the host window with the banner and four
// picture buttons (selection, transfer, settings, quit). Its first
// activation runs the listing intake, then asks for the source packages when
// no transaction type has one yet. The treatments it starts belong to other
// subsystems and come in as hooks.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "common/ui/vcxfrmprincipale.h"
#include "common/ui/vcximgbtn.h"
#include "common/ui/vcxlabel.h"

namespace zd {

// Empty hooks do nothing and return.
struct FrmKdPrcplHooks {
    std::function<void()> pentree;   // the listing intake
    std::function<void()> pssource;  // the source set-up window, modal
    std::function<void()> pssel;     // the selection
    std::function<void()> ptransf;   // the transfer screen
    std::function<void()> psparam;   // the settings window, modal
    // Whether a row of ptr names a source; empty: ptrADesSources().
    std::function<bool()> ptrHasSource;
};

// Selects ptr (DATA folder of the start folder when it is not open) and
// tells whether a row has a non-empty source.
bool ptrADesSources();

// The message of the missing-source check (cp1252).
const std::string& messageSourcesManquantes();

// What the first activation does, without a window: intake once, then the
// missing-source check once (bell, message, set-up window).
class FrmKdPrcplLogique {
  public:
    explicit FrmKdPrcplLogique(FrmKdPrcplHooks hooks) : hooks_(std::move(hooks)) {}
    bool mlentree = false;
    bool mlwarn = false;
    // Steps after the base class's activation. An activation that arrives
    // while these run (a progress window closing) does nothing.
    void activation();
    const FrmKdPrcplHooks& hooks() const { return hooks_; }

  private:
    FrmKdPrcplHooks hooks_;
    bool enCours_ = false;
};

class FrmKdPrcpl : public VcxFrmPrincipale {
  public:
    // host: the Qt window of the host frame; nullptr makes the window its own
    // top-level frame (tests).
    FrmKdPrcpl(QMainWindow* host, FrmKdPrcplHooks hooks);
    ~FrmKdPrcpl() override;

    FrmKdPrcplLogique& logique() { return logique_; }
    bool mlentree() const { return logique_.mlentree; }
    bool mlwarn() const { return logique_.mlwarn; }

    VcxImgBtn* btnsele() const { return btn_[0]; }
    VcxImgBtn* vcximgbtn2() const { return btn_[1]; }
    VcxImgBtn* vcximgbtn3() const { return btn_[2]; }
    VcxImgBtn* vcximgbtn4() const { return btn_[3]; }
    VcxLabel* vcxlabel(int n) const { return lbl_.at(size_t(n - 1)); }

    // The border made fixed by Init: the user cannot resize the window by
    // its edges (a window that is its own frame gets a fixed-size frame).
    bool borderFixed() const { return borderFixed_; }

    // What ends the event loop (quit button, close request).
    void setFinBoucle(std::function<void()> fin) { finBoucle_ = std::move(fin); }
    // Quit: ends the loop, then the window goes.
    void quitter();

    void Activate() override;

  protected:
    void m_initbandeau() override;
    void Init() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void placer();

    QMainWindow* host_;
    FrmKdPrcplLogique logique_;
    std::array<VcxImgBtn*, 4> btn_{};
    std::array<VcxLabel*, 4> lbl_{};
    std::function<void()> finBoucle_;
    bool borderFixed_ = false;
};

// The window open now (goapp), nullptr when none.
FrmKdPrcpl* goapp();

// Opens the main window in the host window, shows it maximised and runs the
// event loop until the user quits or closes the host window. The window is
// released before returning.
void runFrmkdprcpl(QMainWindow* host, FrmKdPrcplHooks hooks);

}  // namespace zd
