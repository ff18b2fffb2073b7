// The older menu window publibrl (form frmMenu): the same three treatments
// and quit as the main window, on the package's own pictures. Nothing in
// the application opens it; it is kept for the installations that do.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "shell/frmkdprcpl.h"
#include "shell/kit/kcontrols.h"

namespace zd {

class FrmMenu : public QWidget {
  public:
    explicit FrmMenu(FrmKdPrcplHooks hooks, QWidget* parent = nullptr);

    FrmKdPrcplLogique& logique() { return logique_; }
    QPushButton* cmdSelection;
    QPushButton* cmdTrans;
    QPushButton* cmdParam;
    KCmdQuitter* cmdQuitter;

    // What ends the event loop (quit button, close request).
    void setFinBoucle(std::function<void()> fin) { finBoucle_ = std::move(fin); }
    // Initialisation: icon, caption, fixed border, size.
    void init();

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    FrmKdPrcplLogique logique_;
    std::function<void()> finBoucle_;
};

}  // namespace zd
