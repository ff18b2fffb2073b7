// Picture button: one picture that follows the button's state, over an
// invisible command button that takes the focus, the keys and the clicks.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>

namespace zd {

// Draws nothing but the focus mark; Return/Enter raise returnPressed instead
// of any default-button handling.
class InvisibleButton : public QPushButton {
    Q_OBJECT
  public:
    explicit InvisibleButton(QWidget* parent = nullptr);
  signals:
    void returnPressed();

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The image member: shows its picture at its natural size from the top left.
class ImageStd : public QWidget {
    Q_OBJECT
  public:
    explicit ImageStd(QWidget* parent = nullptr);
    QString picture() const { return picture_; }
    void setPicture(const QString& name);
    bool hasPixmap() const { return !pixmap_.isNull(); }
  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    QString picture_;
    QPixmap pixmap_;
};

class VcxImgBtn : public QWidget {
    Q_OBJECT
  public:
    explicit VcxImgBtn(QWidget* parent = nullptr);

    QString picture() const { return picture_; }
    void setPicture(const QString& name);
    QString enabledPicture() const { return enabledPicture_; }
    void setEnabledPicture(const QString& name) { enabledPicture_ = name; }
    QString disabledPicture() const { return disabledPicture_; }
    void setDisabledPicture(const QString& name) { disabledPicture_ = name; }
    QString selectedPicture() const { return selectedPicture_; }
    void setSelectedPicture(const QString& name) { selectedPicture_ = name; }

    double value() const { return value_; }
    // 1 shows the selected picture, anything else the enabled one, whatever
    // the enabled state.
    void setValue(double v);

    int valSeparateur() const { return valSeparateur_; }
    void setValSeparateur(int n) { valSeparateur_ = n; }
    const std::string& codeAcces() const { return codeAcces_; }
    void setCodeAcces(const std::string& code) { codeAcces_ = code; }

    QString toolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);

    // The button's own enabled state, which the picture follows; Qt's
    // isEnabled() also depends on the parents.
    bool enabled() const { return enabled_; }
    // Applies the rights check when gcacces is "O", then shows the enabled or
    // the disabled picture.
    void setEnabled(bool v);

    // Initialisation after the window set the designed values: members take
    // the tooltip and the current size, rights are asked, picture chosen.
    void init();
    // The steps of init() without the rights question, for holders that ask
    // it themselves.
    void initMembers();

    // What the image member shows now.
    QString shownPicture() const;
    ImageStd* imgStd() const { return img_; }
    InvisibleButton* cmdStd() const { return cmd_; }

  signals:
    void Click();
    void MouseMove();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    ImageStd* img_;
    InvisibleButton* cmd_;
    QString picture_, enabledPicture_, disabledPicture_, selectedPicture_, toolTip_;
    std::string codeAcces_;
    double value_ = 0;
    int valSeparateur_ = 0;
    bool enabled_ = true;
};

}  // namespace zd
