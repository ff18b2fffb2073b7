// Remembered column layout of the grids (table grid_dim): width and display
// place of each column and the row height, per grid key. Kept for the
// product letters "K", "J", "L" and "P" only; other products read and write
// nothing. DBF form grid_dim.dbf (current folder for "K", grepdossier for
// the others), or the server table Grid_Dim in SQL mode ("J", "L", "P").
#pragma once

#include <string>
#include <vector>

namespace zd {

// What the layout store reads and sets on a grid. Columns are numbered
// 1 upward in creation order; places are 1-based display positions.
class DispositionGrille {
  public:
    virtual ~DispositionGrille() = default;
    virtual int nombreColonnes() const = 0;
    virtual int largeur(int colonne) const = 0;
    virtual int place(int colonne) const = 0;
    virtual void setLargeur(int colonne, int largeur) = 0;
    // Places are applied together once every column has its own.
    virtual void setPlaces(const std::vector<int>& places) = 0;
    virtual int hauteurLigne() const = 0;
    virtual void setHauteurLigne(int hauteur) = 0;
};

// Field and column widths of grid_dim.
inline constexpr size_t kLongueurCleGrille = 40;
inline constexpr int kColonnesMax = 99;  // col_no N(2)
inline constexpr int kPixelsMax = 999;   // col_width, row_hight N(3)

// Whether the product letter keeps layouts.
bool dispositionGardee();

// col_w_ord: restores the grid's layout; a column without a row is recorded
// as it is. grid_id, when empty, becomes cleDefaut. The selected work area
// is the same afterwards.
void restaurerDisposition(DispositionGrille& grille, std::string& grid_id,
                          const std::string& cleDefaut);
// Saves the layout (the grid's destruction); creates the table when it is
// missing. Product letters without layouts open nothing, not even a
// connection in SQL mode.
void sauverDisposition(DispositionGrille& grille, std::string& grid_id,
                       const std::string& cleDefaut);

}  // namespace zd
