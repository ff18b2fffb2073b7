// The Qt window of the parameters window psparam, and the entry that opens
// it modally.
#pragma once

#include <QPushButton>

#include "common/ui/vcxgrid.h"
#include "common/ui/vcximgbtn.h"
#include "shell/kit/kcontrols.h"
#include "transfer/psparam.h"
#include "transfer/psparam_grille.h"

namespace zd {

// Escape: as the close button; the close box does nothing.
class Psparam : public FrmSecondParFermer {
  public:
    // Empty hooks open the Qt windows of the screens.
    explicit Psparam(QWidget* parent = nullptr, PsparamHooks hooks = {});

    PsparamLogique& logique() { return logique_; }
    // Captions and the wizard button from the logic.
    void afficher();

    CntCadre* cntCorrespondances;
    QPushButton* cmdGenres;
    QPushButton* cmdRubriques;
    QPushButton* cmdAssistant;
    CntCadre* cntSources;
    LblAuto* lblL;
    LblAuto* lblS;
    LblAuto* lblV;
    LblAuto* lblA;
    QPushButton* cmdModifier;
    VcxGrid* grdPtrsfrt;
    GrilleControlee* controle;
    VcxImgBtn* imgbtnAnnuler;

    // Grid columns, 0-based.
    enum Colonne {
        kActif,
        kAnnonceur,
        kAdherent,
        kPemrolan,
        kSite,
        kCompte,
        kPasse,
        kPhotos,
        kParametres
    };

  protected:
    bool event(QEvent* e) override;

  private:
    void fermer() override;
    void cadreCorrespondances();
    void cadreSources();
    void grilleComptes();
    void relier();
    static PsparamHooks completer(PsparamHooks hooks, Psparam* self);
    PsparamLogique logique_;
};

// psparam: opens the window modally and returns when it is closed.
void psparam(QWidget* parent = nullptr);

}  // namespace zd
