// The transfer screen pcomm "Transfert des biens" and its entry ptransf:
// the portal choice, the preparation and transfer ticks, and the run that
// prepares and/or transfers under one preparation-transfer log. The logic
// lives here; pcomm_fenetre.h holds the Qt window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "transfer/comptes.h"

namespace zd {

// What the screen shows; cp1252 texts.
struct EcranPcomm {
    std::vector<std::string> annonceurs;  // cboAnnonceur, nothing selected
    int choix = -1;
    bool chkPrep = true;
    bool chkTransf = true;
    std::string lblDLL;
    std::string cntRapportPrep;
    std::string cntTransfert;
    std::string lblValValides;
    std::string lblValNonValides;
    std::string lblTotbiens1 = "0";
    std::string lblTotbiens2 = "0";
    bool imgbtndetail = false;
    std::string edtTransfert;
    bool imgbtnTransfert = true;
    bool imgbtnQuitter = true;
};

struct HooksPcomm {
    // Opens the preparation window pbralpr and returns when it has closed.
    std::function<void()> preparation;
    // Runs the transfer driver (default: pbraltr).
    std::function<void()> transfert;
    // The screen changed (buttons disabled or enabled, report shown).
    std::function<void()> rafraichir;
    // The rejected-listings window (imgbtndetail).
    std::function<void()> details;
};

class PcommLogique {
  public:
    explicit PcommLogique(HooksPcomm hooks = {});

    // Opening: the run's globals, gcrepcommun, the texts and the list.
    void ouvrir();
    // The user picked entry i of the list.
    void choisir(int i);
    // The run button.
    void lancer();
    // The rejects button, while it is enabled.
    void details();

    EcranPcomm& ecran() { return e_; }
    const std::vector<EntreePortail>& entrees() const { return entrees_; }

    // gcrepcommun as the screen computes it at opening.
    static std::string repertoireCommun();

  private:
    HooksPcomm hooks_;
    EcranPcomm e_;
    std::vector<EntreePortail> entrees_;
};

// ptransf: refuses when no account is usable, else opens the screen and
// returns when it closes. ouvrirEcran: the modal screen (default: the Qt
// window); a test gives its own.
void ptransf(const std::function<void()>& ouvrirEcran = {});

}  // namespace zd
