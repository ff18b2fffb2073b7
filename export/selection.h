// Rules of the selection window that need no display: mode labels and their
// cycle with its two refusals, row colours, the price column, the filter
// lists and the filter condition, and the search in the current order.
// Texts are cp1252 bytes.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"
#include "shell/kit/slots.h"

namespace zd {

inline constexpr int kEmplacements = kNbSlots;

// Label of a register mode: 0 "Non", 1 "Sans les photos", 2 "Avec la 1ère
// photo", 3 "Avec toutes les photos"; empty for any other value.
std::string libelleMode(double mode);
// The mode a label stands for (trailing blanks ignored); nullopt for any
// other text, which leaves the register mode as it was.
std::optional<int> modeDuLibelle(std::string_view libelle);
// The label after this one in the cycle; anything unknown becomes "Non".
std::string libelleSuivant(std::string_view libelle);

enum class RefusMode { Aucun, GenreNonGere, Indisponible };
struct ResultatCycle {
    std::string libelle;  // the label the cell holds afterwards
    RefusMode refus = RefusMode::Aucun;
};
// One click on a mode cell. Leaving "Non" needs the genre's first letter
// somewhere in genresGeres and a state other than COM, ACT, RET, EST.
ResultatCycle cycleMode(std::string_view libelle, std::string_view genre,
                        std::string_view avancemnt, std::string_view genresGeres);
// The refusal's message; empty for Aucun.
const std::string& messageRefus(RefusMode refus);
// cycleMode, with the refusal shown (exclamation, title) through plat::ui.
std::string cliquerMode(std::string_view libelle, std::string_view genre,
                        std::string_view avancemnt, std::string_view genresGeres,
                        const std::string& titre);

// How a mode cell's text is drawn.
enum class StyleMode { Normal, Gras, Italique };
StyleMode styleMode(std::string_view libelle);

struct Rgb {
    int r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};
// Background of every cell of a row, by the row's state.
Rgb couleurLigne(std::string_view avancemnt);

// The price column: no decimals (rounded), digits grouped by threes with
// blanks, "-" kept in front.
std::string formatPrix(double prix);

// A list entry: text shown, value used (none for the "all" entries).
struct Entree {
    std::string texte;
    std::optional<std::string> valeur;
    bool operator==(const Entree&) const = default;
};

// The six transfer entries, "Tous" first.
const std::vector<std::string>& entreesTransfert();
// Whether a slot label (trailing blanks ignored) meets a transfer entry.
bool conditionTransfert(std::string_view entree, std::string_view libelle);

// A portal slot as the window shows it.
struct Emplacement {
    bool montre = false;
    std::string entete;  // the portal name when shown
};
using Emplacements = std::array<Emplacement, kEmplacements>;
// Slots from the first five records of ptrsfrt (actif, annonceur), in
// physical order: shown when the record exists, is active and has a name.
Emplacements emplacementsDe(xbase::Cursor& ptrsfrt);
// "Tous", then the trimmed name of each shown slot.
std::vector<std::string> listeAnnonceurs(const Emplacements& e);

// What the five lists hold.
struct EtatFiltre {
    std::optional<std::string> transaction;  // portal transaction code
    std::optional<std::string> genre;        // portal genre code
    std::string transfert = "Tous";          // one of entreesTransfert()
    std::string annonceur;                   // gcseleann: "" or "Tous" for all
    std::string mandataire = "Tous";
};
// The row condition of the filter over tmpsel's fields (tr, genre,
// mandataire, tr_bral ... tr_bral5); empty when no condition applies.
std::function<bool(xbase::Cursor&)> construireFiltre(const EtatFiltre& etat,
                                                     const Emplacements& emplacements);

// Label field of slot i (0-based): tr_bral, tr_bral2 ... tr_bral5.
std::string champLibelle(int emplacement);

enum class ResultatRecherche {
    Debut,      // empty text: first row
    Placee,     // on the first key at or after the text
    Fin,        // no key at or after it: past the last row
    Impossible  // no searchable key in this order
};
// Searches the typed text (trimmed) in the alias's active order: a soft seek
// for the text tags and, for prix, of the text's numeric value.
ResultatRecherche rechercher(std::string_view texte, std::string_view alias);

}  // namespace zd
