/*
 * Presents the records of a cursor as table rows by keeping their record numbers in rows_, in the
 * order walk() meets them. Values are not cached: data() turns a row into a record number and
 * read() fetches the field at that moment. Edits go through setData() to the cursor, whose
 * notifications come back to the listener methods, and these update rows_ and tell the views.
 * busy_ is raised while walk() moves the cursor, so that change and append notifications are
 * ignored meanwhile.
 */
#include "common/ui/cursortablemodel.h"

#include <QByteArray>
#include <algorithm>

#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "platform/xbase/format.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"

namespace zd {

namespace {

// Any number but 0 counts as checked; a value neither logical nor numeric is unchecked.
bool checked(const xbase::Value& v) {
    if (v.type() == xbase::Type::Logical) return v.boolean();
    if (v.isNumber()) return v.num() != 0;
    return false;
}

// The value a field takes from what the user typed.
xbase::Value fromInput(const xbase::FieldDef& f, const QVariant& in) {
    using xbase::Type;
    switch (f.type) {
        case Type::Logical:
            return xbase::Value::logical(in.toBool());
        case Type::Numeric:
        case Type::Float:
        case Type::Double:
        case Type::Integer:
        case Type::Currency: {
            // A check box over a numeric field arrives here as a bool and is stored as 1 or 0.
            if (in.typeId() == QMetaType::Bool) return xbase::Value::number(in.toBool() ? 1 : 0);
            // A decimal comma is accepted: "12,5" is parsed as "12.5".
            const auto n = xbase::parseNumber(toCp1252(in.toString().replace(',', '.')));
            return xbase::Value::number(n.value);
        }
        case Type::Date: {
            // Day, month, year: "05/03/2024" is passed on as 2024, 3, 5. Input without exactly
            // three parts gives date(0).
            const QStringList p = in.toString().trimmed().split(QLatin1Char('/'));
            if (p.size() != 3) return xbase::Value::date(0);
            return xbase::Value::dateYmd(p[2].toInt(), p[1].toInt(), p[0].toInt());
        }
        default:
            return xbase::Value::text(toCp1252(in.toString()));
    }
}

}  // namespace

CursorTableModel::CursorTableModel(xbase::Cursor& cursor, std::vector<ColonneGrille> colonnes,
                                   QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor), colonnes_(std::move(colonnes)) {
    for (const ColonneGrille& c : colonnes_) fields_.push_back(cursor_.fieldIndex(c.champ));
    // Only a Table gets a second cursor for reading; read() treats the other kinds differently.
    if (auto* t = dynamic_cast<xbase::Table*>(&cursor_)) lecteur_ = t->openAgain();
    cursor_.addListener(this);
    rows_.assign(walk());
}

CursorTableModel::CursorTableModel(std::shared_ptr<xbase::Cursor> cursor,
                                   std::vector<ColonneGrille> colonnes, QObject* parent)
    : CursorTableModel(*cursor, std::move(colonnes), parent) {
    // owner_ is declared before the other members and so is released last, after the destructor
    // has detached the listener from a cursor that still exists.
    owner_ = std::move(cursor);
}

CursorTableModel::~CursorTableModel() {
    cursor_.removeListener(this);
}

// Lists the record numbers from top to end as the cursor itself steps through them, then puts the
// pointer back, so the owner sees no move.
std::vector<int64_t> CursorTableModel::walk() {
    std::vector<int64_t> r;
    const int64_t keep = cursor_.recno();
    busy_ = true;
    cursor_.goTop();
    while (!cursor_.eof()) {
        r.push_back(cursor_.recno());
        cursor_.skip();
    }
    cursor_.position(keep);
    busy_ = false;
    return r;
}

int CursorTableModel::rowOf(int64_t recno) const {
    return rows_.rowOf(recno);
}

int CursorTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int CursorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(colonnes_.size());
}

// The field index must not be negative; data() returns before calling this for a column whose
// field is absent.
xbase::Value CursorTableModel::read(int64_t recno, int field) const {
    if (auto* m = dynamic_cast<const xbase::MemCursor*>(&cursor_))
        return m->row(recno).at(size_t(field));
    if (lecteur_) {
        lecteur_->position(recno);
        return lecteur_->get(field);
    }
    // Any other kind: read in place and put the pointer back.
    xbase::Cursor& c = cursor_;
    const int64_t keep = c.recno();
    c.position(recno);
    xbase::Value v = c.get(field);
    c.position(keep);
    return v;
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const ColonneGrille& col = colonnes_[size_t(index.column())];
    const int64_t recno = rows_.recnoAt(index.row());
    // These roles describe the column and need no field value, so they are answered even when the
    // field is absent: a picture button can have its image without one.
    switch (role) {
        case RecnoRole:
            return QVariant::fromValue<qint64>(recno);
        case GenreRole:
            return int(col.genre);
        case MasqueRole:
            return col.masque;
        case ImageRole:
            return col.image;
        default:
            break;
    }
    const int field = fields_[size_t(index.column())];
    if (field < 0) return {};
    // Other roles, such as fonts and colours, leave here before a record is read.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole &&
        role != OctetsRole)
        return {};
    // The column's display function applies to the shown text only; editing starts from the stored
    // value.
    const xbase::Value v = col.affichage && role == Qt::DisplayRole
                               ? col.affichage(read(recno, field))
                               : read(recno, field);
    // A check-box column answers with its state alone, so no text is drawn beside the box.
    if (col.genre == GenreColonne::Case) {
        if (role == Qt::CheckStateRole) return int(checked(v) ? Qt::Checked : Qt::Unchecked);
        return {};
    }
    if (role == Qt::CheckStateRole) return {};
    if (col.genre == GenreColonne::BoutonImage) return {};
    if (role == OctetsRole) return v.isText() ? QByteArray::fromStdString(v.str()) : QVariant();
    // Trailing blanks are dropped for display but kept for the editor.
    if (v.isText()) return fromCp1252(role == Qt::DisplayRole ? rtrim(v.str()) : v.str());
    if (v.isNull()) return {};
    if (v.isNumber() && role == Qt::DisplayRole) return fromCp1252(xbase::numberText(v));
    return fromCp1252(xbase::displayText(v));
}

