// Base of a product's main window: fills its host window, carries the
// banner, a six-panel status bar and two lines, and in SQL mode reloads the
// parameter-table cursors on F5.
#pragma once

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "common/ui/conventions.h"
#include "common/ui/vcxbandeauzelbor.h"

namespace zd {

// The frame the run-time environment gave the program, as the main window
// base sees it; the application frame provides it (a plain widget when
// there is none).
class HostFrame {
  public:
    virtual ~HostFrame() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Drawing frozen while the window is built.
    virtual void setDrawingFrozen(bool frozen) = 0;
    // Visual themes of the host window.
    virtual void setThemed(bool themed) = 0;
    // Frame of the host window; each call sets the flags once.
    virtual void setFrame(bool closable, bool maximiseButton, bool minimiseButton,
                          bool movable) = 0;
};

// A top-level widget as host frame.
class WidgetHostFrame : public HostFrame {
  public:
    explicit WidgetHostFrame(QWidget* w) : w_(w) {}
    int width() const override;
    int height() const override;
    void setDrawingFrozen(bool frozen) override;
    void setThemed(bool themed) override;
    void setFrame(bool closable, bool maximiseButton, bool minimiseButton, bool movable) override;

  private:
    QWidget* w_;
};

// What F5 calls. StopTimer/StartTimer belong to the hosting product (this
// application has no timers: they do nothing); the two reloads are the
// parameter-table cursors of goSQLm, installed by whoever provides them.
struct RechargementParametres {
    std::function<void()> StopTimer;
    std::function<void()> StartTimer;
    std::function<void()> mCloseTables;
    std::function<void()> mOpenTables;
};
RechargementParametres& rechargementParametres();

// Key code of F5 as the run-time's KeyPress gives it.
inline constexpr int kToucheF5 = -4;

// F5 in SQL mode: StopTimer, the transient message, close and reopen the
// parameter tables, message cleared, StartTimer. Other keys, and F5 in DBF
// mode, do nothing. Returns whether the key was handled.
bool principaleKeyPress(int nKeyCode, int nShiftAltCtrl);

// One status-bar panel as the platform's status bar describes it.
struct PanneauEtat {
    int style;      // 0 text, 1 Caps Lock, 2 Num Lock, 3 Insert mode
    bool bevel;     // false: flat
    int alignment;  // 0 left, 1 centred
    int width;
    QString text;
};
std::vector<PanneauEtat> panneauxEtat(int hostWidth, const QDate& today);

class VcxFrmPrincipale : public QWidget, public RightClickHandler {
    Q_OBJECT
    Q_PROPERTY(int pCouleurFondCbo READ pCouleurFondCbo WRITE setPCouleurFondCbo)
  public:
    // Load: the host frame frozen and unthemed until the first activation.
    // Without a host, the window is its own.
    explicit VcxFrmPrincipale(std::shared_ptr<HostFrame> host = nullptr, QWidget* parent = nullptr);
    ~VcxFrmPrincipale() override;

    int pCouleurFondCbo() const { return pCouleurFondCbo_; }
    void setPCouleurFondCbo(int v) { pCouleurFondCbo_ = v; }

    VcxBandeauZelbor* CntBandeau() const { return bandeau_; }
    QStatusBar* oBarreetat() const { return barre_; }
    QFrame* Line1() const { return line1_; }
    QFrame* Line2() const { return line2_; }
    HostFrame& host() const { return *host_; }

    // Runs Init once (show() runs it when the creator did not).
    void runInit();
    // Activate: banner set again; at the first one the host frame is set up,
    // unfrozen and themed again. Runs on every window activation.
    virtual void Activate();
    int activations() const { return activations_; }

    void setVisible(bool visible) override;

    // The window's right-click handler: the banner's pictures and labels
    // pass theirs here. The base has no action; it tells rightClicked.
    void RightClick() override { emit rightClicked(); }

  signals:
    void rightClicked();

  protected:
    virtual void m_initbandeau();
    // Status bar, lines, date, banner. A main window may replace it.
    virtual void Init();
    // Unload: the host frame gets its buttons back.
    virtual void Unload();

    void KeyPress(int nKeyCode, int nShiftAltCtrl);

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::shared_ptr<HostFrame> host_;
    VcxBandeauZelbor* bandeau_;
    QStatusBar* barre_;
    QFrame* line1_;
    QFrame* line2_;
    int pCouleurFondCbo_ = 1;
    int activations_ = 0;
    bool initDone_ = false;
    bool unloaded_ = false;
    bool ownFrame_ = false;
};

}  // namespace zd
