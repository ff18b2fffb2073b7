// Read-only grid over a cursor in which the user marks records, one or
// many, in the cursor's logical field selection, and sorts the rows by
// clicking a column header; a counter shows how many are marked out of how
// many. Multi-selection mode: click, Shift+click, Shift+arrow; single-
// selection mode: exactly one marked record, no counter.
#pragma once

#include <QIdentityProxyModel>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/vcxgrid.h"
#include "common/ui/vcxselection.h"

namespace zd {

// Rows in the product line's marked-row colours: background and text by
// the row's selection field (column colonneSelection of the source).
class ModeleLignesMarquees : public QIdentityProxyModel {
    Q_OBJECT
  public:
    explicit ModeleLignesMarquees(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}
    void setColonneSelection(int c) { colonne_ = c; }
    void setCouleurs(QColor fondMarque, QColor texteMarque, QColor fond, QColor texte);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool marquee(int row) const;

  private:
    int colonne_ = -1;
    QColor fondMarque_, texteMarque_, fond_, texte_;
};

// One row of the caption table: field, header caption, tooltip, visible.
struct LigneCaption {
    std::string champ;
    std::string caption;
    std::string tooltip;
    bool visible = true;
};

// The state kept per cursor alias while a grid on it lives (sort field
// and direction, caption table, field count); grids on one alias share it.
struct EtatTriCurseur {
    std::string champTri;  // field of the current sort, empty for none
    std::string sens;      // "A", "D" or empty
    std::vector<LigneCaption> captions;
    int nbFields = 0;
};
// nullptr when no grid on that alias lives.
EtatTriCurseur* etatTriCurseur(const std::string& alias);

class VcxGridMulti;

// The inner grid: remembers the rows of each change of row and hands the
// container the mouse and key events of its cells.
class GrMulti : public VcxGrid {
    Q_OBJECT
  public:
    explicit GrMulti(VcxGridMulti* owner);
    void initMulti();

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    VcxGridMulti* owner_;
};

class VcxGridMulti : public QWidget {
    Q_OBJECT
  public:
    explicit VcxGridMulti(QWidget* parent = nullptr);
    ~VcxGridMulti() override;

    const std::string& mcficselection() const { return alias_; }
    // Also the counter's alias and the grid's record source.
    void setMcficselection(const std::string& alias);
    const std::string& grid_id() const { return gridId_; }
    void setGrid_id(const std::string& id);
    std::string psindex;
    bool pbmulti = true;
    bool pbdblclick = true;
    bool pbclick = true;
    int64_t pioldrecno = 0;
    int64_t pinewrecno = 0;
    int pioldrow = 0;
    int pinewrow = 0;
    long long npropnbreselect() const { return selection_->npropNbreSelect; }
    long long npropnbretotal() const { return selection_->npropNbreTotal; }

    GrMulti* grMulti() const { return grid_; }
    VcxSelection* selection() const { return selection_; }
    ModeleLignesMarquees* modeleLignes() const { return lignes_; }

    // Hooks of the holding window.
    virtual void mchoixcaption(const std::string& champ, std::string& caption, bool& visible,
                               std::string& tooltip);
    virtual void mchoixfield(const std::string& caption, std::string& champ, bool& visible,
                             std::string& tooltip);
    virtual void mgrmousemove(int bouton, int shift, int x, int y);

    void mmultiselection(int bouton, int shift, int x, int y);
    void mgrclic();
    void mgrdblclic() { mgrclic(); }
    void mgrrightclic() { mgrclic(); }
    void mbind(int colonne);
    void munbind();
    // colonne: 1-based column (creation order) whose header was clicked.
    bool mtricolonne(int colonne);
    void mtri(int colonne);
    void mcreeindex(const std::string& champ);
    void maffecteindex();
    void mcaption(const std::string& champ, int colonne);
    void mrefreshindexorder();
    void mkeypress(int nKeyCode, int nShiftAltCtrl);
    void setEnabled(bool on);

    // Tag names of a field's two sorts (unique within the cursor).
    std::string tagTri(const std::string& champ, char sens) const;

    void Init();
    void Refresh();

    // Which events of column n (1-based) are bound.
    enum Liaison { kTri = 1, kClic = 2, kAppui = 4, kDouble = 8, kDroit = 16, kSurvol = 32,
                   kTouche = 64 };
    int liaisons(int colonne) const;

  protected:
    // Single-selection mode: the grid fills the container.
    void resizeEvent(QResizeEvent* e) override;

  private:
    friend class GrMulti;
    xbase::Cursor& curseur() const;
    int64_t recnoCourant() const;
    void allerA(int64_t recno);
    void montrerCourant(int colonne = -1);
    void inverser();
    void compter();
    std::string fichierGridDim() const;
    bool ligneDisposition(int colonne, int* colOrder) const;

    GrMulti* grid_;
    VcxSelection* selection_;
    ModeleLignesMarquees* lignes_;
    std::string alias_, gridId_;
    std::vector<int> liaisons_;
    std::vector<std::string> bases_;  // tag base per field, "" for memo fields
    bool etatPris_ = false;
};

}  // namespace zd
