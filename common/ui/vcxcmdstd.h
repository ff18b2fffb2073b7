// Plain command buttons with a function code for the access rights.
#pragma once

#include <QPushButton>
#include <string>

namespace zd {

class VcxCmdStd : public QPushButton {
    Q_OBJECT
  public:
    explicit VcxCmdStd(QWidget* parent = nullptr);
    const std::string& codeAcces() const { return codeAcces_; }
    void setCodeAcces(const std::string& code) { codeAcces_ = code; }
    // With rights on, the answer replaces the designed state; later changes
    // of the enabled state ask nothing.
    void init();
  signals:
    void Click();

  private:
    std::string codeAcces_;
};

// Button of the tool bars: picture and tooltip come from its bar.
class VcxCmdBarreOutils : public QPushButton {
    Q_OBJECT
  public:
    explicit VcxCmdBarreOutils(QWidget* parent = nullptr);
    int valSeparateur() const { return valSeparateur_; }
    void setValSeparateur(int n) { valSeparateur_ = n; }
    const std::string& codeAcces() const { return codeAcces_; }
    void setCodeAcces(const std::string& code) { codeAcces_ = code; }
    bool enabled() const { return enabled_; }
    // With rights on, enabled only when v is true and the code is granted.
    void setEnabled(bool v);
    void init();
    // Picture file name given by the bar.
    QString picture() const { return picture_; }
    void setPicture(const QString& name);
  signals:
    void Click();

  private:
    std::string codeAcces_;
    QString picture_;
    int valSeparateur_ = 0;
    bool enabled_ = true;
};

}  // namespace zd
