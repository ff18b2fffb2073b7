// The listing context of the preparation: the values the line builder keeps
// for the listing and the rubric it is working on, which the rubric
// expressions and the converters read by name, and the source tables
// reached through the session's work areas by their aliases.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xbase/expr.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/value.h"
#include "shell/kit/gsele.h"
#include "shell/kit/scope.h"
#include "shell/kit/texte.h"

namespace zd {

struct ContexteLigne {
    std::string lcsource;   // source code, trimmed
    std::string lcdossier;  // mandataire, trimmed
    std::string lcnumero;   // numero (numk for source 010), trimmed
    std::string lcRep;      // data folder of the source, trimmed (Windows form)
    std::string lctrbral;   // portal transaction
    std::string lcgrbral;   // portal genre
    std::string lccontrole;
    std::string lcchamp;
    std::string lctype;
    double lnLong = 0;
    double lnDec = 0;
    std::string lcTxtValeur;
    std::string lcmess;
    std::string lcligne;
    bool llok = true;
};

// What an expression sees while a listing is built: every open work area
// by its alias, the selected area as current, and the listing context as
// variables (names in any letter case).
class ContexteBien : public xbase::Context {
  public:
    explicit ContexteBien(ContexteLigne& valeurs) : v_(valeurs) {}

    const xbase::Cursor* cursor(std::string_view alias) const override;
    const xbase::Cursor* currentCursor() const override;
    std::optional<xbase::Value> variable(std::string_view name) const override;

    ContexteLigne& valeurs() { return v_; }
    const ContexteLigne& valeurs() const { return v_; }

    // Compiles through the run's cache (each stored text parsed once) and
    // evaluates here.
    xbase::Value evaluer(std::string_view expression) const;

  private:
    ContexteLigne& v_;
    // Work area last seen for an alias, checked at each use.
    mutable std::unordered_map<std::string, int> areas_;
};

// Text comparison mode of the run-time (SET EXACT) for a scope.
struct ExactScope : SwapGuard<bool> {
    explicit ExactScope(bool exact) : SwapGuard(xbase::settings().exact, exact) {}
};

// Opens folder + table shared under the table's name: in the area of that
// alias when it is open (replacing what was there), else in a new one; then
// sets the order when given. The table ends selected. The host path of each
// table is looked up once and kept: the per-listing reopen then costs no
// walk of the Windows path; a file gone from its kept place is looked up
// again.
void ouvrirSource(std::string_view folder, std::string_view table, std::string_view order = {});
// Forgets the kept host paths (at the start of a preparation).
void oublierCheminsSource();

// SEEK on the alias's active order with an equality that ignores trailing
// blanks: a text shorter than the key is filled with blanks, and a longer
// one matches only when its surplus is blank. Leaves the table on the row
// found, or at end of file.
bool seekEgal(std::string_view alias, const xbase::Value& key);
// SEEK of a text as a prefix of the keys (the first key that begins with it).
bool seekPrefixe(std::string_view alias, std::string_view prefix);

// Lower-case copy of raw cp1252 bytes (alltrim and rtrim: shell/kit/texte.h).
std::string lower(std::string_view s);

// A field's value as text: texts as they are, null empty, other types in
// their display form.
std::string texteValeur(const xbase::Value& v);

}  // namespace zd
