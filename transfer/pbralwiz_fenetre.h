// The Qt window of the mapping wizard pbralwiz: three pages without tabs
// and the buttons "Annuler", "< Précédent", "Suivant >", "Terminer".
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include "transfer/pbralwiz.h"

namespace zd {

class Pbralwiz : public QDialog {
  public:
    // Escape: as "Annuler", with its question.
    void reject() override;
    Pbralwiz(PbralwizLogique& logique, QWidget* parent = nullptr);

    void suivant();
    void precedent();
    void annuler();
    void terminer();
    // Shows the logic's state: page, titles, grids, buttons.
    void afficher();

    QStackedWidget* pages;
    QLabel* lblTitre;
    QTableWidget* grdGenres;
    QTableWidget* grdCatalogue;
    QTableWidget* grdRubriques;
    QLabel* lblCandidat;
    QPushButton* cmdBlanc;
    QButtonGroup* optAnnonce;
    QPushButton* cmdAnnuler;
    QPushButton* cmdPrecedent;
    QPushButton* cmdSuivant;
    QPushButton* cmdTerminer;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QWidget* pageGenres(const QString& part);
    QWidget* pageRubriques(const QString& part);
    void relierRubriques();
    QWidget* pageAnnonce();
    void boutons();
    void remplirCatalogue();
    void remplirRubriques();
    PbralwizLogique& l_;
    bool fin_ = false;
    bool remplissage_ = false;
    int sens_ = 0;  // arrow key of the last catalogue move
};

// pbralwiz: prepares, opens the wizard modally over parent, cleans up.
void pbralwiz(QWidget* parent = nullptr);

}  // namespace zd
