// The product line's grid: interface colours, grid lines and fonts of the
// product line on every instance, and for the products that keep it the
// column layout remembered in grid_dim (restored at initialisation, saved at
// destruction). Bound to a cursor through CursorTableModel; check-box,
// masked and picture-button columns come from the model's column kinds.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>
#include <string>

#include "common/data/globals.h"
#include "common/ui/cursortablemodel.h"
#include "common/ui/griddim.h"

namespace zd {

// Grid lines of the setting ginttraitligncol.
enum LignesGrille {
    kLignesAucune = 0,
    kLignesHorizontales = 1,
    kLignesVerticales = 2,
    kLignesDeux = 3
};

// What the initialisation takes from the colour globals.
struct ReglagesGrille {
    std::string selbackcolor;  // "r,g,b"
    std::string selforecolor;  // "r,g,b"
    long long fondLignes = 0;  // colour numbers
    long long texteLignes = 0;
    int lignes = kLignesAucune;
};
ReglagesGrille reglagesGrille(const Globals& g);

// Draws the cells of the column kinds and the grid lines of the setting.
class VcxGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit VcxGridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setLignes(int l) { lignes_ = l; }
    void setCouleurLignes(const QColor& c) { couleurLignes_ = c; }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override;
    void setEditorData(QWidget* editor, const QModelIndex& i) const override;

  private:
    int lignes_ = kLignesAucune;
    QColor couleurLignes_{Qt::gray};
};

class VcxGrid : public QTableView, public DispositionGrille {
    Q_OBJECT
  public:
    explicit VcxGrid(QWidget* parent = nullptr);
    // Saves the layout, once.
    ~VcxGrid() override;

    // Record source: the alias the grid shows; with its window's name it
    // makes the default key.
    const std::string& recordSource() const { return recordSource_; }
    // Binds the grid to a model over the cursor (the grid owns the model).
    void bind(const std::string& alias, xbase::Cursor& cursor, std::vector<ColonneGrille> colonnes);
    // Binds to the cursor open under alias, shared with its work area, so
    // the grid stays sound when the table is closed before the window goes.
    // Errors: xbase::Error (kAliasNotFound).
    void bind(const std::string& alias, std::vector<ColonneGrille> colonnes);
    CursorTableModel* modele() const { return model_; }

    std::string grid_id;
    std::string selbackcolor;  // "r,g,b" once initialised
    std::string selforecolor;
    double srcrecno = 0;

    // Colours, lines, fonts, then col_w_ord; owners that rebuild columns run
    // it again.
    void init();
    void col_w_ord();
    // The save of the destruction, for owners that release the grid early.
    void sauver();

    // The record mark (row selector), off at creation.
    void setRecordMark(bool on);
    // Window name + "," + record source.
    std::string cleDefaut() const;
    const ReglagesGrille& reglages() const { return reglages_; }
    int lignes() const { return reglages_.lignes; }

    // DispositionGrille, columns 1-based.
    int nombreColonnes() const override;
    int largeur(int colonne) const override;
    int place(int colonne) const override;
    void setLargeur(int colonne, int largeur) override;
    void setPlaces(const std::vector<int>& places) override;
    int hauteurLigne() const override;
    void setHauteurLigne(int hauteur) override;

  signals:
    // A picture-button cell was clicked (row and column 0-based).
    void boutonImageClique(int row, int column);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    CursorTableModel* model_ = nullptr;
    VcxGridDelegate* delegate_;
    std::string recordSource_;
    ReglagesGrille reglages_;
    bool sauve_ = false;
};

}  // namespace zd
