// The user profile of the product line on a workstation: a default
// version.ini in the start folder and a default JPROFILE.INI in the
// Dorsemi user folder, each only when missing.
#pragma once

#include "platform/registry/store.h"

namespace zd {

// Subfolder of the Dorsemi profile folder that holds the user's profile.
inline constexpr const char* kSousDossierProfil = "Zelbor";
// The run-time's user resource table, copied from ..\STRU\ when missing.
inline constexpr const char* kRessourcesUtilisateur = "foxuser";
// Key and folder of the screens, beside the start folder.
inline constexpr const char* kCleEcrans = "grepscx";
inline constexpr const char* kDossierEcrans = "..\\SCX\\";

// Sets iniprofile, grepuser, grepprofile and prof_email. Without a Dorsemi
// profile folder in the registry only version.ini may be written: there is
// no folder to put the profile in.
void jprofile(plat::registry::Store& store = plat::registry::store());

// The start folder without its final backslash and its last two folders,
// followed by "\LOCATION\DATA\".
std::string dossierFesric(const std::string& depart);

}  // namespace zd
