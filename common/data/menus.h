// The Quilvana product's "Fenêtre" menu and module launching: bring a
// module window to the front, open a module window, find a record window,
// switch the product's menu back on, development mode, end of the loop.
// The menus and windows are the hosting product's; it installs what acts
// on them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// One registered module window (ta_menu): its number, also the number of
// its bar in "fenêtre", its caption and its object name.
struct LigneMenu {
    int numero = 0;
    std::string caption;
    std::string objet;
};
std::vector<LigneMenu>& ta_menu();

// The hosting product's menus and windows.
class MenusHote {
  public:
    virtual ~MenusHote() = default;
    struct Fenetre {
        std::string nom;
        std::string classe;
        std::optional<double> propn_numero;  // record windows only
    };
    // Releases pad dynmenu of the menu bar kmenu.
    virtual void libererPadDynmenu() = 0;
    // Open windows besides the main window.
    virtual int fenetresSecondaires() = 0;
    // The number of the bar just chosen in "fenêtre", and its tick.
    virtual int barreChoisie() = 0;
    virtual void cocherBarre(int n) = 0;
    // Shows the window of that object name in front, refreshed.
    virtual void montrerDevant(const std::string& objet) = 0;
    // Disables the button of that name of the main window quilvana.
    virtual void desactiverBouton(const std::string& nom) = 0;
    // Opens the form modeless (returns at once), handing it the flag and
    // the menu number.
    virtual void ouvrirFormulaire(const std::string& chemin, bool drapeau, double menu) = 0;
    // The application's open windows, in their order.
    virtual std::vector<Fenetre> fenetres() = 0;
    // Puts back the default menu bar and ends the main event loop.
    virtual void menuParDefaut() = 0;
    virtual void finBoucle() = 0;
    // What the module windows build in the "Fenêtre" menu: the pad dynmenu
    // "Fenêtre" (Alt+T) on kmenu, whose popup starts with one blank bar and
    // runs takeaction with the prompt of the bar chosen; a bar per window;
    // the tick of a bar cleared.
    virtual void definirPadFenetre() {}
    virtual void definirBarre(int /*n*/, const std::string& /*caption*/) {}
    virtual void decocherBarre(int /*n*/) {}
};
void setMenusHote(std::shared_ptr<MenusHote> hote);
// The installed host menus; nullptr outside a hosting product.
MenusHote* menusHote();

void takeaction(std::string_view cprompt);
void lancemod(std::string_view ln_nom_module, std::string_view ln_value, std::string_view ln_menu);
// The flag handed to the window is false for "N" only.
void lancekw(std::string_view tcnommodule, std::string_view tcvalue, std::string_view tcmenu);
// Place (from 1) of the open record window of that name (any case) and
// record number, 0 when none.
int existfich(std::string_view tlnameform, double tnnumero);
void rmajbarremenu();
bool modedev();
void fermeture_appli();

}  // namespace zd