bool CursorTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    const ColonneGrille& col = colonnes_[size_t(index.column())];
    const int field = fields_[size_t(index.column())];
    if (field < 0 || col.lectureSeule || col.genre == GenreColonne::BoutonImage) return false;
    xbase::Value v;
    if (col.genre == GenreColonne::Case) {
        if (role != Qt::CheckStateRole) return false;
        // Only the full checked state counts as on; a partial one is stored as off.
        const bool on = value.toInt() == Qt::Checked;
        v = fromInput(cursor_.field(field), QVariant(on));
    } else {
        if (role != Qt::EditRole) return false;
        v = fromInput(cursor_.field(field), value);
    }
    // Written through the owner's cursor so that its indexes follow; the
    // change notification refreshes the row.
    const int64_t recno = rows_.recnoAt(index.row());
    // The cursor is left on the written record, which becomes the owner's current one.
    cursor_.go(recno);
    cursor_.put(field, v);
    return true;
}

Qt::ItemFlags CursorTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const ColonneGrille& col = colonnes_[size_t(index.column())];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (col.lectureSeule || fields_[size_t(index.column())] < 0) return f;
    // Checkable but not editable: the box is toggled directly and no text editor opens.
    if (col.genre == GenreColonne::Case) return f | Qt::ItemIsUserCheckable;
    if (col.genre == GenreColonne::BoutonImage) return f;
    return f | Qt::ItemIsEditable;
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return colonnes_[size_t(section)].entete;
    }
    if (section < 0 || section >= rowCount()) return {};
    // Rows are numbered by position from 1, not by record number.
    return QString::number(section + 1);
}

QHash<int, QByteArray> CursorTableModel::roleNames() const {
    QHash<int, QByteArray> r = QAbstractTableModel::roleNames();
    r[RecnoRole] = "recno";
    r[OctetsRole] = "octets";
    r[GenreRole] = "genre";
    r[MasqueRole] = "masque";
    r[ImageRole] = "image";
    return r;
}

void CursorTableModel::goRow(int row) {
    if (row >= 0 && row < rowCount()) cursor_.go(rows_.recnoAt(row));
}

// Tests the record the cursor stands on, not the number passed in, so the cursor must be on the
// changed record. Only the deletion mark is looked at, not the filter.
bool CursorTableModel::visibleNow(int64_t) {
    return !(xbase::settings().deleted && cursor_.deleted());
}

void CursorTableModel::reload() {
    std::vector<int64_t> next = walk();
    // Both lists are sorted to compare them as sets. Different records mean a full reset, which
    // drops persistent indexes; the same records in a new order are a layout change, which keeps
    // them.
    std::vector<int64_t> a = rows_.shown(), b = next;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) {
        beginResetModel();
        rows_.assign(std::move(next));
        endResetModel();
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, since views may create persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int64_t> recs;
    recs.reserve(size_t(before.size()));
    // Record numbers must be noted before rows_ is replaced, because afterwards the old row
    // numbers point at other records. If rows 12, 7, 9 become 7, 9, 12, the index on row 0 follows
    // record 12 to row 2.
    for (const QModelIndex& i : before) recs.push_back(rows_.recnoAt(i.row()));
    rows_.assign(std::move(next));
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k)
        after.append(index(rowOf(recs[size_t(k)]), before[k].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CursorTableModel::beforeChange(xbase::Cursor&, int64_t) {}

void CursorTableModel::afterChange(xbase::Cursor&, int64_t recno) {
    if (busy_) return;
    const int row = rowOf(recno);
    const bool visible = visibleNow(recno);
    if (row >= 0 && !visible) {
        beginRemoveRows({}, row, row);
        rows_.removeRow(row);
        endRemoveRows();
    } else if (row < 0 && visible) {
        reload();  // recalled: its place depends on the order
    } else if (row >= 0) {
        // The row is repainted where it is; a change to a field the order depends on moves it only
        // at the next reload().
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void CursorTableModel::afterAppend(xbase::Cursor&, int64_t recno) {
    // A record already listed is not added twice.
    if (busy_ || rowOf(recno) >= 0) return;
    // A new record goes to the bottom whatever the active order, until reload() puts it in its
    // place.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.append(recno);
    endInsertRows();
}

// Always a full reset: no index is carried over by record number, unlike in reload().
void CursorTableModel::afterRewrite(xbase::Cursor&) {
    beginResetModel();
    rows_.assign(walk());
    endResetModel();
}

}  // namespace zd
