/*
 * Drives the product's windows through the MenusHote object given to setMenusHote; the functions
 * that act on it fetch it with menus(), which throws when none is installed. That pointer and the
 * ta_menu list are function-local statics shared by all callers. Launching a module goes from
 * lancemod to lancekw, which notifies the application object if there is one, disables the button
 * and opens the form.
 */
#include "common/data/menus.h"

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/progression.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"

namespace zd {

namespace {

std::shared_ptr<MenusHote>& hote() {
    static std::shared_ptr<MenusHote> h;
    return h;
}

// The host's menus; the procedures run only inside a hosting product.
MenusHote& menus() {
    if (!hote()) throw xbase::Error(xbase::kVariableNotFound, "Object 'KMENU' is not found.");
    return *hote();
}

// The number a text reads as (VAL): leading digits, 0 without any.
double nombre(std::string_view s) {
    // Blanks are skipped and the first non-digit ends the number: " 12a" gives 12, while "-3"
    // gives 0 because no sign is read.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    double n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    return n;
}

}  // namespace

std::vector<LigneMenu>& ta_menu() {
    static std::vector<LigneMenu> t;
    return t;
}

void setMenusHote(std::shared_ptr<MenusHote> h) {
    hote() = std::move(h);
}

MenusHote* menusHote() {
    return hote().get();
}

void takeaction(std::string_view cprompt) {
    MenusHote& m = menus();
    if (cprompt == "Supprimer ce menu") {
        m.libererPadDynmenu();
        return;
    }
    if (m.fenetresSecondaires() == 1) return;
    const int n = m.barreChoisie();
    m.cocherBarre(n);
    // Bars count from 1 and the vector from 0, so bar 3 shows entry 2. A bar outside the list
    // keeps its tick but shows nothing.
    if (n >= 1 && size_t(n) <= ta_menu().size()) m.montrerDevant(ta_menu()[size_t(n - 1)].objet);
}

void lancemod(std::string_view ln_nom_module, std::string_view ln_value, std::string_view ln_menu) {
    pointeurSouris(Pointeur::Sablier);
    lancekw(ln_nom_module, ln_value, ln_menu);
}

void lancekw(std::string_view tcnommodule, std::string_view tcvalue, std::string_view tcmenu) {
    MenusHote& m = menus();
    pointeurSouris(Pointeur::Sablier);
    if (auto& a = globals().goappli) a->omenu().activew_deactived();
    const bool drapeau = tcvalue != "N";
    m.desactiverBouton("command" + alltrim(tcmenu));
    m.ouvrirFormulaire(globals().grepscx + std::string(tcnommodule), drapeau, nombre(tcmenu));
}

int existfich(std::string_view tlnameform, double tnnumero) {
    const auto fenetres = menus().fenetres();
    for (size_t i = 0; i < fenetres.size(); ++i) {
        const auto& f = fenetres[i];
        // The first match in window order wins. propn_numero is tested before it is dereferenced,
        // so a window without a number is passed over.
        if (plat::text::equalsNoCase(f.nom, tlnameform) &&
            plat::text::upper(f.classe) == "VCXFRMFICHE" && f.propn_numero &&
            *f.propn_numero == tnnumero)
            return int(i + 1);
    }
    return 0;
}

void rmajbarremenu() {
    if (auto& a = globals().goappli; a && a->propn_exist_module() == 0) a->omenu().activew_actived();
}

bool modedev() {
    return plat::winpath::fileExists(globals().grepprg + "dev.opt");
}

void fermeture_appli() {
    // Fetched first, so that a missing host throws before the pointer changes.
    MenusHote& m = menus();
    m.menuParDefaut();
    pointeurSouris(Pointeur::Sablier);
    m.finBoucle();
}

}  // namespace zd
