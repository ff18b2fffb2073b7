// The Qt windows of the transfer screen: pcomm "Transfert des biens" and
// the preparation window pbralpr that it opens.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>

#include "common/ui/vcximgbtn.h"
#include "export/pbralpr.h"
#include "shell/kit/kcontrols.h"
#include "shell/kit/kthermo.h"
#include "transfer/pcomm.h"

namespace zd {

class Pcomm : public FrmSecond {
  public:
    // Empty hooks: the preparation window below, the driver in a Qt
    // transfer window.
    explicit Pcomm(QWidget* parent = nullptr, HooksPcomm hooks = {});

    PcommLogique& logique() { return logique_; }
    // Shows what the logic holds.
    void afficher();

    LblAuto* Label1;
    QComboBox* cboAnnonceur;
    KChkAuto* chkPrep;
    KChkAuto* chkTransf;
    LblAuto* lblDLL;
    CntCadre* cntRapportPrep;
    LblAuto* lblValides;
    LblValeur* lblValValides;
    LblValeur* lblTotbiens1;
    LblAuto* lblNonValides;
    LblValeur* lblValNonValides;
    LblValeur* lblTotbiens2;
    VcxImgBtn* imgbtndetail;
    CntCadre* cntTransfert;
    QPlainTextEdit* edtTransfert;
    VcxImgBtn* imgbtnTransfert;
    VcxImgBtn* imgbtnQuitter;

  private:
    void choixPortail();
    void cadreRapport();
    void cadreTransfert();
    void boutons();
    void relier();
    static HooksPcomm completer(HooksPcomm hooks, Pcomm* self);
    PcommLogique logique_;
};

// The preparation window: runs pbralpr once at its first activation and
// closes itself when it is done.
class FenetrePbralpr : public FrmSecond, public VuePbralpr {
  public:
    explicit FenetrePbralpr(QWidget* parent = nullptr, HooksPreparation hooks = {});

    void lblTraitement(const std::string& t) override;
    void lblBien(const std::string& t) override;
    void lblValRefBien(const std::string& t) override;
    void setcntmax(double m) override;
    void setcnt(double n) override;
    void affiche() override;
    void compteurs(long long aTransferer, long long valides, long long nonValides) override;
    void masquerBien() override;
    void fermer() override;

    bool mlEntree = false;
    CntThermo* cntThermo() const { return cntThermo_; }
    QLabel* label(const char* name) const;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    HooksPreparation hooks_;
    CntCadre* cntCadrePrep_;
    QLabel* lblNbATransf_;
    QLabel* lblNbValides_;
    QLabel* lblNbNonValides_;
    QLabel* lblBien_;
    QLabel* lblValRefBien_;
    QLabel* lblTraitement_;
    CntThermo* cntThermo_;
};

}  // namespace zd
