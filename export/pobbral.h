// Analysis of the rejected listings: the program pobbral fills the
// descriptive columns of each pobbral row (transaction, genre, town, state,
// seller, mandate, price, labels) from the listing's source package.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zd {

// The wait window of the analysis, held while it runs. The default shows
// frmPatientez when a widget application runs; tests put their own.
using AttenteAnalyse = std::function<std::shared_ptr<void>(const std::string& texte)>;
void setAttenteAnalyse(AttenteAnalyse attente);  // empty: the default

// The program: walks pobbral by tag smn, one opening of the source tables
// per group of rows of the same source and mandataire, then sets the
// transaction and source labels from ptr and psr (left open).
void pobbral();

// The transaction letter of a Bralune-family type_trans: "V", "L", "S" or
// "?".
std::string transactionBralune(std::string_view typeTrans);
// Genre and label of a rental type among the fixed letters; nullopt for
// another letter (the genre mapping decides).
std::optional<std::pair<std::string, std::string>> genreLocation(std::string_view typeLoca);

}  // namespace zd
