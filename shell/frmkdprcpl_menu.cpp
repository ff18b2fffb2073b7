#include "shell/frmkdprcpl_menu.h"

#include <QCloseEvent>
#include <QEvent>

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "shell/kit/erreur.h"

namespace zd {

FrmMenu::FrmMenu(FrmKdPrcplHooks hooks, QWidget* parent)
    : QWidget(parent), logique_(std::move(hooks)) {
    setObjectName(QStringLiteral("frmMenu"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    struct Def {
        QPushButton** button;
        const char* name;
        const char* picture;
        const char* label;
        std::function<void()> FrmKdPrcplHooks::*action;
    };
    const Def defs[] = {
        {&cmdSelection, "cmdSelection", "..\\ecrans\\btn_select.jpg",
         "Sélection des biens à envoyer", &FrmKdPrcplHooks::pssel},
        {&cmdTrans, "cmdTrans", "..\\ecrans\\btn_transf.jpg", "Transfert des biens",
         &FrmKdPrcplHooks::ptransf},
        {&cmdParam, "cmdParam", "..\\ecrans\\btn_param.jpg", "Paramètres",
         &FrmKdPrcplHooks::psparam},
    };
    int y = 120;
    for (const Def& d : defs) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setIcon(QIcon(loadPicture(QString::fromLatin1(d.picture))));
        b->setGeometry(300, y, 60, 50);
        auto* l = new QLabel(QString::fromUtf8(d.label), this);
        l->move(380, y + 16);
        auto action = d.action;
        connect(b, &QPushButton::clicked, this,
                entryPoint("publibrl." + std::string(d.name) + ".click", [this, action] {
                    const auto& f = logique_.hooks().*action;
                    if (f) f();
                }));
        *d.button = b;
        y += 80;
    }
    cmdQuitter = new KCmdQuitter(this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    cmdQuitter->move(300, y + 20);
    // Its class's click releases the window first; then the loop ends.
    connect(cmdQuitter, &QPushButton::clicked, this, [this] {
        if (finBoucle_) finBoucle_();
    });
}

void FrmMenu::init() {
    const Globals& g = globals();
    setWindowIcon(QIcon(loadPicture(fromCp1252(g.gcicone))));
    setWindowTitle(fromCp1252(g.gcapp) + QStringLiteral(" - v 1.0"));
    setFixedSize(795, 550);
    update();
}

bool FrmMenu::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        RecoveryUnit("publibrl.activate").entry([this] { logique_.activation(); });
    return QWidget::event(e);
}

void FrmMenu::closeEvent(QCloseEvent* e) {
    if (finBoucle_) finBoucle_();
    QWidget::closeEvent(e);
}

}  // namespace zd
