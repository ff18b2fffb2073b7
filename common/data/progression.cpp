/*
 * Manages one shared progress window, held in a static slot that thermo_creer fills, thermo_skip
 * advances and thermo_detruire empties. The mouse pointer follows: hourglass on creation, default
 * on destruction. Captions and steps sent while no window exists are ignored.
 */
#include "common/data/progression.h"

#include <utility>

#include "platform/text/cp1252.h"

namespace zd {

namespace {

std::function<void(Pointeur)>& pointeur() {
    static std::function<void(Pointeur)> f;
    return f;
}

std::function<std::unique_ptr<Thermometre>()>& fabrique() {
    static std::function<std::unique_ptr<Thermometre>()> f;
    return f;
}

std::unique_ptr<Thermometre>& fenetre() {
    static std::unique_ptr<Thermometre> w;
    return w;
}

// The slot is emptied before the window is hidden and released, so code called back during those
// steps finds no live window through othermo.
void liberer(std::unique_ptr<Thermometre>& w) {
    if (!w) return;
    std::unique_ptr<Thermometre> partant = std::move(w);
    partant->hide();
    partant->release();
}

}  // namespace

void Thermometre::setLabelprocess(std::string caption) {
    caption_ = std::move(caption);
    redraw();
}

void Thermometre::setMax(int max) {
    max_ = max;
    redraw();
}

void Thermometre::setValue(int value) {
    value_ = value;
    redraw();
}

void FenetreProgression::show() {
    visible_ = true;
    shown(true);
}

void FenetreProgression::hide() {
    visible_ = false;
    shown(false);
}

std::function<void(Pointeur)> setPointeurSouris(std::function<void(Pointeur)> f) {
    return std::exchange(pointeur(), std::move(f));
}

void pointeurSouris(Pointeur p) {
    if (pointeur()) pointeur()(p);
}

void setFabriqueThermometre(std::function<std::unique_ptr<Thermometre>()> f) {
    fabrique() = std::move(f);
}

Thermometre* othermo() {
    return fenetre().get();
}

void thermo_creer() {
    thermo_creer(plat::text::cp("Recherche en cours"));
}

void thermo_creer(std::string_view tc_caption, std::optional<double>) {
    liberer(fenetre());
    // The previous window is already gone here, so two are not shown together.
    fenetre() = fabrique() ? fabrique()() : std::make_unique<Thermometre>();
    Thermometre& w = *fenetre();
    w.setLabelprocess(std::string(tc_caption));
    w.setMax(kThermoMax);
    w.show();
    w.setValue(1);
    pointeurSouris(Pointeur::Sablier);
}

void thermo_caption(std::string_view tc_caption, std::optional<double>) {
    if (Thermometre* w = othermo()) w->setLabelprocess(std::string(tc_caption));
}

void thermo_skip() {
    Thermometre* w = othermo();
    if (!w) return;
    // Wraps after the maximum: 499 goes to 500, then the next step goes back to 1.
    w->setValue(w->value() == w->max() ? 1 : w->value() + 1);
}

void thermo_detruire() {
    // With no window the pointer is left alone, so a repeated call is harmless.
    if (!othermo()) return;
    liberer(fenetre());
    pointeurSouris(Pointeur::Defaut);
}

}  // namespace zd
