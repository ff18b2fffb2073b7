// The selection program pssel: copies the register plsbi into the work
// table tmpsel with display columns read from each listing's source
// package, runs the selection window over it, then writes the modes back
// into the register and erases its temporary files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

// The fourteen display fields appended to the register's own.
const std::vector<xbase::FieldDef>& champsSelection();

// Files of one selection, host paths.
struct FichiersSel {
    std::string tmpsel;  // .dbf
    std::string tmpstru;
    std::string nomTmpsel;  // the .dbf in Windows form, as it is opened
};

// A unique 8-character stem for a new file of folder (Windows form, final
// backslash).
std::string gtmp(const std::string& dossier);
// The temporary folder with a final backslash (Windows form).
std::string gtmprep();

// Creates tmpsel and tmpstru in folder and copies every register row into
// the rows of tmpsel (held in memory under that alias until ecrireTmpsel),
// numero copied into numk for the rows of sources other than 010. Whatever an earlier selection
// left open under the two aliases is closed first.
FichiersSel construireTmpsel(const std::string& dossier);
// The description pass over tmpsel in smn order: tr, vendeur, genre,
// grlib, prix, mandat, avancemnt from the source packages.
void decrireBiens();
// Mode labels of the five slots, then trlib from ptr and srlib from psr.
void poserLibelles();
// Writes the rows built so far into the work table's file, opens it under
// tmpsel with its tags, in smn order on the first row.
void ecrireTmpsel(const FichiersSel& f);
// Modes from the labels (an unknown label keeps the mode) and every
// register field copied into the plsbi row found by smn (smnk for 010).
void ecrireSelection();
// Closes tmpsel and tmpstru and erases their files.
void effacerTmpsel(const FichiersSel& f);

struct PsselHooks {
    // The selection window, modal; default: the window of frmsel.h.
    std::function<void()> fenetre;
    // Wait window with this first line (cp1252); and its release.
    std::function<void(const std::string&)> attente;
    std::function<void()> finAttente;
    // Folder of the temporary tables; default gtmprep().
    std::string dossier;
};

// The whole program; the refusal when no portal account is usable.
void pssel(const PsselHooks& hooks = {});

}  // namespace zd
