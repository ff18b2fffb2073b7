// Base of the modal third-level windows that a module window opens: the
// dialogs' three-button bar (Fermer, Annuler, Valider in five layouts) and
// background, and at its first activation the main window's banner
// switched low, the window sized by the hosting product and the buttons
// laid out. Built hidden with its drawing frozen; shown once laid out.
#pragma once

#include "common/ui/vcxfrmdialogp.h"

namespace zd {

class VcxFrmTierce : public VcxFrmDialogP {
    Q_OBJECT
  public:
    static constexpr int kMinWidth = 1010;
    static constexpr int kMinHeight = 579;

    explicit VcxFrmTierce(QWidget* parent = nullptr);

    bool pretaille() const { return pretaille_; }
    void setPretaille(bool v) { pretaille_ = v; }

    // Products "K", "J", "PW": the size the hosting product gives its
    // windows; then out of the maximised state at the size it has.
    void mretaille();

    void setVisible(bool visible) override;

  protected:
    // Icon and background; the buttons wait for the first activation.
    void init() override;
    void activate() override;

  private:
    bool pretaille_ = true;
};

}  // namespace zd
