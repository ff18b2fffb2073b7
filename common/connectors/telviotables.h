// The sending module's work tables as the Telvio client and its sending run
// read them: documents and recipients (FicDestMaileva), orders
// (FicCmdeTelvio) and, in the standalone mode, the accounts of several
// dossiers (FicCptTelvio), with their index tags.
#pragma once

#include <string>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

std::vector<xbase::FieldDef> structureFicDestMaileva(bool autonome);
std::vector<xbase::FieldDef> structureFicCmdeTelvio(bool autonome);

// Creates the table at path (host path, ".dbf" added) and opens it
// exclusively under its alias with its tags; produitK chooses the tags of
// the documents table in the standalone mode.
void creerFicDestMaileva(const std::string& path, bool autonome, bool produitK);
void creerFicCmdeTelvio(const std::string& path, bool autonome);
void creerFicCptTelvio(const std::string& path);

}  // namespace zd
