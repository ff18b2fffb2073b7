#include "common/ui/vcxmenudroit.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

#include "common/data/edition.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/ui/accesfonction.h"
#include "common/ui/conventions.h"
#include "platform/report/designer.h"
#include "platform/ui/boxes.h"

namespace zd {

VcxMenuDroit::VcxMenuDroit(QWidget* parent) : QWidget(parent) {
    setVisible(false);
}

VcxMenuDroit::~VcxMenuDroit() {
    deactivatemenu();
}

void VcxMenuDroit::registerAction(const std::string& name, std::function<void()> action) {
    actions_[alltrim(name)] = std::move(action);
}

bool VcxMenuDroit::showmenu(const TableauMenu& taMenu, const TableauMenu&,
                            const std::string& tcOnSelection) {
    if (taMenu.empty()) return false;
    bool deuxColonnes = false;
    for (const auto& row : taMenu) deuxColonnes = deuxColonnes || row.size() > 1;
    QMenu menu(this);
    menu_ = &menu;
    for (size_t i = 0; i < taMenu.size(); ++i) {
        const std::string prompt = taMenu[i].empty() ? std::string() : taMenu[i][0];
        menu.addAction(mnemonicText(fromCp1252(prompt)))->setData(int(i));
    }
    QAction* chosen = menu.exec(QCursor::pos());
    menu_ = nullptr;
    if (!chosen) return false;
    const size_t row = size_t(chosen->data().toInt());
    std::string action = tcOnSelection;
    if (deuxColonnes && taMenu[row].size() > 1 && !alltrim(taMenu[row][1]).empty())
        action = taMenu[row][1];
    action = alltrim(action);
    if (action.empty()) return false;
    const auto it = actions_.find(action);
    if (it == actions_.end() || !it->second) return false;
    it->second();
    return true;
}

void VcxMenuDroit::deactivatemenu() {
    if (menu_) menu_->close();
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

namespace {

// The edit window of the general branch: larger than any screen, fixed,
// with a close box; Escape and Ctrl+F9 do nothing while it is open.
class FenetreEdition : public QDialog {
  public:
    explicit FenetreEdition(QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Modification des Etats"));
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // Larger than the screen: it covers it all and can be neither moved
        // nor resized.
        if (QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->geometry());
        setFixedSize(size());
        auto* rien = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9), this);
        rien->setContext(Qt::WindowShortcut);
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) return;  // bound to nothing
        QDialog::keyPressEvent(e);
    }
    void reject() override {
        // Escape ends in reject(); the close box goes through closeEvent.
    }
};

}  // namespace

VcxModiReport::VcxModiReport(QWidget* parent) : QObject(parent) {}

QWidget* VcxModiReport::holder() const {
    return qobject_cast<QWidget*>(parent());
}

namespace {
// The platform's File and Edit menus, then "Affichage" (Alt+V) after them.
std::vector<MenuPad> menusEdition() {
    const std::vector<MenuPad> pads = menuReport();  // Affichage, Fichiers, Edition
    return {pads[1], pads[2], pads[0]};
}
}  // namespace

void VcxModiReport::affiche_report(const std::string& Tc_nom_fic) {
    QWidget* h = holder();
    auto cacher = [h] {
        if (!h) return;
        h->setVisible(false);
        h->setEnabled(false);
    };
    auto montrer = [h] {
        if (!h) return;
        h->setVisible(true);
        h->setEnabled(true);
    };
    MenuStack* menus = menuStack();

    if (productIs("J") || productIs("L")) {
        cacher();
        if (menus) {
            menus->replace({});
            menus->push();
            menus->replace(menusEdition());
        }
        // The editor opens maximised.
        plat::report::layoutDesigner().edit(Tc_nom_fic, nullptr, true);
        if (menus) {
            menus->replace({});
            menus->pop();
        }
        montrer();
        return;
    }

    if (productIs("K") && accessRightsOn() && !accesFonction("10_16_00_00")) {
        plat::ui::messageBox(
            toCp1252(QString::fromUtf8("vous n'avez pas les droits pour modifier les états.")),
            int(plat::ui::Buttons::Ok) + int(plat::ui::Icon::Stop), "Modification impossible");
        return;
    }
    FenetreApplication* hote = productIs("PW") ? nullptr : fenetreApplication();
    if (hote) {
        hote->showMaximized();
        hote->setFrameButtons(false);
    }
    cacher();
    if (menus) menus->replace(menusEdition());
    globals().gmodireport = true;
    {
        FenetreEdition fenetre(nullptr);
        fenetre_ = &fenetre;
        fenetre.show();
        fenetre.raise();
        plat::report::layoutDesigner().edit(Tc_nom_fic, &fenetre, false);
        fenetre_ = nullptr;
    }
    // The bar is left empty and the frame buttons off: the host restores them.
    if (menus) menus->replace({});
    if (hote) hote->hide();
    montrer();
}

}  // namespace zd
