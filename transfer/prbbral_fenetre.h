// The Qt windows of the rubric editors: the rubric window prbbral and the
// complementary rubric editor prbbralcomp.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "common/ui/vcxgrid.h"
#include "shell/kit/kcontrols.h"
#include "transfer/prbbral.h"
#include "transfer/psparam_grille.h"

namespace zd {

class Prbbral : public FrmSecond {
  public:
    explicit Prbbral(QWidget* parent = nullptr);

    VcxGrid* grdRubriques;
    GrilleControlee* controle;
    KCmdAuto* cmdQuitter;

    enum Colonne {
        kGenre,
        kTransaction,
        kOrdre,
        kChamp,
        kObligat,
        kType,
        kLongueur,
        kDec,
        kControle,
        kCorrespondant
    };
};

// The rubric window over prbbral, modal.
void ouvrirPrbbral(QWidget* parent = nullptr);

class Prbbralcomp : public FrmSecond {
  public:
    // Escape: as "Annuler".
    void reject() override;
    // Loads the copy before the window shows.
    explicit Prbbralcomp(QWidget* parent = nullptr);

    PrbbralcompLogique& logique() { return *logique_; }
    void ajouter();
    void creer();
    void supprimer();
    void ok();
    void annuler();

    QListWidget* lstRubriques;
    QLineEdit* txtRubrique;
    VcxGrid* grdDetail;
    GrilleControlee* controle;
    QPushButton* cmdAjouter;
    QPushButton* cmdCreer;
    QPushButton* cmdSupprimer;
    QPushButton* cmdOk;
    QPushButton* cmdAnnuler;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void remplirListe();
    void montrer(const std::string& nom);
    std::unique_ptr<PrbbralcompLogique> logique_;
};

}  // namespace zd
