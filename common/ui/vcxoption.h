// Option group of up to twenty buttons, the first piNbOptions of them shown.
#pragma once

#include <QRadioButton>
#include <QWidget>
#include <vector>

namespace zd {

class VcxOption : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kButtons = 20;
    explicit VcxOption(QWidget* parent = nullptr);

    int piNbOptions() const { return nbOptions_; }
    void setPiNbOptions(int n) { nbOptions_ = n; }
    // Number of the chosen button, 1-based; 0 when none.
    int value() const;
    void setValue(int v);

    QRadioButton* option(int n) const { return buttons_.at(size_t(n - 1)); }
    // Whether button n is shown as the group designs it.
    bool optionShown(int n) const { return shown_.at(size_t(n - 1)); }

    void init();

  signals:
    void InteractiveChange();
    void Click();

  private:
    std::vector<QRadioButton*> buttons_;
    std::vector<bool> shown_;
    int nbOptions_ = kButtons;
};

}  // namespace zd
