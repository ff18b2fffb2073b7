#include "common/ui/vcxcbostd.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>

#include "common/data/globals.h"
#include "common/ui/rowsource.h"

namespace zd {

VcxCboStd::VcxCboStd(QWidget* parent)
    : QWidget(parent),
      cbo_(new QComboBox(this)),
      line_(new QFrame(this)),
      model_(new QStandardItemModel(0, 1, this)) {
    cbo_->setObjectName(QStringLiteral("cboStd"));
    line_->setObjectName(QStringLiteral("Line1"));
    cbo_->setModel(model_);
    cbo_->installEventFilter(this);
    setFocusProxy(cbo_);
    line_->setFrameShape(QFrame::NoFrame);
    line_->setAutoFillBackground(true);
    resize(120, 22);
    connect(cbo_, &QComboBox::activated, this, [this](int) {
        emit InteractiveChange();
        cbo_->setFocus();
        emit Click();
        emit Valid();
    });
}

int VcxCboStd::columns() const {
    return columnCount_ > 0 ? columnCount_ : 1;
}

QString VcxCboStd::styleLetter() const {
    switch (currentFieldStyle()) {
        case FieldStyle::Flat:
            return QStringLiteral("1");
        case FieldStyle::Boxed:
            return QStringLiteral("2");
        default:
            return {};
    }
}

std::string VcxCboStd::value() const {
    const int row = cbo_->currentIndex();
    if (row < 0) return cbo_->isEditable() ? toCp1252(cbo_->currentText()) : std::string();
    return list(row + 1, boundColumn_ > 0 ? boundColumn_ : 1);
}

void VcxCboStd::setValue(const std::string& v) {
    const int col = (boundColumn_ > 0 ? boundColumn_ : 1) - 1;
    const QString wanted = fromCp1252(v);
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStandardItem* it = model_->item(r, col);
        if (it && it->text() == wanted) {
            cbo_->setCurrentIndex(r);
            return;
        }
    }
    cbo_->setCurrentIndex(-1);
    if (cbo_->isEditable()) cbo_->setEditText(wanted);
}

std::string VcxCboStd::displayValue() const {
    return toCp1252(cbo_->currentText());
}

void VcxCboStd::setDisplayValue(const std::string& v) {
    const int found = cbo_->findText(fromCp1252(v), Qt::MatchExactly);
    cbo_->setCurrentIndex(found);
    if (found < 0 && cbo_->isEditable()) cbo_->setEditText(fromCp1252(v));
}

int VcxCboStd::listIndex() const {
    return cbo_->currentIndex() + 1;
}
void VcxCboStd::setListIndex(int i) {
    cbo_->setCurrentIndex(i >= 1 && i <= model_->rowCount() ? i - 1 : -1);
}
int VcxCboStd::listCount() const {
    return model_->rowCount();
}

int VcxCboStd::selStart() const {
    return cbo_->lineEdit() ? cbo_->lineEdit()->selectionStart() < 0
                                  ? cbo_->lineEdit()->cursorPosition()
                                  : cbo_->lineEdit()->selectionStart()
                            : 0;
}
void VcxCboStd::setSelStart(int n) {
    if (cbo_->lineEdit()) cbo_->lineEdit()->setCursorPosition(n);
}
int VcxCboStd::selLength() const {
    return cbo_->lineEdit() ? int(cbo_->lineEdit()->selectedText().size()) : 0;
}
void VcxCboStd::setSelLength(int n) {
    if (QLineEdit* le = cbo_->lineEdit()) le->setSelection(le->cursorPosition(), n);
}

std::string VcxCboStd::text() const {
    return toCp1252(cbo_->currentText());
}

void VcxCboStd::setRowSourceType(int t) {
    rowSourceType_ = t;
    if (initialised_) refill();
}

void VcxCboStd::setRowSource(const std::string& source) {
    rowSource_ = source;
    innerRowSource_ = source;
    refill();
}

void VcxCboStd::setNumberOfElements(int n) {
    numberOfElements_ = n;
}

void VcxCboStd::setInputMask(const std::string& m) {
    inputMask_ = m;
    cbo_->setProperty("InputMask", QString::fromStdString(m));
}

void VcxCboStd::setAcceptsTyping(bool v) {
    cbo_->setEditable(v);
    if (v) cbo_->lineEdit()->installEventFilter(this);
}

