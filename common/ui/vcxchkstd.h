// Check box with a caption label and an invisible command button that
// toggles it; its value is a number, 1 ticked and 0 unticked.
#pragma once

#include <QCheckBox>
#include <QWidget>
#include <string>

#include "common/ui/vcximgbtn.h"
#include "common/ui/vcxlabel.h"
#include "platform/xbase/value.h"

namespace zd {

// The value a check box keeps for what it is given: a number above 1 gives
// 0, other numbers stay; true/false 1/0; the text "O" 1, other texts 0; any
// other type 0.
double normaliseCheckValue(const xbase::Value& v);

class VcxChkStd : public QWidget {
    Q_OBJECT
  public:
    explicit VcxChkStd(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    // The container then ends where the label ends.
    void setCaption(const QString& v);

    double value() const;
    void setValue(const xbase::Value& v);
    void setValue(double v) { setValue(xbase::Value::number(v)); }
    void setValue(bool v) { setValue(xbase::Value::logical(v)); }
    void setValue(const char* text) { setValue(xbase::Value::text(text)); }

    std::string controlSource() const { return chkControlSource_; }
    void setControlSource(const std::string& s);

    bool pbDisableLbl() const { return pbDisableLbl_; }
    void setPbDisableLbl(bool v) { pbDisableLbl_ = v; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    void setToolTipText(const QString& v);

    void init();

    QCheckBox* chkstd() const { return chk_; }
    VcxLabel* lblstd() const { return lbl_; }
    InvisibleButton* cmdStd() const { return cmd_; }
    QColor labelColour() const { return lbl_->captionColour(); }

  signals:
    void Click();
    void InteractiveChange();
    void Valid();

  private:
    void showValue();
    void toggle();
    void fitToLabel();

    QCheckBox* chk_;
    VcxLabel* lbl_;
    InvisibleButton* cmd_;
    QString caption_;
    std::string controlSource_, chkControlSource_;
    double value_ = 0;
    bool pbDisableLbl_ = false;
    bool enabled_ = true;
};

}  // namespace zd
