#include "common/ui/vcximgbtn.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "common/ui/conventions.h"
#include "common/ui/pictures.h"

namespace zd {

InvisibleButton::InvisibleButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setDefault(false);
    setFlat(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void InvisibleButton::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

void InvisibleButton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        // The key's own handling is cancelled: exactly one action.
        e->accept();
        emit returnPressed();
        return;
    }
    QPushButton::keyPressEvent(e);
}

ImageStd::ImageStd(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ImageStd::setPicture(const QString& name) {
    picture_ = name;
    pixmap_ = loadPicture(name);
    update();
}

void ImageStd::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull()) return;
    QPainter p(this);
    p.drawPixmap(0, 0, pixmap_);
}

void ImageStd::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint())) emit clicked();
}

VcxImgBtn::VcxImgBtn(QWidget* parent)
    : QWidget(parent), img_(new ImageStd(this)), cmd_(new InvisibleButton(this)) {
    setCursor(Qt::PointingHandCursor);
    resize(40, 40);
    img_->setObjectName(QStringLiteral("imgStd"));
    cmd_->setObjectName(QStringLiteral("cmdStd"));
    cmd_->raise();  // covers the image: one click, one Click
    setFocusProxy(cmd_);
    img_->setMouseTracking(true);
    cmd_->setMouseTracking(true);
    img_->installEventFilter(this);
    cmd_->installEventFilter(this);
    connect(cmd_, &QPushButton::clicked, this, &VcxImgBtn::Click);
    connect(cmd_, &InvisibleButton::returnPressed, this, &VcxImgBtn::Click);
    connect(img_, &ImageStd::clicked, this, &VcxImgBtn::Click);
}

bool VcxImgBtn::eventFilter(QObject* o, QEvent* e) {
    if ((o == img_ || o == cmd_) && e->type() == QEvent::MouseMove) emit MouseMove();
    return QWidget::eventFilter(o, e);
}

void VcxImgBtn::setPicture(const QString& name) {
    picture_ = name;
    img_->setPicture(name);
}

void VcxImgBtn::setValue(double v) {
    value_ = v;
    img_->setPicture(v == 1 ? selectedPicture_ : enabledPicture_);
}

void VcxImgBtn::setToolTipText(const QString& text) {
    toolTip_ = text;
    setToolTip(text);
    img_->setToolTip(text);
    cmd_->setToolTip(text);
}

void VcxImgBtn::setEnabled(bool v) {
    const bool effective = v && rightsAllow(codeAcces_);
    enabled_ = effective;
    QWidget::setEnabled(effective);
    img_->setEnabled(effective);
    cmd_->setEnabled(effective);
    img_->setPicture(effective ? enabledPicture_ : disabledPicture_);
}

void VcxImgBtn::initMembers() {
    img_->setToolTip(toolTip_);
    cmd_->setToolTip(toolTip_);
    // Sized once: a button resized later keeps members of this size.
    img_->setGeometry(0, 0, width(), height());
    cmd_->setGeometry(0, 0, width(), height());
}

void VcxImgBtn::init() {
    initMembers();
    if (accessRightsOn() && enabled_) setEnabled(true);
    setPicture(enabled_ ? enabledPicture_ : disabledPicture_);
}

QString VcxImgBtn::shownPicture() const {
    return img_->picture();
}

}  // namespace zd