void VcxCboStd::setColourProperty(const QString& name, long long colourNumber) {
    colourProps_.insert(name.toLower(), colourNumber);
}

long long VcxCboStd::colourProperty(const QString& name) const {
    return colourProps_.value(name.toLower(), 0);
}

void VcxCboStd::refill() {
    if (!initialised_ || rowSourceType_ == kRowSourceNone) return;
    const Rows rows = readRowSource(rowSourceType_, innerRowSource_, columns());
    model_->clear();
    model_->setColumnCount(columns());
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        for (int c = 0; c < columns(); ++c)
            items.append(new QStandardItem(
                fromCp1252(size_t(c) < row.size() ? row[size_t(c)] : std::string())));
        model_->appendRow(items);
    }
    cbo_->setCurrentIndex(-1);
}

void VcxCboStd::addItem(const std::string& item, int index, int column) {
    if (model_->columnCount() < columns()) model_->setColumnCount(columns());
    const int col = column > 0 ? column - 1 : 0;
    QList<QStandardItem*> items;
    for (int c = 0; c < qMax(columns(), col + 1); ++c)
        items.append(new QStandardItem(c == col ? fromCp1252(item) : QString()));
    const int id = nextItemId_++;
    items[0]->setData(id, kItemIdRole);
    newItemId_ = id;
    const int current = cbo_->currentIndex();
    if (index >= 1 && index <= model_->rowCount())
        model_->insertRow(index - 1, items);
    else
        model_->appendRow(items);
    if (current < 0) cbo_->setCurrentIndex(-1);
}

void VcxCboStd::clear() {
    model_->removeRows(0, model_->rowCount());
    cbo_->setCurrentIndex(-1);
}

std::string VcxCboStd::list(int row, int column) const {
    QStandardItem* it = model_->item(row - 1, (column > 0 ? column : 1) - 1);
    return it ? toCp1252(it->text()) : std::string();
}

void VcxCboStd::addListItem(const std::string& item, int itemId, int column) {
    const int col = column > 0 ? column - 1 : 0;
    if (itemId > 0) {
        for (int r = 0; r < model_->rowCount(); ++r) {
            QStandardItem* first = model_->item(r, 0);
            if (first && first->data(kItemIdRole).toInt() == itemId) {
                if (model_->columnCount() <= col) model_->setColumnCount(col + 1);
                model_->setItem(r, col, new QStandardItem(fromCp1252(item)));
                if (col == 0) model_->item(r, 0)->setData(itemId, kItemIdRole);
                return;
            }
        }
    }
    // Without a usable id the item is added like AddItem, in its column.
    const int keepNext = nextItemId_;
    addItem(item, 0, col + 1);
    if (itemId > 0) {
        model_->item(model_->rowCount() - 1, 0)->setData(itemId, kItemIdRole);
        newItemId_ = itemId;
        nextItemId_ = qMax(keepNext, itemId + 1);
    }
}

void VcxCboStd::setFocus() {
    cbo_->setFocus();
}

void VcxCboStd::minitbackcolor(const QString& style) {
    const Globals& g = globals();
    if (style == QLatin1String("1")) {
        const QWidget* holder = window();
        bool ok = false;
        const int where = holder ? holder->property("pCouleurFondCbo").toInt(&ok) : 0;
        QColor c;
        if (ok && where == 1)
            c = colourFromSetting(productIs("K") ? g.gintecranfond : g.gintfondecran);
        else if (ok && where == 2)
            c = colourFromSetting(g.gintfondbloc);
        else if (ok && where == 3)
            c = colourFromSetting(g.gintfondonglet);
        else
            return;  // nothing defined behind the list
        background_ = c;
        disabledBackground_ = c;
    } else if (style == QLatin1String("2")) {
        background_ = colourFromSetting(g.gintfondsaisi);
        disabledBackground_ = colourFromSetting(g.gintfondinac);
    }
    applyPalette();
}

