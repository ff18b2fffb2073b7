// Block of a bank reconciliation window in which the user says which bank
// accounts the reconciliation covers: all those of the statement, one
// account, or the accounts of the buildings of one user. The hosting
// window reads the choice in _pChoixRappro and _pListeCompte.
#pragma once

#include <QWidget>
#include <string>

#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxoption.h"

namespace zd {

class VcxChoixRappro : public QWidget {
    Q_OBJECT
  public:
    explicit VcxChoixRappro(QWidget* parent = nullptr);

    // "TOUS", "UN" or "LISTE"; empty until init().
    const std::string& pChoixRappro() const { return choix_; }
    // "UN": the account padded to 6 characters; "LISTE": the user's
    // accounts, each between double quotes, joined by commas.
    const std::string& pListeCompte() const { return liste_; }

    VcxOption* OptChoixComptes() const { return opt_; }
    VcxCboStd* CboCompteBQ() const { return cboBq_; }
    VcxCboStd* CboCompteUser() const { return cboUser_; }

    // Members (option group, the two lists filled from goMetierVekRapp),
    // then the block: option 1, "TOUS", no account.
    void init();

    // The handlers, as the members' events call them.
    void optInteractiveChange();
    void cboCompteBQInteractiveChange();
    void cboCompteUserInteractiveChange();

  private:
    void initOption();
    std::string comptesDe(const std::string& codeUtilisateur) const;

    VcxOption* opt_;
    VcxCboStd* cboBq_;
    VcxCboStd* cboUser_;
    std::string choix_, liste_;
    bool initDone_ = false;
};

}  // namespace zd
