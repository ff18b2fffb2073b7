// Entry fields of the library: text, number and date wrappers around a text
// box with the underline of the field style, the edit box, the password box
// and the calendar the date field opens.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/xbase/value.h"

class QCalendarWidget;

namespace zd {

// First panel of the status bar of product "K"'s main window: number fields
// and edit boxes show their tooltip there while they have the focus. The
// hosting product installs the panel; without one nothing is shown.
void setStatusPanelSink(std::function<void(const QString&)> sink);
void showInStatusPanel(const QString& text);

// The product line's message procedure: a text under a title, button code 0.
void messageb(const std::string& text, int buttons, const std::string& title);

// What the wrappers share: the inner text box, the underline, the field
// style applied at init and by the enabled setter.
class VcxChamp : public QWidget {
    Q_OBJECT
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);

    std::string controlSource() const { return controlSource_; }
    void setControlSource(const std::string& s) { controlSource_ = s; }
    std::string innerControlSource() const { return innerControlSource_; }
    std::string format() const { return format_; }
    void setFormat(const std::string& f) { format_ = f; }
    std::string inputMask() const { return inputMask_; }
    void setInputMask(const std::string& m) { inputMask_ = m; }
    QString toolTipText() const { return toolTip_; }
    void setToolTipText(const QString& t) { toolTip_ = t; }
    bool dontsetfocusificlick = false;

    void setFocus();
    virtual void init();

    QLineEdit* inner() const { return edit_; }
    QFrame* line1() const { return line_; }
    // What the field shows now.
    bool backgroundOpaque() const { return opaque_; }
    QColor backgroundColour() const { return background_; }
    QColor underlineColour() const { return underline_; }
    bool underlineShown() const { return line_->isVisible() || underlineShown_; }

  signals:
    void Valid();
    void InteractiveChange();
    void KeyPress(int keyCode, int shiftAltCtrl);
    void Click();

  protected:
    VcxChamp(const char* innerName, QWidget* parent);
    bool eventFilter(QObject* o, QEvent* e) override;
    // The inner field lost the focus: its Valid event.
    virtual void innerValid() { emit Valid(); }
    virtual void innerClick();
    virtual void innerGotFocus() {}
    virtual void innerLostFocus() {}
    virtual void innerDblClick() {}
    void applyEnabledStyle();

    QLineEdit* edit_;
    QFrame* line_;
    std::string controlSource_, innerControlSource_, format_ = "K", inputMask_;
    QString toolTip_;
    QColor background_, underline_;
    bool enabled_ = true, opaque_ = true, underlineShown_ = false, inValid_ = false;
};

class VcxTxtSaisie : public VcxChamp {
    Q_OBJECT
  public:
    explicit VcxTxtSaisie(QWidget* parent = nullptr);
    std::string value() const;
    void setValue(const std::string& v);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n);
    QString passwordChar() const { return passwordChar_; }
    void setPasswordChar(const QString& c);
    bool fontBold() const { return fontBold_; }
    void setFontBold(bool v);
    int alignment() const { return alignment_; }
    void setAlignment(int a);
    void init() override;

  private:
    QString passwordChar_;
    int maxLength_ = 0, alignment_ = 0;
    bool fontBold_ = false;
};

class VcxTextBox : public VcxTxtSaisie {
    Q_OBJECT
  public:
    using VcxTxtSaisie::VcxTxtSaisie;
};

class VcxTxtNum : public VcxChamp {
    Q_OBJECT
  public:
    explicit VcxTxtNum(QWidget* parent = nullptr);
    double value() const { return value_; }
    void setValue(double v);
    // The inner field's number as typed.
    double innerValue() const;

  protected:
    void innerValid() override;
    void innerClick() override;
    void innerGotFocus() override;
    void innerLostFocus() override;

  private:
    double value_ = 0;
};

// Answers the calendar: given the start date, the chosen date as dd/mm/yyyy,
// or nullopt when it was closed without a choice.
using CalendarRunner = std::function<std::optional<std::string>(const xbase::Value& start)>;

class VcxTxtDate : public VcxChamp {
    Q_OBJECT
  public:
    static constexpr const char* kBlankDate = "  /  /    ";
    explicit VcxTxtDate(QWidget* parent = nullptr);

    std::string value() const;  // the text, dd/mm/yyyy
    void setValue(const std::string& v);
    xbase::Value valdate;  // last date read from the text
    bool ml_erreur = false;
    bool pl_autredate = false;

    // Reads and normalises the text; sets valdate or ml_erreur.
    void testdate();
    // The check on leaving the field; false when the text was refused (the
    // field then keeps the focus).
    bool checkOnLeave();
    // The refusal message: "Date incorrecte !" with pl_autredate, the
    // working period's text otherwise.
    std::string refusalText() const;
    // Double-click: the calendar, then the chosen date.
    void calendrier();

    void init() override;

    // Tests answer the calendar here; nullptr: the modal calendar window.
    static void setCalendarRunner(CalendarRunner runner);

  protected:
    void innerValid() override;
    void innerClick() override;
    void innerGotFocus() override { ml_erreur = false; }
    void innerDblClick() override { calendrier(); }
};

class VcxEditBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit VcxEditBox(QWidget* parent = nullptr);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    bool backgroundOpaque() const { return opaque_; }
    void init();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void applyBackground();
    bool enabled_ = true, opaque_ = true;
};

class TxtPasse : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
};

// The calendar window: takes a start date, leaves the chosen date as text.
class VcxFrmCalendrier : public QDialog {
    Q_OBJECT
  public:
    explicit VcxFrmCalendrier(QWidget* parent = nullptr);
    void initdate(const xbase::Value& start);
    // dd/mm/yyyy of the date chosen (the start date until one is chosen).
    std::string mdDatesel() const { return datesel_; }
    QCalendarWidget* calendar() const { return calendar_; }

  private:
    QCalendarWidget* calendar_;
    std::string datesel_;
};

}  // namespace zd
