#include "common/ui/vcxcmdstd.h"

#include "common/ui/accesfonction.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"

namespace zd {

VcxCmdStd::VcxCmdStd(QWidget* parent) : QPushButton(QStringLiteral("Command1"), parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &VcxCmdStd::Click);
}

void VcxCmdStd::init() {
    if (accessRightsOn()) QPushButton::setEnabled(accesFonction(codeAcces_));
}

VcxCmdBarreOutils::VcxCmdBarreOutils(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &VcxCmdBarreOutils::Click);
}

void VcxCmdBarreOutils::setEnabled(bool v) {
    enabled_ = accessRightsOn() ? (v && accesFonction(codeAcces_)) : v;
    QPushButton::setEnabled(enabled_);
}

void VcxCmdBarreOutils::init() {
    if (accessRightsOn()) setEnabled(accesFonction(codeAcces_));
}

void VcxCmdBarreOutils::setPicture(const QString& name) {
    picture_ = name;
    QPixmap pm = loadPicture(name);
    setIcon(QIcon(pm));
    if (!pm.isNull()) setIconSize(pm.size());
}

}  // namespace zd