void VcxCboStd::applyPalette() {
    const Globals& g = globals();
    QPalette p = cbo_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, background_);
        p.setColor(group, QPalette::Button, background_);
        p.setColor(group, QPalette::Window, background_);
        p.setColor(group, QPalette::Text, colourFromSetting(g.ginttextesaisi));
        p.setColor(group, QPalette::ButtonText, colourFromSetting(g.ginttextesaisi));
        p.setColor(group, QPalette::Highlight, colourFromSetting(g.gintfondvi));
        p.setColor(group, QPalette::HighlightedText, colourFromSetting(g.ginttextevi));
    }
    p.setColor(QPalette::Disabled, QPalette::Base, disabledBackground_);
    p.setColor(QPalette::Disabled, QPalette::Button, disabledBackground_);
    p.setColor(QPalette::Disabled, QPalette::Window, disabledBackground_);
    p.setColor(QPalette::Disabled, QPalette::Text, colourFromSetting(g.ginttexteinac));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, colourFromSetting(g.ginttexteinac));
    cbo_->setPalette(p);

    QPalette lp = line_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        lp.setColor(group, QPalette::Window, underline_);
    line_->setPalette(lp);
}

void VcxCboStd::setEnabled(bool v) {
    enabled_ = v;
    QWidget::setEnabled(v);
    cbo_->setEnabled(v);
    const FieldStyle style = currentFieldStyle();
    underline_ = v ? kGreyEnabledLine : kGreyDisabled;
    if (v) {
        if (style == FieldStyle::Flat) background_ = colourFromSetting(globals().gintfondsaisi);
    } else if (style != FieldStyle::AsDesigned) {
        minitbackcolor(styleLetter());
    }
    applyPalette();
}

void VcxCboStd::applyFocusBackground() {
    const FieldStyle style = currentFieldStyle();
    if (enabled_) {
        if (style == FieldStyle::Flat) background_ = colourFromSetting(globals().gintfondsaisi);
    } else if (style != FieldStyle::AsDesigned) {
        minitbackcolor(styleLetter());
    }
    applyPalette();
}

void VcxCboStd::init() {
    // Size, tooltip and the texts copied at creation, quotes removed.
    cbo_->setGeometry(0, 0, width(), qMax(0, height() - 1));
    line_->setGeometry(0, height() - 1, width(), 1);
    cbo_->setToolTip(toolTip());
    auto unquoted = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != '"') out.push_back(c);
        return out;
    };
    innerControlSource_ = unquoted(controlSource_);
    columnWidths_ = unquoted(columnWidths_);
    format_ = unquoted(format_);
    innerRowSource_ = unquoted(rowSource_);
    model_->setColumnCount(columns());
    initialised_ = true;
    refill();

    const Globals& g = globals();
    switch (currentFieldStyle()) {
        case FieldStyle::Flat:
            underlineShown_ = true;
            cbo_->setFrame(false);
            cbo_->setContentsMargins(3, 3, 3, 3);
            minitbackcolor(QStringLiteral("1"));
            break;
        case FieldStyle::Boxed:
            underlineShown_ = false;
            cbo_->setFrame(true);
            cbo_->setContentsMargins(2, 2, 2, 2);
            minitbackcolor(QStringLiteral("2"));
            break;
        case FieldStyle::AsDesigned:
            break;
    }
    line_->setVisible(underlineShown_);
    // Popup items in the entry colours.
    QPalette vp = cbo_->view()->palette();
    vp.setColor(QPalette::Base, colourFromSetting(g.gintfondsaisi));
    vp.setColor(QPalette::Text, colourFromSetting(g.ginttextesaisi));
    vp.setColor(QPalette::Highlight, colourFromSetting(g.gintfondvi));
    vp.setColor(QPalette::HighlightedText, colourFromSetting(g.ginttextevi));
    vp.setColor(QPalette::Disabled, QPalette::Base, colourFromSetting(g.gintfondinac));
    vp.setColor(QPalette::Disabled, QPalette::Text, colourFromSetting(g.ginttexteinac));
    cbo_->view()->setPalette(vp);
    setEnabled(enabled_);
}

bool VcxCboStd::eventFilter(QObject* o, QEvent* e) {
    if (o == cbo_ || o == cbo_->lineEdit()) {
        switch (e->type()) {
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(e);
                emit KeyPress(keyCode(k), shiftAltCtrl(k->modifiers()));
                break;
            }
            case QEvent::FocusIn:
                applyFocusBackground();
                if (selectOnEntry_ && cbo_->lineEdit()) cbo_->lineEdit()->selectAll();
                break;
            case QEvent::FocusOut:
                applyFocusBackground();
                emit Valid();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace zd
