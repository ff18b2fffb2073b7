#include "common/ui/vcxliste.h"

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/rowsource.h"

namespace zd {

VcxListe::VcxListe(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(1);
}

void VcxListe::setRowSourceType(int t) {
    rowSourceType_ = t;
    refill();
}

void VcxListe::setRowSource(const std::string& source) {
    rowSource_ = source;
    refill();
}

void VcxListe::setColumnWidths(const std::string& w) {
    columnWidths_ = w;
    size_t start = 0;
    for (int c = 0;; ++c) {
        size_t comma = w.find(',', start);
        const std::string part =
            w.substr(start, comma == std::string::npos ? comma : comma - start);
        if (!part.empty() && c < columnCount()) setColumnWidth(c, int(textNumber(part)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void VcxListe::setListColumnCount(int c) {
    columnCount_ = c;
    setColumnCount(c > 0 ? c : 1);
}

void VcxListe::refill() {
    if (rowSourceType_ == kRowSourceNone) return;
    clear();
    const Rows rows = readRowSource(rowSourceType_, rowSource_, columnCount_);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const auto& row : rows) {
        auto* it = new QTreeWidgetItem();
        for (size_t c = 0; c < row.size(); ++c) it->setText(int(c), fromCp1252(row[c]));
        items.append(it);
    }
    addTopLevelItems(items);
}

void VcxListe::addItem(const std::string& item) {
    auto* it = new QTreeWidgetItem(this);
    it->setText(0, fromCp1252(item));
}

std::string VcxListe::list(int row, int column) const {
    const QTreeWidgetItem* it = topLevelItem(row - 1);
    return it ? toCp1252(it->text((column > 0 ? column : 1) - 1)) : std::string();
}

int VcxListe::listIndex() const {
    QTreeWidgetItem* it = currentItem();
    return it ? indexOfTopLevelItem(it) + 1 : 0;
}

void VcxListe::init() {
    const Globals& g = globals();
    selBack_ = colourThroughComponents(listColourNumber(g.gintcouleurlignsel, kColorDarkBlue));
    selFore_ = colourThroughComponents(listColourNumber(g.gintcouleurtexte, kColorWhite));
    itemBack_ = colourFromNumber(listColourNumber(g.gintlignenonsel, kColorDarkBlue));
    itemFore_ = colourFromNumber(listColourNumber(g.ginttextenonsel, kColorDarkBlue));
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, selBack_);
        p.setColor(group, QPalette::HighlightedText, selFore_);
        p.setColor(group, QPalette::Base, itemBack_);
        p.setColor(group, QPalette::Text, itemFore_);
    }
    setPalette(p);
}

}  // namespace zd
