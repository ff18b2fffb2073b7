// List whose row colours come from the interface colour settings.
#pragma once

#include <QTreeWidget>
#include <string>

namespace zd {

class VcxListe : public QTreeWidget {
    Q_OBJECT
  public:
    explicit VcxListe(QWidget* parent = nullptr);

    int rowSourceType() const { return rowSourceType_; }
    void setRowSourceType(int t);
    std::string rowSource() const { return rowSource_; }
    // An empty source detaches the list from its table or cursor.
    void setRowSource(const std::string& source);
    std::string controlSource() const { return controlSource_; }
    void setControlSource(const std::string& s) { controlSource_ = s; }
    std::string columnWidths() const { return columnWidths_; }
    void setColumnWidths(const std::string& w);
    int listColumnCount() const { return columnCount_; }
    void setListColumnCount(int c);

    void addItem(const std::string& item);
    std::string list(int row, int column = 1) const;  // 1-based
    int listCount() const { return topLevelItemCount(); }
    int listIndex() const;  // 1-based, 0 when none

    // Selected and other rows' colours from the settings, with fallbacks.
    void init();

    QColor selectedBackColour() const { return selBack_; }
    QColor selectedForeColour() const { return selFore_; }
    QColor itemBackColour() const { return itemBack_; }
    QColor itemForeColour() const { return itemFore_; }

  private:
    void refill();

    std::string rowSource_, controlSource_, columnWidths_;
    QColor selBack_, selFore_, itemBack_, itemFore_;
    int rowSourceType_ = 6, columnCount_ = 0;
};

}  // namespace zd
