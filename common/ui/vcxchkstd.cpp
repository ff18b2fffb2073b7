#include "common/ui/vcxchkstd.h"

#include <QKeyEvent>
#include <functional>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"

namespace zd {

namespace {

constexpr int kLabelLeft = 20;

// Enter toggles the box and goes on to the window's own handling; it is
// not a click.
class ChkCommand : public InvisibleButton {
  public:
    ChkCommand(QWidget* parent, std::function<void()> onEnter)
        : InvisibleButton(parent), onEnter_(std::move(onEnter)) {}

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            onEnter_();
            e->ignore();
            return;
        }
        InvisibleButton::keyPressEvent(e);
    }

  private:
    std::function<void()> onEnter_;
};

}  // namespace

double normaliseCheckValue(const xbase::Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return v.num() > 1 ? 0 : v.num();
    if (v.type() == xbase::Type::Logical) return v.boolean() ? 1 : 0;
    if (v.isText()) return rtrim(v.str()) == "O" ? 1 : 0;
    return 0;
}

VcxChkStd::VcxChkStd(QWidget* parent)
    : QWidget(parent),
      chk_(new QCheckBox(this)),
      lbl_(new VcxLabel(this)),
      cmd_(new ChkCommand(this, [this] { toggle(); })) {
    chk_->setObjectName(QStringLiteral("chkstd"));
    lbl_->setObjectName(QStringLiteral("lblstd"));
    cmd_->setObjectName(QStringLiteral("cmdStd"));
    chk_->setCursor(Qt::PointingHandCursor);
    chk_->setFocusPolicy(Qt::NoFocus);
    chk_->setGeometry(0, 2, 16, 16);
    lbl_->setText(QString());
    lbl_->move(kLabelLeft, 0);
    lbl_->setMinimumHeight(20);
    lbl_->setVisible(false);
    resize(kLabelLeft, 20);
    cmd_->raise();
    setFocusProxy(cmd_);
    connect(cmd_, &QPushButton::clicked, this, [this] {
        toggle();
        emit Click();
        emit InteractiveChange();
    });
    connect(cmd_, &InvisibleButton::returnPressed, this, [this] { toggle(); });
    // Should the box itself be changed by the user, its events pass on.
    connect(chk_, &QCheckBox::clicked, this, [this](bool ticked) {
        value_ = ticked ? 1 : 0;
        emit InteractiveChange();
        emit Valid();
    });
}

void VcxChkStd::toggle() {
    value_ = value_ == 1 ? 0 : 1;
    showValue();
}

void VcxChkStd::showValue() {
    const QSignalBlocker block(chk_);
    chk_->setCheckState(value_ == 1 ? Qt::Checked : Qt::Unchecked);
}

void VcxChkStd::fitToLabel() {
    resize(lbl_->x() + lbl_->width(), height());
    cmd_->setGeometry(0, 0, width(), height());
}

void VcxChkStd::setCaption(const QString& v) {
    caption_ = v;
    lbl_->setVisible(false);
    lbl_->setText(v);
    lbl_->adjustSize();
    lbl_->setVisible(true);
    fitToLabel();
}

double VcxChkStd::value() const {
    return value_;
}

void VcxChkStd::setValue(const xbase::Value& v) {
    value_ = normaliseCheckValue(v);
    showValue();
}

void VcxChkStd::setControlSource(const std::string& s) {
    controlSource_ = s;
    chkControlSource_ = s;
}

void VcxChkStd::setEnabled(bool v) {
    enabled_ = v;
    QWidget::setEnabled(v);
    cmd_->setEnabled(v);
    chk_->setEnabled(v);
    if (pbDisableLbl_) {
        const QColor c = v ? colourFromSetting(globals().gintlabel) : kGreyDisabled;
        QPalette p = lbl_->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::WindowText, c);
        lbl_->setPalette(p);
    }
}

void VcxChkStd::setToolTipText(const QString& v) {
    setToolTip(v);
    cmd_->setToolTip(v);
}

void VcxChkStd::init() {
    chk_->setEnabled(enabled_);
    lbl_->init();
    // The label keeps its colour when Qt greys the disabled container.
    QPalette p = lbl_->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               p.color(QPalette::Active, QPalette::WindowText));
    lbl_->setPalette(p);
    lbl_->setText(caption_);
    lbl_->adjustSize();
    lbl_->setVisible(true);
    lbl_->setEnabled(enabled_);
    fitToLabel();
    cmd_->setToolTip(toolTip());
    cmd_->setEnabled(enabled_);
    showValue();
}

}  // namespace zd
