// Drop-down list field in the library's field style: a wrapper around a
// combo box whose list, binding and selection are set and read on it.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QStandardItemModel>
#include <QWidget>
#include <string>

#include "common/ui/conventions.h"

namespace zd {

class VcxCboStd : public QWidget {
    Q_OBJECT
  public:
    explicit VcxCboStd(QWidget* parent = nullptr);

    // Live values, read from the list.
    std::string value() const;
    void setValue(const std::string& v);
    std::string displayValue() const;
    void setDisplayValue(const std::string& v);
    int listIndex() const;  // 1-based, 0 when nothing is chosen
    void setListIndex(int i);
    int listCount() const;
    int selStart() const;
    void setSelStart(int n);
    int selLength() const;
    void setSelLength(int n);
    int newItemId() const { return newItemId_; }
    std::string text() const;

    // Binding and list properties. Those marked "at init" reach the list
    // only through init(), with double quotes removed.
    int rowSourceType() const { return rowSourceType_; }
    void setRowSourceType(int t);
    std::string rowSource() const { return rowSource_; }
    // An empty source detaches the list from its table or cursor.
    void setRowSource(const std::string& source);
    std::string innerRowSource() const { return innerRowSource_; }
    int boundColumn() const { return boundColumn_; }
    void setBoundColumn(int c) { boundColumn_ = c; }
    int columnCount() const { return columnCount_; }
    void setColumnCount(int c) { columnCount_ = c; }            // at init
    std::string columnWidths() const { return columnWidths_; }  // at init
    void setColumnWidths(const std::string& w) { columnWidths_ = w; }
    std::string controlSource() const { return controlSource_; }  // at init
    void setControlSource(const std::string& s) { controlSource_ = s; }
    std::string innerControlSource() const { return innerControlSource_; }
    int numberOfElements() const { return numberOfElements_; }
    void setNumberOfElements(int n);
    bool selectOnEntry() const { return selectOnEntry_; }  // at init
    void setSelectOnEntry(bool v) { selectOnEntry_ = v; }
    std::string inputMask() const { return inputMask_; }
    void setInputMask(const std::string& m);
    std::string format() const { return format_; }  // at init
    void setFormat(const std::string& f) { format_ = f; }
    // Drop-down combo style: the list also accepts typing. Set before init().
    void setAcceptsTyping(bool v);

    // Colour properties are kept on the wrapper only; the list's colours
    // come from the colour settings.
    void setColourProperty(const QString& name, long long colourNumber);
    long long colourProperty(const QString& name) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool v);

    // List methods.
    void addItem(const std::string& item, int index = 0, int column = 0);
    void clear();
    std::string list(int row, int column = 1) const;  // 1-based
    void addListItem(const std::string& item, int itemId = 0, int column = 0);
    void setFocus();
    // Background for the style "1" (what lies behind the list) or "2".
    void minitbackcolor(const QString& style);

    void init();

    QComboBox* cboStd() const { return cbo_; }
    QFrame* line1() const { return line_; }
    // What the list shows now.
    QColor backgroundColour() const { return enabled_ ? background_ : disabledBackground_; }
    QColor underlineColour() const { return underline_; }
    bool underlineShown() const { return underlineShown_; }

  signals:
    void KeyPress(int keyCode, int shiftAltCtrl);
    void InteractiveChange();
    void Valid();
    void Click();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void refill();
    void applyPalette();
    void applyFocusBackground();
    QString styleLetter() const;
    int columns() const;

    QComboBox* cbo_;
    QFrame* line_;
    QStandardItemModel* model_;
    QHash<QString, long long> colourProps_;
    std::string rowSource_, innerRowSource_, columnWidths_, controlSource_, innerControlSource_,
        inputMask_, format_ = "K";
    QColor background_, disabledBackground_, underline_;
    int rowSourceType_ = 0, boundColumn_ = 1, columnCount_ = 0, numberOfElements_ = 0;
    int newItemId_ = 0, nextItemId_ = 1;
    bool selectOnEntry_ = false, enabled_ = true, initialised_ = false, underlineShown_ = true;
};

// Item-data role of the list holding an item's id.
inline constexpr int kItemIdRole = Qt::UserRole + 1;

}  // namespace zd
