#include "common/ui/vcxbtncaption.h"

#include "common/data/globals.h"
#include "common/ui/apparence.h"
#include "common/ui/conventions.h"

namespace zd {

namespace {
constexpr int kPictureSide = 40;
constexpr int kGap = 4;
}  // namespace

VcxBtnCaption::VcxBtnCaption(QWidget* parent)
    : QWidget(parent), img_(new VcxImgBtn(this)), lbl_(new QLabel(this)) {
    img_->setObjectName(QStringLiteral("cntImgBtn"));
    lbl_->setObjectName(QStringLiteral("lblStd"));
    lbl_->setTextFormat(Qt::RichText);
    resize(112, 44);
    img_->setGeometry(0, 2, kPictureSide, kPictureSide);
    placeLabel();
    connect(img_, &VcxImgBtn::Click, this, &VcxBtnCaption::Click);
    connect(img_, &VcxImgBtn::MouseMove, this, &VcxBtnCaption::MouseMove);
}

void VcxBtnCaption::placeLabel() {
    const int left = img_->x() + img_->width() + kGap;
    lbl_->setGeometry(left, 0, qMax(0, width() - left), height());
    lbl_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}

void VcxBtnCaption::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeLabel();
}

void VcxBtnCaption::applyFont() {
    lbl_->setFont(policeWindows(fontName_, fontSize_ > 0 ? fontSize_ : 8, fontBold_));
}

void VcxBtnCaption::setFontBold(bool v) {
    fontBold_ = v;
    applyFont();
}
void VcxBtnCaption::setFontName(const QString& v) {
    fontName_ = v;
    applyFont();
}
void VcxBtnCaption::setFontSize(int v) {
    fontSize_ = v;
    applyFont();
}

void VcxBtnCaption::showCaption(const QString& text) {
    // The marked letter is underlined on the label; the access key itself
    // belongs to the invisible command button.
    shownCaption_ = plainCaption(text);
    QString clean = withoutQuotes(text);
    qsizetype at = clean.indexOf(QLatin1String("\\<"));
    QString html;
    if (at >= 0 && at + 2 < clean.size()) {
        html = clean.left(at).toHtmlEscaped() + QStringLiteral("<u>") +
               QString(clean.at(at + 2)).toHtmlEscaped() + QStringLiteral("</u>") +
               clean.mid(at + 3).remove(QLatin1String("\\<")).toHtmlEscaped();
    } else {
        html = shownCaption_.toHtmlEscaped();
    }
    lbl_->setText(html);
}

void VcxBtnCaption::setCaption(const QString& v) {
    caption_ = v;
    showCaption(v);
}

void VcxBtnCaption::setToolTipText(const QString& v) {
    toolTip_ = v;
    img_->setToolTipText(v);
}

void VcxBtnCaption::setCodeAcces(const std::string& v) {
    codeAcces_ = v;
    img_->setCodeAcces(v);
}

void VcxBtnCaption::setPictures(const QString& enabledPicture, const QString& disabledPicture) {
    img_->setEnabledPicture(enabledPicture);
    img_->setDisabledPicture(disabledPicture);
}

void VcxBtnCaption::setCaptionColour(const QColor& c) {
    captionColour_ = c;
    // Every colour group, so a label that Qt greys with its parent still
    // shows the colour chosen here.
    QPalette p = lbl_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, c);
    lbl_->setPalette(p);
}

void VcxBtnCaption::setEnabled(bool v) {
    img_->setEnabled(v);
    setCaptionColour(v ? colourFromSetting(globals().gintlabel) : kGreyDisabled);
    lbl_->setEnabled(true);
    enabled_ = img_->enabled();
    QWidget::setEnabled(enabled_);
}

void VcxBtnCaption::init() {
    // The picture button's own initialisation, as this class replaces it.
    img_->setCodeAcces(codeAcces_);
    img_->initMembers();
    if (accessRightsOn() && !rightsAllow(codeAcces_)) {
        enabled_ = false;
        QWidget::setEnabled(false);
    }
    img_->setPicture(img_->enabled() ? img_->enabledPicture() : img_->disabledPicture());
    img_->setToolTipText(toolTip_);

    applyFont();
    showCaption(caption_);
    setCaptionColour(colourFromSetting(globals().gintlabel));
    img_->cmdStd()->setText(mnemonicText(withoutQuotes(caption_)));
    if (!enabled_) setCaptionColour(kGreyDisabled);
    img_->setEnabled(enabled_);
    QWidget::setEnabled(img_->enabled());
}

}  // namespace zd
