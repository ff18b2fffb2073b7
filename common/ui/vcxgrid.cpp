#include "common/ui/vcxgrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <numeric>

#include "common/ui/apparence.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"

namespace zd {

ReglagesGrille reglagesGrille(const Globals& g) {
    ReglagesGrille r;
    r.selbackcolor = colourComponents(listColourNumber(g.gintcouleurlignsel, kColorDarkBlue));
    r.selforecolor = colourComponents(listColourNumber(g.gintcouleurtexte, kColorWhite));
    r.fondLignes = listColourNumber(g.gintlignenonsel, kColorDarkBlue);
    r.texteLignes = listColourNumber(g.ginttextenonsel, kColorDarkBlue);
    const std::string& l = g.ginttraitligncol;
    const bool blank = l.find_first_not_of(' ') == std::string::npos;
    const long long n = textNumber(l);
    r.lignes = !blank && n >= 0 && n <= 3 ? int(n) : kLignesAucune;
    return r;
}

void VcxGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& o,
                            const QModelIndex& i) const {
    const auto genre = GenreColonne(i.data(CursorTableModel::GenreRole).toInt());
    if (genre == GenreColonne::BoutonImage) {
        QStyleOptionViewItem opt = o;
        initStyleOption(&opt, i);
        p->fillRect(o.rect, opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush
                                                                       : o.palette.base());
        const QPixmap pm = loadPicture(i.data(CursorTableModel::ImageRole).toString());
        QRect r = o.rect.adjusted(2, 2, -2, -2);
        p->setPen(o.palette.color(QPalette::Mid));
        p->drawRect(r);
        if (!pm.isNull()) {
            QSize s = pm.size().scaled(r.size() - QSize(2, 2), Qt::KeepAspectRatio);
            p->drawPixmap(QRect(r.center() - QPoint(s.width() / 2, s.height() / 2), s), pm);
        }
    } else {
        QStyledItemDelegate::paint(p, o, i);
    }
    if (lignes_ == kLignesAucune) return;
    p->save();
    p->setPen(couleurLignes_);
    if (lignes_ & kLignesHorizontales) p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
    if (lignes_ & kLignesVerticales) p->drawLine(o.rect.topRight(), o.rect.bottomRight());
    p->restore();
}

QWidget* VcxGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                                       const QModelIndex& i) const {
    QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        const QString mask = i.data(CursorTableModel::MasqueRole).toString();
        if (GenreColonne(i.data(CursorTableModel::GenreRole).toInt()) == GenreColonne::Masque &&
            !mask.isEmpty())
            line->setInputMask(mask);
    }
    return w;
}

void VcxGridDelegate::setEditorData(QWidget* editor, const QModelIndex& i) const {
    QStyledItemDelegate::setEditorData(editor, i);
}

VcxGrid::VcxGrid(QWidget* parent) : QTableView(parent) {
    delegate_ = new VcxGridDelegate(this);
    setItemDelegate(delegate_);
    // No header or row sizing by the user, no delete or record mark.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (GenreColonne(i.data(CursorTableModel::GenreRole).toInt()) == GenreColonne::BoutonImage)
            emit boutonImageClique(i.row(), i.column());
    });
}

VcxGrid::~VcxGrid() {
    sauver();
}

void VcxGrid::sauver() {
    if (sauve_) return;
    sauve_ = true;
    sauverDisposition(*this, grid_id, cleDefaut());
}

void VcxGrid::bind(const std::string& alias, xbase::Cursor& cursor,
                   std::vector<ColonneGrille> colonnes) {
    recordSource_ = alias;
    CursorTableModel* old = model_;
    std::vector<int> widths;
    for (const ColonneGrille& c : colonnes) widths.push_back(c.largeur);
    model_ = new CursorTableModel(cursor, std::move(colonnes), this);
    setModel(model_);
    delete old;
    for (size_t i = 0; i < widths.size(); ++i) setColumnWidth(int(i), widths[i]);
}

void VcxGrid::bind(const std::string& alias, std::vector<ColonneGrille> colonnes) {
    xbase::WorkArea* a = xbase::workAreas().area(alias);
    if (!a || !a->cursor)
        throw xbase::Error(xbase::kAliasNotFound, "Alias '" + alias + "' is not found.");
    recordSource_ = alias;
    CursorTableModel* old = model_;
    std::vector<int> widths;
    for (const ColonneGrille& c : colonnes) widths.push_back(c.largeur);
    model_ = new CursorTableModel(a->cursor, std::move(colonnes), this);
    setModel(model_);
    delete old;
    for (size_t i = 0; i < widths.size(); ++i) setColumnWidth(int(i), widths[i]);
}

std::string VcxGrid::cleDefaut() const {
    const QWidget* w = window();
    return toCp1252(w ? w->objectName() : QString()) + "," + recordSource_;
}

void VcxGrid::setRecordMark(bool on) {
    verticalHeader()->setVisible(on);
}

void VcxGrid::init() {
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    reglages_ = reglagesGrille(globals());
    selbackcolor = reglages_.selbackcolor;
    selforecolor = reglages_.selforecolor;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, colourFromNumber(reglages_.fondLignes));
        p.setColor(group, QPalette::Text, colourFromNumber(reglages_.texteLignes));
        // The current row is not highlighted: selection looks like the rows.
        p.setColor(group, QPalette::Highlight, colourFromNumber(reglages_.fondLignes));
        p.setColor(group, QPalette::HighlightedText, colourFromNumber(reglages_.texteLignes));
    }
    setPalette(p);
    delegate_->setLignes(reglages_.lignes);
    QFont f = policeWindows(QStringLiteral("MS Sans Serif"), 8);
    setFont(f);
    horizontalHeader()->setFont(f);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    col_w_ord();
}

void VcxGrid::col_w_ord() {
    restaurerDisposition(*this, grid_id, cleDefaut());
}

int VcxGrid::nombreColonnes() const {
    return model_ ? model_->columnCount() : 0;
}
int VcxGrid::largeur(int colonne) const {
    return columnWidth(colonne - 1);
}
int VcxGrid::place(int colonne) const {
    return horizontalHeader()->visualIndex(colonne - 1) + 1;
}
void VcxGrid::setLargeur(int colonne, int w) {
    setColumnWidth(colonne - 1, w);
}

void VcxGrid::setPlaces(const std::vector<int>& places) {
    QHeaderView* h = horizontalHeader();
    const int n = int(places.size());
    // Columns by wanted place (ties keep creation order), then moved into
    // those places from the left.
    std::vector<int> logical(static_cast<size_t>(n));
    std::iota(logical.begin(), logical.end(), 0);
    std::stable_sort(logical.begin(), logical.end(),
                     [&](int a, int b) { return places[size_t(a)] < places[size_t(b)]; });
    for (int target = 0; target < n; ++target) {
        const int from = h->visualIndex(logical[size_t(target)]);
        if (from != target) h->moveSection(from, target);
    }
}

int VcxGrid::hauteurLigne() const {
    return verticalHeader()->defaultSectionSize();
}
void VcxGrid::setHauteurLigne(int hauteur) {
    verticalHeader()->setDefaultSectionSize(hauteur);
}

void VcxGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The editor of the cell left is written first (base class).
    QTableView::currentChanged(current, previous);
    if (model_ && current.isValid() && current.row() != previous.row())
        model_->goRow(current.row());
}

}  // namespace zd
