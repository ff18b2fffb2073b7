#include "common/ui/vcxbarrenavigation.h"

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "platform/xbase/workarea.h"

namespace zd {

VcxCommandNavigation::VcxCommandNavigation(QWidget* parent) : QPushButton(parent) {}

void VcxCommandNavigation::setEnabled(bool v) {
    enabled_ = v;
    QPushButton::setEnabled(v);
    if (mirror_) mirror_->setEnabled(v);
}

VcxGroupeNavigation::VcxGroupeNavigation(QWidget* parent)
    : QWidget(parent),
      cmdPremier(new VcxCommandNavigation(this)),
      cmdPrecedent(new VcxCommandNavigation(this)),
      cmdSuivant(new VcxCommandNavigation(this)),
      cmdDernier(new VcxCommandNavigation(this)) {
    setObjectName(QStringLiteral("Commandgroup1"));
    cmdPremier->setObjectName(QStringLiteral("cmdPremier"));
    cmdPrecedent->setObjectName(QStringLiteral("cmdPrecedent"));
    cmdSuivant->setObjectName(QStringLiteral("cmdSuivant"));
    cmdDernier->setObjectName(QStringLiteral("cmdDernier"));
}

namespace {
const char* const kActions[4] = {"Premier", "Precedent", "Suivant", "Dernier"};
const char* const kTips[4] = {"Premier", "Précédent", "Suivant", "Dernier"};
}  // namespace

VcxBarreNavigation::VcxBarreNavigation(QWidget* parent)
    : QWidget(parent), group_(new VcxGroupeNavigation(this)) {
    group_->hide();
    const QString vek = fromCp1252(globals().gvekimage);
    const char* const pictures[4] = {kBoTabDeb, kBoTabPrec, kBoTabSuiv, kBoTabFin};
    const char* const names[4] = {"cntPremier", "cntPrecedent", "cntSuivant", "cntDernier"};
    const auto cmds = commands();
    for (int i = 0; i < 4; ++i) {
        cmds[size_t(i)]->setIcon(QIcon(vek + QLatin1String(pictures[i])));
        auto* b = new VcxImgBtn(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setToolTipText(QString::fromUtf8(kTips[i]));
        const QString action = QString::fromLatin1(kActions[i]).toLower();
        b->setEnabledPicture(action + QStringLiteral("24.png"));
        b->setDisabledPicture(action + QStringLiteral("Disable24.png"));
        buttons_[size_t(i)] = b;
        cmds[size_t(i)]->setMirror(b);
        connect(b, &VcxImgBtn::Click, this, [this, i] {
            commands()[size_t(i)]->click();
            mgestionimg();
        });
    }
    connect(group_->cmdPremier, &QPushButton::clicked, this, &VcxBarreNavigation::premier);
    connect(group_->cmdPrecedent, &QPushButton::clicked, this, &VcxBarreNavigation::precedent);
    connect(group_->cmdSuivant, &QPushButton::clicked, this, &VcxBarreNavigation::suivant);
    connect(group_->cmdDernier, &QPushButton::clicked, this, &VcxBarreNavigation::dernier);
}

std::array<VcxCommandNavigation*, 4> VcxBarreNavigation::commands() const {
    return {group_->cmdPremier, group_->cmdPrecedent, group_->cmdSuivant, group_->cmdDernier};
}

void VcxBarreNavigation::selectTable() {
    xbase::workAreas().select(std::string_view(cpropnomtable));
}

void VcxBarreNavigation::refreshWindow() {
    // The window's refresh reaches the bar's own.
    if (QWidget* w = window()) w->update();
    refresh();
}

void VcxBarreNavigation::activerpremierprecedent() {
    group_->cmdPremier->setEnabled(true);
    group_->cmdPrecedent->setEnabled(true);
    group_->cmdPremier->setToolTip(QString::fromUtf8(kTips[0]));
    group_->cmdPrecedent->setToolTip(QString::fromUtf8(kTips[1]));
}

void VcxBarreNavigation::activerderniersuivant() {
    group_->cmdSuivant->setEnabled(true);
    group_->cmdDernier->setEnabled(true);
    group_->cmdSuivant->setToolTip(QString::fromUtf8(kTips[2]));
    group_->cmdDernier->setToolTip(QString::fromUtf8(kTips[3]));
}

void VcxBarreNavigation::activerboutonsdebut() {
    selectTable();
    xbase::Cursor& c = xbase::workAreas().cursor();
    bool atStart;
    if (c.bof()) {
        c.goTop();
        atStart = true;
    } else {
        c.skip(-1);
        atStart = c.bof();
        if (atStart)
            c.goTop();
        else
            c.skip(1);
    }
    if (atStart) {
        group_->cmdPremier->setToolTip(QString());
        group_->cmdPrecedent->setToolTip(QString());
    }
    group_->cmdPremier->setEnabled(!atStart);
    group_->cmdPrecedent->setEnabled(!atStart);
    refreshWindow();
}

void VcxBarreNavigation::activerboutonsfin() {
    selectTable();
    xbase::Cursor& c = xbase::workAreas().cursor();
    bool atEnd;
    if (c.eof()) {
        c.goBottom();
        atEnd = true;
    } else {
        c.skip(1);
        atEnd = c.eof();
        if (atEnd)
            c.goBottom();
        else
            c.skip(-1);
    }
    if (atEnd) {
        group_->cmdSuivant->setToolTip(QString());
        group_->cmdDernier->setToolTip(QString());
    }
    group_->cmdSuivant->setEnabled(!atEnd);
    group_->cmdDernier->setEnabled(!atEnd);
    refreshWindow();
}

void VcxBarreNavigation::maj_boutons() {
    activerpremierprecedent();
    activerderniersuivant();
    activerboutonsdebut();
    activerboutonsfin();
}

void VcxBarreNavigation::mgestionimg() {
    const auto cmds = commands();
    for (size_t i = 0; i < 4; ++i) buttons_[i]->setEnabled(cmds[i]->enabled());
}

void VcxBarreNavigation::mgestiontaille() {
    const int side = pTailleimage == 1 ? 24 : pTailleimage == 2 ? 20 : 16;
    const QString size = QString::number(side);
    const QString folder = fromCp1252(globals().grepimage);
    for (int i = 0; i < 4; ++i) {
        VcxImgBtn* b = buttons_[size_t(i)];
        const QString action = QLatin1String(kActions[i]);
        b->setEnabledPicture(folder + action + size + QStringLiteral(".png"));
        b->setDisabledPicture(folder + action + QStringLiteral("Disable") + size +
                              QStringLiteral(".png"));
        b->resize(side, side);
    }
}

void VcxBarreNavigation::mgestionposition() {
    VcxImgBtn *first = buttons_[0], *prev = buttons_[1], *next = buttons_[2], *last = buttons_[3];
    first->move(0, first->y());
    prev->move(first->x() + first->width() + pPas, prev->y());
    // A central gap stands between two steps.
    const int gap = pEspaceCentral != 0 ? pPas + pEspaceCentral + pPas : pPas;
    const int nextLeft = prev->x() + prev->width() + gap;
    next->move(nextLeft, next->y());
    last->move(next->x() + next->width() + pPas, last->y());
    int h = 0;
    for (VcxImgBtn* b : buttons_) h = qMax(h, b->y() + b->height());
    resize(last->x() + last->width(), qMax(h, height()));
}

void VcxBarreNavigation::init() {
    for (VcxImgBtn* b : buttons_) b->initMembers();
    mgestiontaille();
    mgestionposition();
    selectTable();
    xbase::Cursor& c = xbase::workAreas().cursor();
    c.goTop();
    if (!c.eof()) {
        maj_boutons();
    } else {
        for (VcxCommandNavigation* cmd : commands()) cmd->setEnabled(false);
    }
}

void VcxBarreNavigation::premier() {
    selectTable();
    activerderniersuivant();
    xbase::workAreas().cursor().goTop();
    activerboutonsdebut();
}

void VcxBarreNavigation::precedent() {
    selectTable();
    activerderniersuivant();
    xbase::Cursor& c = xbase::workAreas().cursor();
    c.skip(-1);
    if (c.bof()) c.goTop();
    activerboutonsdebut();
}

void VcxBarreNavigation::suivant() {
    selectTable();
    activerpremierprecedent();
    xbase::Cursor& c = xbase::workAreas().cursor();
    c.skip(1);
    if (c.eof()) c.goBottom();
    activerboutonsfin();
}

void VcxBarreNavigation::dernier() {
    selectTable();
    activerpremierprecedent();
    xbase::workAreas().cursor().goBottom();
    activerboutonsfin();
}

}  // namespace zd
