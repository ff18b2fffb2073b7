// Table model over a cursor of the table engine: one row per visible record
// (deleted records hidden under SET DELETED ON, the filter and the active
// order honoured), one column per declared grid column. It follows the
// cursor's change notifications, so appends, deletions and writes made
// elsewhere show at once; reload() takes a new order or filter into account.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ui/rowindex.h"
#include "platform/xbase/cursor.h"

namespace zd {

// How a column shows and edits its field.
enum class GenreColonne {
    Texte,       // the field as text; edited as text
    Case,        // check box over a logical field (or a 0/1 number)
    Masque,      // text edited through an input mask ("99:99")
    BoutonImage  // a picture button; clicking it is the owner's business
};

struct ColonneGrille {
    std::string champ;  // field name
    QString entete;     // header caption
    GenreColonne genre = GenreColonne::Texte;
    QString masque;    // input mask of a Masque column
    QString image;     // picture of a BoutonImage column
    int largeur = 75;  // designed width in pixels
    bool lectureSeule = false;
    // What the column shows of the field's value (none: the value itself).
    std::function<xbase::Value(const xbase::Value&)> affichage = {};
};

class CursorTableModel : public QAbstractTableModel, private xbase::RecordListener {
    Q_OBJECT
  public:
    // Roles beyond Qt's own.
    enum Roles {
        // Physical record number of the row (qint64).
        RecnoRole = Qt::UserRole + 1,
        // The field's raw cp1252 bytes (QByteArray), text fields only.
        OctetsRole,
        // The column's kind (int of GenreColonne).
        GenreRole,
        // Input mask of a Masque column, picture of a BoutonImage column.
        MasqueRole,
        ImageRole,
    };

    // The cursor must outlive the model (the model detaches itself first).
    CursorTableModel(xbase::Cursor& cursor, std::vector<ColonneGrille> colonnes,
                     QObject* parent = nullptr);
    // Shares the cursor of a work area: closing the area leaves the model a
    // live cursor until the model goes.
    CursorTableModel(std::shared_ptr<xbase::Cursor> cursor, std::vector<ColonneGrille> colonnes,
                     QObject* parent = nullptr);
    ~CursorTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows again in the cursor's current order and filter; rows that stay
    // keep their persistent indexes.
    void reload();

    const std::vector<ColonneGrille>& colonnes() const { return colonnes_; }
    xbase::Cursor& cursor() const { return cursor_; }
    int64_t recnoAt(int row) const { return rows_.recnoAt(row); }
    int rowOf(int64_t recno) const;  // -1 when not shown

    // Moves the cursor to the row's record (the grid's current record).
    void goRow(int row);

  private:
    void beforeChange(xbase::Cursor& c, int64_t recno) override;
    void afterChange(xbase::Cursor& c, int64_t recno) override;
    void afterAppend(xbase::Cursor& c, int64_t recno) override;
    void afterRewrite(xbase::Cursor& c) override;

    std::vector<int64_t> walk();
    xbase::Value read(int64_t recno, int field) const;
    bool visibleNow(int64_t recno);

    std::shared_ptr<xbase::Cursor> owner_;
    xbase::Cursor& cursor_;
    std::vector<ColonneGrille> colonnes_;
    std::vector<int> fields_;  // field index per column, -1 when absent
    RowIndex rows_;
    // Records read through a second cursor of their own, so that painting
    // never moves the cursor the owner works with.
    std::unique_ptr<xbase::Cursor> lecteur_;
    bool busy_ = false;
};

}  // namespace zd
