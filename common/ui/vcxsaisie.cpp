#include "common/ui/vcxsaisie.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QDate>
#include <cctype>
#include <cstdio>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/format.h"

namespace zd {

namespace {

std::function<void(const QString&)>& statusSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

CalendarRunner& calendarRunner() {
    static CalendarRunner runner;
    return runner;
}

void setBackground(QWidget* w, const QColor& c, bool opaque) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, opaque ? c : QColor(Qt::transparent));
    w->setPalette(p);
}

// The six entry colours of the field style.
void applyEntryColours(QWidget* w) {
    const Globals& g = globals();
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::Text, colourFromSetting(g.ginttextesaisi));
    p.setColor(QPalette::Inactive, QPalette::Text, colourFromSetting(g.ginttextesaisi));
    p.setColor(QPalette::Base, colourFromSetting(g.gintfondsaisi));
    p.setColor(QPalette::HighlightedText, colourFromSetting(g.ginttextevi));
    p.setColor(QPalette::Highlight, colourFromSetting(g.gintfondvi));
    p.setColor(QPalette::Disabled, QPalette::Text, colourFromSetting(g.ginttexteinac));
    p.setColor(QPalette::Disabled, QPalette::Base, colourFromSetting(g.gintfondinac));
    w->setPalette(p);
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}


bool flatStyle() {
    return currentFieldStyle() == FieldStyle::Flat;
}

}  // namespace

void setStatusPanelSink(std::function<void(const QString&)> sink) {
    statusSink() = std::move(sink);
}

void showInStatusPanel(const QString& text) {
    if (statusSink()) statusSink()(text);
}

void messageb(const std::string& text, int buttons, const std::string& title) {
    plat::ui::boxes().messageBox(plat::ui::MessageBoxRequest::fromCode(text, buttons, title));
}

// ---------------------------------------------------------------------------

VcxChamp::VcxChamp(const char* innerName, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), line_(new QFrame(this)) {
    edit_->setObjectName(QLatin1String(innerName));
    line_->setObjectName(QStringLiteral("Line1"));
    line_->setFrameShape(QFrame::NoFrame);
    line_->setAutoFillBackground(true);
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    resize(100, 21);
    connect(edit_, &QLineEdit::textEdited, this, [this] { emit InteractiveChange(); });
}

void VcxChamp::setFocus() {
    edit_->setFocus();
}

void VcxChamp::init() {
    edit_->setGeometry(0, 0, width(), height());
    edit_->setToolTip(toolTip_);
    innerControlSource_ = plainCaption(QString::fromStdString(controlSource_)).toStdString();
    const FieldStyle style = currentFieldStyle();
    if (style == FieldStyle::Flat) {
        edit_->setFrame(false);
        edit_->setTextMargins(3, 0, 3, 0);
        line_->setGeometry(0, height() - 1, width(), 1);
        line_->show();
        underlineShown_ = true;
    } else if (style == FieldStyle::Boxed) {
        edit_->setFrame(true);
        edit_->setTextMargins(2, 0, 2, 0);
        line_->hide();
        underlineShown_ = false;
    }
    applyEntryColours(edit_);
    setEnabled(enabled_);
}

void VcxChamp::applyEnabledStyle() {
    if (!flatStyle()) {
        // Boxed and designed fields keep an opaque background.
        opaque_ = true;
        background_ = colourFromSetting(enabled_ ? globals().gintfondsaisi : globals().gintfondinac);
        underline_ = enabled_ ? kGreyEnabledLine : kGreyDisabled;
        return;
    }
    opaque_ = enabled_;
    background_ = enabled_ ? colourFromSetting(globals().gintfondsaisi) : QColor(Qt::transparent);
    underline_ = enabled_ ? kGreyEnabledLine : kGreyDisabled;
    setBackground(edit_, background_, opaque_);
    QPalette p = line_->palette();
    p.setColor(QPalette::Window, underline_);
    line_->setPalette(p);
}

void VcxChamp::setEnabled(bool v) {
    enabled_ = v;
    edit_->setEnabled(v);
    applyEnabledStyle();
}

void VcxChamp::innerClick() {
    if (!dontsetfocusificlick) setFocus();
    emit Click();
}

