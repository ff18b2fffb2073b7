#include "common/ui/fenetrehote.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "common/ui/vcxbandeauzelbor.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxfrmprincipale.h"
#include "common/ui/vcxliste.h"

namespace zd {

namespace {
std::shared_ptr<HostFrame>& cadre() {
    static std::shared_ptr<HostFrame> f;
    return f;
}
}  // namespace

void setCadreHote(std::shared_ptr<HostFrame> frame) {
    cadre() = std::move(frame);
}

HostFrame* cadreHote() {
    return cadre().get();
}

VcxBandeauZelbor* bandeauPrincipal() {
    const QString name = fromCp1252(alltrim(globals().formprinc));
    if (name.isEmpty()) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
        if (auto* p = qobject_cast<VcxFrmPrincipale*>(w)) return p->CntBandeau();
        if (auto* b = w->findChild<VcxBandeauZelbor*>(QStringLiteral("CntBandeau"))) return b;
        return w->findChild<VcxBandeauZelbor*>();
    }
    return nullptr;
}

void bandeauBas() {
    if (VcxBandeauZelbor* b = bandeauPrincipal()) b->setPbandeau("2");
}

QColor fondFenetreModule() {
    const Globals& g = globals();
    const std::string& setting = productIs("K") ? g.gintecranfond : g.gintfondecran;
    return colourThroughComponents(textNumber(setting));
}

void maximiserSousBandeau(QWidget* window) {
    // Where the banner ends is the window manager's business once the
    // window is maximised: moving it would leave the maximised state.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

QRect geometrieCourante(const QWidget* window) {
    if (window->isMaximized())
        if (QScreen* s = window->screen()) return s->availableGeometry();
    return window->geometry();
}

void restaurerA(QWidget* window, int left, int top, int width, int height) {
    window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    window->setGeometry(left, top, width, height);
}

void detacherListes(QWidget* window) {
    if (!window) return;
    for (VcxCboStd* c : window->findChildren<VcxCboStd*>()) c->setRowSource(std::string());
    for (VcxListe* l : window->findChildren<VcxListe*>()) l->setRowSource(std::string());
}

}  // namespace zd
