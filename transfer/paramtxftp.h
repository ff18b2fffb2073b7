// The FTP options dialog paramtxftp "Paramétrage du transfert FTP avec
// TxFTP" and the photo-choice dialog psparaph: both edit the current
// record of ptrsfrt and write only when closed with "Quitter" / "Fermer".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/xbase/cursor.h"

namespace zd {

// The value of a typed number: leading blanks skipped, read up to the first
// character that cannot belong to a number; 0 without a leading number.
double valeurSaisie(std::string_view texte);
// A number as the dialog shows it: right-aligned in ten characters, no
// decimals.
std::string texteNombre(double v);

// What the FTP options dialog shows and stores (texts cp1252).
struct OptionsFtp {
    std::string upload;          // ftp_upload
    bool passif = false;         // ftp_mode: option "True"
    std::string port;            // ftp_port
    std::string timeou;          // ftp_timeou
    bool repriseForcee = false;  // ftp_posit "2": "Reprise forcée au début"
};

// On opening: the current record.
OptionsFtp lireOptionsFtp(const xbase::Cursor& ptrsfrt);
// "Quitter": the five values into the current record.
void ecrireOptionsFtp(xbase::Cursor& ptrsfrt, const OptionsFtp& o);

// The photo choices: box i (0-based) is photo i + 1; box 9, "Photo 10",
// goes with TrOvPhoto0.
using ChoixPhotos = std::array<bool, 10>;
ChoixPhotos lireChoixPhotos(const xbase::Cursor& ptrsfrt);
void ecrireChoixPhotos(xbase::Cursor& ptrsfrt, const ChoixPhotos& c);
// Field of box i.
std::string champPhoto(int i);

}  // namespace zd
