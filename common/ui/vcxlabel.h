// Themed labels: the caption label, and an empty clickable label.
#pragma once

#include <QLabel>

namespace zd {

// File name of product "K"'s user settings file, in gsrepuser.
inline constexpr const char* kIniUserK = "kuser.ini";

class VcxLabel : public QLabel {
    Q_OBJECT
  public:
    explicit VcxLabel(QWidget* parent = nullptr);
    // Product "K" reads the caption colour from its user settings
    // ([INTERFACE] IntLabel); every other product keeps the designed colour.
    void init();
    QColor captionColour() const;
    void setCaptionColour(const QColor& c);
};

class VcxLblInvisible : public VcxLabel {
    Q_OBJECT
  public:
    explicit VcxLblInvisible(QWidget* parent = nullptr);
  signals:
    void Click();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Value of a key in a Windows-style settings file, sections and keys
// compared without letter case; empty when absent.
std::string readIniValue(const QString& localFile, const std::string& section,
                         const std::string& key);

}  // namespace zd
