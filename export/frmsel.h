// The selection window frmSel "Sélection des biens" over the work table
// tmpsel: FrmSelLogique holds what the window does (lists, layout, mode
// clicks, sort, search, filter) and runs without a display; FrmSel is the
// thin Qt window around it.
#pragma once

#include <QDialog>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/ui/cursortablemodel.h"
#include "export/selection.h"

class QComboBox;
class QLineEdit;
class QTableView;

class QLayout;

namespace zd {

class VcxImgBtn;

// The fourteen columns, in design order.
enum ColonneSel {
    colSource,
    colGenre,
    colTrans,
    colMandataire,
    colMandat,
    colNumero,
    colAvancemnt,
    colVendeur,
    colPrix,
    colBralune,  // slot 1; Column11 ... Column14 follow
    kColonnesSel = colBralune + kEmplacements
};

struct ColonneSelDef {
    const char* nom;     // control name
    const char* entete;  // design caption, UTF-8
    const char* champ;   // field shown
    const char* tag;     // order of a header click
    const char* cle;     // param.ini key of Position/Taille, or nullptr
    int largeur;         // design width
};
const std::array<ColonneSelDef, kColonnesSel>& colonnesSel();
// Keys of the layout in the order they are applied and saved.
const std::array<ColonneSel, 10>& ordreDisposition();

// Places (1-based display positions) and widths of the grid's columns.
class DispositionSel {
  public:
    virtual ~DispositionSel() = default;
    virtual int place(int colonne) const = 0;
    // Moves the column to place p, shifting those between by one.
    virtual void placer(int colonne, int p) = 0;
    virtual int largeur(int colonne) const = 0;
    virtual void setLargeur(int colonne, int largeur) = 0;
};

class FrmSelLogique {
  public:
    explicit FrmSelLogique(std::string alias = "tmpsel");

    // Loading: genres of pgrbral, the portal list (laannonceur), the agencies.
    void charger();
    // Opening: gcseleann emptied, layout from param.ini, filter lists.
    void ouvrir(DispositionSel& grille);
    // Closing: the ten places and widths into param.ini.
    void fermer(const DispositionSel& grille);

    const Emplacements& emplacements() const { return emplacements_; }
    // Header caption (cp1252) and visibility of a column.
    std::string entete(int colonne) const;
    bool masquee(int colonne) const;
    const std::string& genresBralune() const { return genres_; }

    const std::vector<Entree>& filtreTransac() const { return transac_; }
    const std::vector<Entree>& filtreGenre() const { return genre_; }
    const std::vector<std::string>& filtreTransf() const { return entreesTransfert(); }
    const std::vector<std::string>& annonceurs() const;  // laannonceur
    const std::vector<std::string>& mandataires() const { return mandataires_; }

    // Click on the mode cell of slot (0-4) of record recno: the cycle, the
    // refusals shown. Returns whether the label changed.
    bool cliquer(int64_t recno, int emplacement);
    // Header click: the column's tag becomes the order, the record stays
    // current (none when past the end); the header becomes bold.
    void trier(int colonne);
    std::optional<int> colonneGrasse() const { return gras_; }
    // The search box changed; a bell and "Impossible de rechercher" when the
    // order has no searchable key.
    ResultatRecherche chercher(const std::string& texte);

    // List choices; each runs Filtre.
    void choisirTransaction(size_t i);
    void choisirGenre(size_t i);
    void choisirTransfert(size_t i);
    void choisirAnnonceur(size_t i);  // gcseleann
    void choisirMandataire(size_t i);
    // Builds the whole condition from the choices, applies it and goes to
    // the first row shown.
    void Filtre();
    const EtatFiltre& etat() const { return etat_; }

    xbase::Cursor& curseur() const;

  private:
    std::string alias_;
    std::string genres_;
    Emplacements emplacements_;
    std::vector<Entree> transac_, genre_;
    std::vector<std::string> mandataires_;
    EtatFiltre etat_;
    std::optional<int> gras_;
};

// The grid's model: the columns of tmpsel with row colours, the price
// without decimals, mode texts bold or italic, the sorted header bold.
class ModeleSel : public CursorTableModel {
  public:
    ModeleSel(std::shared_ptr<xbase::Cursor> cursor, const FrmSelLogique& logique,
              QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void entetesChanges() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

  private:
    const FrmSelLogique& logique_;
};

class FrmSel : public QDialog, public DispositionSel {
  public:
    explicit FrmSel(QWidget* parent = nullptr, std::string alias = "tmpsel");

    FrmSelLogique& logique() { return logique_; }
    QTableView* grdSel() const { return grid_; }
    ModeleSel* modele() const { return model_; }
    QLineEdit* txtRecherche() const { return recherche_; }
    QComboBox* CboTransac() const { return cbo_[0]; }
    QComboBox* CboGenre() const { return cbo_[1]; }
    QComboBox* CboTransf() const { return cbo_[2]; }
    QComboBox* CboAnnonceur() const { return cbo_[3]; }
    QComboBox* cboMandataire() const { return cbo_[4]; }
    VcxImgBtn* btnFermer() const { return fermer_; }

    // Click on a cell (0-based row and column).
    void cliquerCellule(int row, int column);
    void cliquerEntete(int column);
    // The close button.
    void fermer();

    // DispositionSel over the grid's header.
    int place(int colonne) const override;
    void placer(int colonne, int p) override;
    int largeur(int colonne) const override;
    void setLargeur(int colonne, int largeur) override;
    // What the column's title needs.
    int largeurEntete(int colonne) const;

  public:
    void reject() override;  // only the close button closes

  private:
    void grille(const std::string& alias);
    QWidget* recherche();
    QWidget* filtres();
    QLayout* boutonFermer();
    void ouvrirFiltres();
    void relier();
    void filtrer();
    void allerCourant();
    FrmSelLogique logique_;
    QTableView* grid_;
    ModeleSel* model_;
    QLineEdit* recherche_;
    std::array<QComboBox*, 5> cbo_{};
    VcxImgBtn* fermer_;
    std::map<int, int> largeursMasquees_;
    bool enRemplissage_ = false;
};

// Runs the window modally over tmpsel.
void executerFrmSel();

}  // namespace zd
