#include "transfer/psparam.h"

#include <stdexcept>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "transfer/comptes.h"

namespace zd {

namespace {

xbase::Cursor& choisir(std::string_view table, std::string_view ordre = {}) {
    gsele(table, ordre);
    return xbase::workAreas().cursor(table);
}

std::string champ(const xbase::Cursor& c, std::string_view nom) {
    return alltrim(c.get(nom).str());
}

void appeler(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

const std::map<std::string, std::string>& PsparamLogique::captionsInitiales() {
    static const std::map<std::string, std::string> c = {
        {"L", plat::text::cp("Locations :")},
        {"S", plat::text::cp("Locations saisonnières :")},
        {"V", plat::text::cp("Ventes :")},
        {"A", plat::text::cp("Ventes VEK :")},
    };
    return c;
}

PsparamLogique::PsparamLogique(PsparamHooks hooks)
    : hooks_(std::move(hooks)), lignes_(captionsInitiales()) {}

void PsparamLogique::ouvrir() {
    choisir("ptr");
    choisir("psr");
    xbase::Cursor& comptes = choisir("ptrsfrt");
    comptes.goTop();
    lignesTransactions();
    rafraichir();
}

void PsparamLogique::lignesTransactions() {
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    xbase::Cursor& psr = choisir("psr", "code");
    xbase::Cursor& ptr = choisir("ptr", "code");
    for (ptr.goTop(); !ptr.eof(); ptr.skip()) {
        const std::string code = champ(ptr, "code");
        if (code.empty()) continue;
        const std::string source = champ(ptr, "source");
        std::string produit = "Non";
        if (!source.empty()) {
            const int64_t garde_ptr = ptr.recno();
            if (seekEgal("psr", xbase::Value::text(source))) produit = champ(psr, "produit");
            ptr.go(garde_ptr);
        }
        // Codes without a line of their own are left aside.
        auto it = lignes_.find(code);
        if (it == lignes_.end()) continue;
        it->second = champ(ptr, "libelle") + " : " + produit;
    }
}

void PsparamLogique::rafraichir() {
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    xbase::Cursor& ptr = choisir("ptr");
    const int64_t r = ptr.recno();
    assistant_ = false;
    for (ptr.goTop(); !ptr.eof() && !assistant_; ptr.skip())
        assistant_ = champ(ptr, "source") == "002";
    if (r >= 1 && r <= ptr.recordCount()) ptr.go(r);
}

void PsparamLogique::genres() {
    choisir("pgrbral", "ov_g_tr").goTop();
    appeler(hooks_.pgrbral);
    lignesTransactions();
}

void PsparamLogique::rubriques() {
    choisir("prbbral", "gr_ordre").goTop();
    appeler(hooks_.prbbral);
    lignesTransactions();
}

void PsparamLogique::assistant() {
    appeler(hooks_.pbralwiz);
    lignesTransactions();
}

void PsparamLogique::modifier() {
    appeler(hooks_.pssource);
    rafraichir();
    lignesTransactions();
}

void PsparamLogique::optionsFtp(int64_t recno) {
    xbase::Cursor& comptes = choisir("ptrsfrt");
    comptes.go(recno);
    appeler(hooks_.paramtxftp);
}

void PsparamLogique::fermer() {
    xbase::Cursor& comptes = choisir("ptrsfrt");
    // Only ever set here: deactivating every account keeps the run's value.
    if (glannexiste(comptes)) globals().glannexiste = true;
    comptes.goBottom();
    if (!comptes.eof()) comptes.skip();
}

std::string affichagePasse(std::string_view stored) {
    return alltrim(stored).empty() ? std::string() : std::string(kMasquePasse);
}

bool saisirPasse(xbase::Cursor& ptrsfrt, int64_t recno, std::string_view typed) {
    ptrsfrt.go(recno);
    const bool vide = alltrim(ptrsfrt.get("passe").str()).empty();
    // The mask handed back as it was shown is no new password.
    if (!vide && typed == kMasquePasse) return false;
    if (vide && typed.empty()) return false;
    if (typed.empty()) {
        ptrsfrt.put("passe", xbase::Value::text(std::string()));
        return true;
    }
    try {
        ecrirePasse(ptrsfrt, typed);
    } catch (const std::length_error&) {
        plat::ui::messageBox(
            plat::text::cp("Ce mot de passe ne peut pas être enregistré : la colonne \"passe\" du "
                           "fichier des annonceurs est trop étroite pour sa forme protégée."),
            48, plat::text::cp("Paramètres"));
        return false;
    }
    return true;
}

}  // namespace zd
