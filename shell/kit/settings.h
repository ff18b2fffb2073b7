// Application settings loaded at start-up from param.ini (gcrepexec +
// gcinifile): psini (identity, options, selection grid layout) and pbralini
// (portal and FTP defaults, agency filter, photo options, source-007 agency,
// Pemrolan). A key absent or empty is written back with its built-in
// default; nothing here writes a setting later.
#pragma once

#include <string>

namespace zd {

// Defaults of the FTP account keys that a fresh param.ini receives. They
// belong to the installation; the transfer always connects with the chosen
// portal account's own values. No password is built in.
struct PortalDefaults {
    std::string site;
    std::string compte;
    std::string passe;
};

void psini();
void pbralini(const PortalDefaults& defaults = {});

// VAL() of a setting's text, cut to its integer part: leading blanks,
// a sign and digits; 0 when there are none.
long long settingNumber(const std::string& text);

}  // namespace zd
