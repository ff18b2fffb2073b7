// The Qt window of the genre mapping pgrbral, and its opening.
#pragma once

#include <QPushButton>

#include "common/ui/vcxgrid.h"
#include "shell/kit/kcontrols.h"
#include "transfer/pgrbral.h"
#include "transfer/psparam_grille.h"

namespace zd {

class Pgrbral : public FrmSecond {
  public:
    explicit Pgrbral(QWidget* parent = nullptr);

    VcxGrid* grdGenres;
    GrilleControlee* controle;
    KCmdAuto* cmdQuitter;
};

// The opening steps (detection, the dialog when genres are missing), then
// the window, modal. nouveauxGenres: the dialog (default: the Qt one),
// given the number of missing genres plus one.
void ouvrirPgrbral(QWidget* parent = nullptr, const std::function<void(int)>& nouveauxGenres = {},
                   bool afficher = true);

}  // namespace zd
