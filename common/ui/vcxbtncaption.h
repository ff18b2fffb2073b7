// Picture button with a caption label; the caption's marked letter is the
// button's access key.
#pragma once

#include <QLabel>
#include <QWidget>
#include <string>

#include "common/ui/vcximgbtn.h"

namespace zd {

class VcxBtnCaption : public QWidget {
    Q_OBJECT
  public:
    explicit VcxBtnCaption(QWidget* parent = nullptr);

    bool fontBold() const { return fontBold_; }
    void setFontBold(bool v);
    QString fontName() const { return fontName_; }
    void setFontName(const QString& v);
    int fontSize() const { return fontSize_; }
    void setFontSize(int v);

    QString caption() const { return caption_; }
    // Changes the text shown; the access key stays the one given at init().
    void setCaption(const QString& v);
    QString toolTipText() const { return toolTip_; }
    void setToolTipText(const QString& v);
    const std::string& codeAcces() const { return codeAcces_; }
    void setCodeAcces(const std::string& v);

    // Pictures of the picture button, by state.
    void setPictures(const QString& enabledPicture, const QString& disabledPicture);

    bool enabled() const { return enabled_; }
    // Caption in the label colour when v is true, grey otherwise; the button
    // itself follows the picture button (rights may keep it disabled).
    void setEnabled(bool v);

    // Members first (picture button, label), then the container.
    void init();

    VcxImgBtn* cntImgBtn() const { return img_; }
    QLabel* lblStd() const { return lbl_; }
    // Caption colour in force and the caption text as shown.
    QColor captionColour() const { return captionColour_; }
    QString shownCaption() const { return shownCaption_; }

  signals:
    void Click();
    void MouseMove();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void applyFont();
    void setCaptionColour(const QColor& c);
    void showCaption(const QString& text);
    void placeLabel();

    VcxImgBtn* img_;
    QLabel* lbl_;
    QString fontName_ = QStringLiteral("Ms sans serif");
    QString caption_, toolTip_, shownCaption_;
    QColor captionColour_;
    std::string codeAcces_;
    int fontSize_ = 8;
    bool fontBold_ = false;
    bool enabled_ = true;
};

}  // namespace zd
