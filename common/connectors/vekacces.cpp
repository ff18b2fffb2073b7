#include "common/connectors/vekacces.h"

#include "common/connectors/formulaires.h"
#include "common/data/globals.h"
#include "common/data/ini.h"
#include "common/data/regprofil.h"
#include "common/data/texte.h"
#include "platform/registry/store.h"
#include "platform/winpath/winpath.h"

namespace zd {
namespace {

std::string commun(const std::string& data) {
    const std::string p = data + "..\\commun\\";
    try {
        return plat::winpath::mapper().normalize(p);
    } catch (const std::exception&) {
        return p;
    }
}

std::string dossierDe(const std::string& code) {
    const std::string d = alltrim(code);
    return d.empty() ? std::string() : d + "\\";
}

// gRepPrg of the profile file of another product, found through its
// registry value.
std::string programmeDe(const std::string& valeurRegistre, const std::string& nomIni,
                        bool parDefaut) {
    std::string dossier;
    if (auto v = plat::registry::regRead(valeurRegistre)) dossier = *v;
    if (dossier.empty() && parDefaut &&
        plat::winpath::fileExists(dossierQuilvanaParDefaut() + "kprofile.ini"))
        dossier = dossierQuilvanaParDefaut();
    if (dossier.empty()) return {};
    return systeme("gRepPrg", plat::winpath::addBs(dossier) + nomIni);
}

}  // namespace

std::string& dossierQuilvanaParDefaut() {
    static std::string d = "C:\\ZELBOR\\QUILVANA\\";
    return d;
}

std::string systeme(const std::string& cle, const std::string& fichier) {
    return alltrim(ginird("SYSTEM", cle, fichier));
}

void vek_acces(const std::string& lettreProduit, const std::string& utilisateur,
               const std::string& formulaire) {
    Globals& g = globals();
    const std::string lettre = alltrim(lettreProduit);
    g.glogiciel = lettre;
    const bool dorsemi = lettre == "J" || lettre == "L";
    g.gcgestvek = dorsemi ? g.gcgestprop : (g.ggestioncopro ? "O" : "N");
    g.gvekimage.clear();
    g.gsrepuser.clear();
    g.ggrepuser.clear();
    g.gvekprgg.clear();
    g.gvekprgs.clear();

    if (dorsemi) {
        regprofil('J');
        std::string ini;
        if (!g.ggrepuser.empty()) {
            ini = g.ggrepuser + "jprofile.ini";
            g.grepuser = g.ggrepuser;
        }
        g.gvekdossier.clear();
        if (!ini.empty() && plat::winpath::fileExists(ini)) {
            g.gvekdossier = dossierDe(systeme("gcDossier", ini));
            g.gvekdata = systeme("gRepData", ini) + g.gvekdossier;
            g.gvekcommun = commun(g.gvekdata);
            g.gvekprgg = systeme("gRepPrg", ini);
            g.gveketat = systeme("gRepEtat", ini);
            g.gvekimage = systeme("gRepImage", ini);
            g.gvekdoc = g.gvekdata;
            g.gvekfesric = systeme("gRepFesric", ini);
            g.gvekacces = systeme("gRepAcces", ini);
        }
        if (lettre == "L") g.gvekdata = g.gvekdoc = g.grepdossier;
        g.gvekprgs = programmeDe("HKEY_CURRENT_USER\\Software\\Zelbor\\quilvana\\Repprofile",
                                 "KProfile.ini", true);
    } else {
        g.nomappli = "Quilvana";
        regprofil('K');
        std::string ini;
        if (!g.gsrepuser.empty()) {
            ini = g.gsrepuser + "kprofile.ini";
        } else {
            ini = dossierQuilvanaParDefaut() + "kprofile.ini";
            g.gsrepuser = systeme("gRepUser", ini);
        }
        g.gvekdossier.clear();
        if (plat::winpath::fileExists(ini)) {
            g.gvekdossier = dossierDe(systeme("gcDossier", ini));
            g.gvekdata = systeme("gRepDossier", ini);
            g.gvekcommun = commun(g.gvekdata);
            g.gvekprgs = systeme("gRepPrg", ini);
            g.gveketat = systeme("gRepEtat", ini);
            g.gvekimage = systeme("gRepImage", ini);
            g.gvekdoc = g.gvekdata;
            g.gvekacces = systeme("gRepAcces", ini);
        }
        g.gvekprgg = programmeDe("HKEY_CURRENT_USER\\Software\\Zelbor\\dorsemi\\RepProfile",
                                 "JProfile.ini", false);
    }

    if (formulaire == "vekacces")
        ouvrirFormulaire(g.grepscx, "VekAcces",
                         {xbase::Value::text(lettre), xbase::Value::text(utilisateur)});
    else if (formulaire == "vekadmin")
        ouvrirFormulaire(g.grepscx, "vekadmin");
}

}  // namespace zd
