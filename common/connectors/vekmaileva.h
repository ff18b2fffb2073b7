// Entry point of the postal-mailing and document-sending module: finds the
// product's folders in its profile file, creates the mailing constants
// (gomaileva) and the Telvio client (goTelvio), sets up the standalone
// mode of the sending run (SQL access, colours, work tables, dossier code,
// document archive), then opens the module's window of the launch kind.
#pragma once

#include <memory>
#include <string>

#include "common/connectors/maileva.h"
#include "platform/xbase/value.h"

namespace zd {

// The constants object while a window of the module is open; nullptr
// otherwise.
maileva* gomaileva();

// goTelvio (class http, common/connectors/telvio.h) is created with the
// settings of gvekdossier + "Telvio.ini" when the launcher starts and
// released when it ends.

// The Quilvana product's built-in default profile file (a setting).
std::string& profilQuilvanaParDefaut();

// vek_maileva(product code, launch kind, parent window name): "PARAM",
// "IMPR" or "HISTO"; a parent "aucun" starts the standalone mode, a parent
// that is not a text counts as empty. Returns when the window is closed.
void vek_maileva(const xbase::Value& produit, const std::string& genre, const xbase::Value& parent);

// Colour globals and gstypechamp from the user settings file.
void prinitvarihmtelvio();
// The dossier's tables and the three work tables FicDestMaileva,
// FicCmdeTelvio and FicCptTelvio, created empty and left open.
void prinitfictelvio();

// The work tables' files live until the host's run ends; this erases
// them (the end of the run calls it too).
void effacerTablesTravail();

}  // namespace zd