bool VcxChamp::eventFilter(QObject* o, QEvent* e) {
    if (o != edit_) return QWidget::eventFilter(o, e);
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            emit KeyPress(keyCode(k), shiftAltCtrl(k->modifiers()));
            break;
        }
        case QEvent::FocusIn:
            if (format_.find('K') != std::string::npos)
                QTimer::singleShot(0, edit_, [e = edit_] { e->selectAll(); });
            innerGotFocus();
            break;
        case QEvent::FocusOut:
            innerLostFocus();
            // A refusal puts the focus back; that focus change is no new leave.
            if (!inValid_) {
                inValid_ = true;
                innerValid();
                inValid_ = false;
            }
            break;
        case QEvent::MouseButtonPress:
            innerClick();
            break;
        case QEvent::MouseButtonDblClick:
            innerDblClick();
            return true;
        default:
            break;
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------

VcxTxtSaisie::VcxTxtSaisie(QWidget* parent) : VcxChamp("txtSaisie", parent) {
    format_ = "K";
}

std::string VcxTxtSaisie::value() const {
    return toCp1252(edit_->text());
}

void VcxTxtSaisie::setValue(const std::string& v) {
    edit_->setText(fromCp1252(v));
}

void VcxTxtSaisie::setMaxLength(int n) {
    maxLength_ = n;
    edit_->setMaxLength(n > 0 ? n : 32767);
}

