// Launcher of the product line's access-rights and administration forms:
// sets the product folders from the products' profile files, then opens
// the form its caller names.
#pragma once

#include <string>

namespace zd {

// Folder of the Quilvana product used when its registry value is missing
// (a setting of the launchers): its kprofile.ini names the user folder.
std::string& dossierQuilvanaParDefaut();

// A value of section SYSTEM of a profile file, trimmed ("" when absent).
std::string systeme(const std::string& cle, const std::string& fichier);

// "vekacces" opens VekAcces with (product letter, user code), "vekadmin"
// opens vekadmin; any other code, in any other case, opens nothing.
void vek_acces(const std::string& lettre, const std::string& utilisateur,
               const std::string& formulaire);

}  // namespace zd
