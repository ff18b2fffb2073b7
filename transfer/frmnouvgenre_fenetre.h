// The Qt dialog frmnouvgenre: one missing rental genre at a time, attached
// to a portal genre or skipped.
#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "common/ui/vcxfrmdialogp.h"
#include "shell/kit/kcontrols.h"
#include "transfer/pgrbral.h"

namespace zd {

class FrmNouvGenre : public VcxFrmDialogP {
  public:
    FrmNouvGenre(int argument, QWidget* parent = nullptr);

    FrmNouvGenreLogique& logique() { return logique_; }
    void valider();
    void annuler();
    void fermer();

    QLineEdit* txtGenre;
    QComboBox* cboGenre;

  private:
    void afficher();
    FrmNouvGenreLogique logique_;
};

}  // namespace zd
