#include "shell/kit/jprofile.h"

#include <filesystem>
#include <string>

#include "common/data/globals.h"
#include "common/data/ini.h"
#include "common/data/regprofil.h"
#include "platform/text/case.h"
#include "platform/winpath/winpath.h"

namespace zd {

namespace winpath = plat::winpath;

namespace {

// Full path of a folder given relative to the start folder.
std::string complet(const std::string& depart, const std::string& relatif) {
    return winpath::mapper().normalize(winpath::join(depart, relatif));
}

// Copies every file named stem.<any extension> of the folder into the target.
void copierRessources(const std::string& source, const std::string& cible,
                      const std::string& stem) {
    auto de = winpath::mapper().tryToHost(source);
    auto vers = winpath::mapper().tryToHost(cible);
    if (!de || !vers) return;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(*de, ec)) {
        const std::string nom = e.path().filename().string();
        if (!e.is_regular_file() || nom.find('.') == std::string::npos ||
            !plat::text::equalsNoCase(nom.substr(0, nom.find('.')), stem))
            continue;
        std::filesystem::copy_file(e.path(), std::filesystem::path(*vers) / nom,
                                   std::filesystem::copy_options::skip_existing, ec);
    }
}

}  // namespace

std::string dossierFesric(const std::string& depart) {
    std::string s = depart;
    for (int i = 0; i < 3; ++i) {
        const size_t p = s.rfind('\\');
        if (p == std::string::npos) break;
        s.erase(p);
    }
    return s + "\\LOCATION\\DATA\\";
}

void jprofile(plat::registry::Store& store) {
    Globals& g = globals();
    const std::string depart = winpath::addBs(g.gcrepexec);
    g.iniprofile = "JPROFILE.INI";
    regprofil('J', store);
    const bool dossierConnu = !g.ggrepuser.empty();
    g.grepuser = winpath::addBs(g.ggrepuser) + kSousDossierProfil + "\\";

    const std::string version = depart + "version.ini";
    if (!winpath::fileExists(version)) {
        giniwr("VERSION", "gversion", "200", version);
        giniwr("VERSION", "glettre", "", version);
        giniwr("VERSION", "grevision", "200", version);
    }
    // grepuser already ends with its backslash: a second one would name the
    // same folder through a doubled separator.
    g.grepprofile = winpath::addBs(g.grepuser);
    if (!dossierConnu) return;
    const std::string profil = g.grepprofile + g.iniprofile;
    if (winpath::fileExists(profil)) return;

    winpath::makeFolder(g.grepuser);
    if (!winpath::fileExists(g.grepuser + kRessourcesUtilisateur + ".dbf"))
        copierRessources(complet(depart, "..\\STRU\\"), g.grepuser, kRessourcesUtilisateur);

    const std::string ged =
        g.gdossierdeged.empty() ? complet(depart, "..\\DOCUMENTS\\") : g.gdossierdeged;
    const std::pair<const char*, std::string> cles[] = {
        {"grepdata", complet(depart, "..\\DATA\\")},
        {"grepged", ged},
        {"grepetat", complet(depart, "..\\ETAT\\")},
        {"grephelp", complet(depart, "..\\HELP\\")},
        {"grepimage", complet(depart, "..\\IMAGE\\")},
        {"greprapbqe", ""},
        {"grepfesric", dossierFesric(depart)},
        {kCleEcrans, complet(depart, kDossierEcrans)},
        {"grepprg", depart},
        {"greproot", complet(depart, "..\\..\\")},
        {"grepuser", g.grepuser},
        {"gcDossier", "001"},
        {"gnomDossier", "Dossier 001"},
        {"grepacces", complet(depart, "..\\..\\..\\COMMUN\\GESTION_DES_ACCES\\")},
        {"gVEKTemp", complet(depart, "..\\..\\..\\Commun\\Temp\\")},
    };
    for (const auto& [cle, valeur] : cles) giniwr("SYSTEM", cle, valeur, profil);
    g.prof_email = "2";
    gini("PARAM", "prof_email", g.prof_email, profil);
}

}  // namespace zd