void VcxTxtSaisie::setPasswordChar(const QString& c) {
    passwordChar_ = c;
    edit_->setEchoMode(c.trimmed().isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void VcxTxtSaisie::setFontBold(bool v) {
    fontBold_ = v;
    QFont f = edit_->font();
    f.setBold(v);
    edit_->setFont(f);
}

void VcxTxtSaisie::setAlignment(int a) {
    alignment_ = a;
    edit_->setAlignment(a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

void VcxTxtSaisie::init() {
    VcxChamp::init();
    setAlignment(alignment_);
    if (!passwordChar_.trimmed().isEmpty()) setPasswordChar(passwordChar_);
}

// ---------------------------------------------------------------------------

VcxTxtNum::VcxTxtNum(QWidget* parent) : VcxChamp("txtNum", parent) {
    edit_->setText(QStringLiteral("0"));
}

void VcxTxtNum::setValue(double v) {
    value_ = v;
    edit_->setText(QString::fromStdString(xbase::numberText(xbase::Value::number(v))));
}

double VcxTxtNum::innerValue() const {
    return xbase::parseNumber(toCp1252(edit_->text())).value;
}

void VcxTxtNum::innerValid() {
    value_ = innerValue();
    emit Valid();
}

void VcxTxtNum::innerClick() {
    if (!productIs("K") || !dontsetfocusificlick) setFocus();
    emit Click();
}

void VcxTxtNum::innerGotFocus() {
    if (productIs("K")) showInStatusPanel(toolTip_);
}

void VcxTxtNum::innerLostFocus() {
    if (productIs("K")) showInStatusPanel(QString());
}

// ---------------------------------------------------------------------------

VcxTxtDate::VcxTxtDate(QWidget* parent) : VcxChamp("txtDate", parent) {
    // Blanks stand for the missing digits, so the text keeps its ten places.
    edit_->setInputMask(QStringLiteral("99/99/9999; "));
    edit_->setText(QString());
}

std::string VcxTxtDate::value() const {
    std::string t = toCp1252(edit_->displayText());
    t.resize(10, ' ');
    return t;
}

void VcxTxtDate::setValue(const std::string& v) {
    edit_->setText(fromCp1252(v));
}

void VcxTxtDate::setCalendarRunner(CalendarRunner runner) {
    calendarRunner() = std::move(runner);
}

namespace {

// A text dd/mm/yyyy read as a date, with a year typed on one or two digits
// completed (71-99 the 1900s, the rest the 2000s) and a year 0 taken as 2000;
// nullopt when it is no date. normalised receives the text rewritten so.
std::optional<xbase::Value> readDateText(std::string t, std::string& normalised) {
    t.resize(10, ' ');
    if (t[2] != '/' || t[5] != '/') return std::nullopt;
    const std::string d = alltrim(t.substr(0, 2)), m = alltrim(t.substr(3, 2));
    const bool shortYear = t[8] == ' ' && t[9] == ' ';
    const std::string y = alltrim(shortYear ? t.substr(6, 2) : t.substr(6, 4));
    if (!allDigits(d) || !allDigits(m) || !allDigits(y)) return std::nullopt;
    int year = std::stoi(y);
    if (shortYear) year = year > 70 ? 1900 + year : 2000 + year;
    if (year == 0) year = 2000;
    const int month = std::stoi(m), day = std::stoi(d);
    if (!xbase::isValidYmd(year, month, day)) return std::nullopt;
    char yearText[8];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    t.replace(6, 4, yearText);
    normalised = t;
    return xbase::Value::dateYmd(year, month, day);
}

int32_t julianToday() {
    const QDate today = QDate::currentDate();
    return xbase::julianFromYmd(today.year(), today.month(), today.day());
}

}  // namespace

void VcxTxtDate::testdate() {
    const std::string t = value();
    if (t == kBlankDate) return;
    std::string normalised;
    const std::optional<xbase::Value> date = readDateText(t, normalised);
    if (!date) {
        ml_erreur = true;
        return;
    }
    valdate = *date;
    setValue(normalised);
}

std::string VcxTxtDate::refusalText() const {
    if (pl_autredate) return "Date incorrecte !";
    const Globals& g = globals();
    const bool k = productIs("K");
    const std::string start = xbase::dateText(k ? g.gkdatedeb : g.gjdatedeb);
    const std::string end = xbase::dateText(k ? g.gkdatefin : g.gjdatefin);
    return plat::text::cp("La date saisie n'est pas comprise dans la fourchette de ") + "\r" +
           "dates du " + start + " au " + end + ".";
}

bool VcxTxtDate::checkOnLeave() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ml_erreur = false;
    testdate();
    if (ml_erreur) {
        const std::string title = productIs("K") ? "Quilvana" : productIs("J") ? "Dorsemi" : "";
        QApplication::restoreOverrideCursor();
        messageb(refusalText(), 0, title);
        QTimer::singleShot(0, edit_, [e = edit_] { e->setFocus(); });
        return false;
    }
    QApplication::restoreOverrideCursor();
    emit Valid();
    return true;
}

void VcxTxtDate::innerValid() {
    checkOnLeave();
}

void VcxTxtDate::innerClick() {
    if (productIs("K")) setFocus();
    emit Click();
}

void VcxTxtDate::calendrier() {
    testdate();
    if (ml_erreur) valdate = xbase::Value::date(julianToday());
    std::optional<std::string> chosen;
    if (calendarRunner()) {
        chosen = calendarRunner()(valdate);
    } else {
        VcxFrmCalendrier cal(this);
        cal.initdate(valdate);
        if (cal.exec() == QDialog::Accepted) chosen = cal.mdDatesel();
    }
    if (!chosen) return;
    // The calendar's text is taken as it is.
    setValue(*chosen);
    std::string unused;
    valdate = readDateText(*chosen, unused).value_or(xbase::Value::date(0));
    ml_erreur = false;
}

void VcxTxtDate::init() {
    VcxChamp::init();
    ml_erreur = false;
    std::string unused;
    valdate = readDateText(value(), unused).value_or(xbase::Value::date(0));
}

// ---------------------------------------------------------------------------

VcxEditBox::VcxEditBox(QWidget* parent) : QPlainTextEdit(parent) {}

void VcxEditBox::applyBackground() {
    const std::string& st = globals().gstypechamp;
    opaque_ = (st.empty() || st == "1") ? enabled_ : true;
    QPalette p = palette();
    p.setColor(QPalette::Base, opaque_ ? colourFromSetting(globals().gintfondsaisi)
                                       : QColor(Qt::transparent));
    setPalette(p);
}

void VcxEditBox::setEnabled(bool v) {
    enabled_ = v;
    QPlainTextEdit::setEnabled(v);
    applyBackground();
}

void VcxEditBox::init() {
    if (productIs("K")) applyEntryColours(this);
    applyBackground();
}

void VcxEditBox::mousePressEvent(QMouseEvent* e) {
    setFocus();
    QPlainTextEdit::mousePressEvent(e);
}

void VcxEditBox::focusInEvent(QFocusEvent* e) {
    if (productIs("K")) showInStatusPanel(toolTip());
    QPlainTextEdit::focusInEvent(e);
}

void VcxEditBox::focusOutEvent(QFocusEvent* e) {
    if (productIs("K")) showInStatusPanel(QString());
    QPlainTextEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------------------

VcxFrmCalendrier::VcxFrmCalendrier(QWidget* parent)
    : QDialog(parent), calendar_(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("vcxfrmcalendrier"));
    setWindowTitle(QStringLiteral("Calendrier"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate d = calendar_->selectedDate();
        datesel_ = xbase::dateText(xbase::Value::dateYmd(d.year(), d.month(), d.day()));
    });
}

void VcxFrmCalendrier::initdate(const xbase::Value& start) {
    int y = 0, m = 0, d = 0;
    if (start.julian() > 0) xbase::ymdFromJulian(start.julian(), y, m, d);
    const QDate date = y > 0 ? QDate(y, m, d) : QDate::currentDate();
    calendar_->setSelectedDate(date);
    datesel_ = xbase::dateText(xbase::Value::dateYmd(date.year(), date.month(), date.day()));
}

}  // namespace zd
