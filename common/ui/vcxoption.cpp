#include "common/ui/vcxoption.h"

#include <QButtonGroup>

#include "common/data/globals.h"
#include "common/ui/conventions.h"

namespace zd {

VcxOption::VcxOption(QWidget* parent) : QWidget(parent) {
    auto* group = new QButtonGroup(this);
    for (int i = 1; i <= kButtons; ++i) {
        auto* b = new QRadioButton(QStringLiteral("Option%1").arg(i), this);
        b->setObjectName(QStringLiteral("Option%1").arg(i));
        b->setGeometry(5, 5 + (i - 1) * 22, 200, 20);
        b->setVisible(false);
        group->addButton(b, i);
        buttons_.push_back(b);
        shown_.push_back(false);
    }
    buttons_.front()->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int) {
        emit InteractiveChange();
        emit Click();
    });
}

int VcxOption::value() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return int(i) + 1;
    return 0;
}

void VcxOption::setValue(int v) {
    if (v >= 1 && v <= kButtons) {
        buttons_[size_t(v - 1)]->setChecked(true);
        return;
    }
    for (auto* b : buttons_) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void VcxOption::init() {
    if (nbOptions_ > 0)
        for (int i = 0; i < nbOptions_ && i < kButtons; ++i) {
            buttons_[size_t(i)]->setVisible(true);
            shown_[size_t(i)] = true;
        }
    const QColor label = colourFromSetting(globals().gintlabel);
    for (auto* b : buttons_) {
        QPalette p = b->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::WindowText, label);
        b->setPalette(p);
    }
}

}  // namespace zd
