// The second common procedure file of the product line. Opened after
// stdcom, it answers only the names stdcom lacks: the ten names both files
// define resolve to stdcom's copies (in namespace zd); stdvek's own copies
// of them live in zd::stdvek for the hosts that open stdvek alone.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/data/couleurs.h"
#include "common/data/edition.h"
#include "common/data/messages.h"
#include "common/data/sqlvariables.h"
#include "common/data/thermovek.h"
#include "platform/xbase/value.h"

namespace zd {

// Default name of the text log, in the current folder.
inline constexpr const char* kLogGest = "LogGest.txt";

// Appends to the text log (CR LF, bytes as given). A new file made by an
// ordinary line starts with a four-line header framing its name; a heading
// (titre true) is a blank line and the text framed by stars; an empty text
// is one line holding a blank. A file that cannot be opened is left alone,
// silently. A relative name is taken from the current folder.
void ecriredansfichier(std::string_view texte, bool titre = false,
                       std::string_view fichier = {});

// Minutes that, added to the local time t, give UTC (the offset in force
// at t, daylight saving included); t empty: now.
int GetTimeZone(const xbase::Value& t = {});
// UTC date and time of the local moment t (a T or D value); empty: now.
xbase::Value GetUtcTime(const xbase::Value& t = {});
// Seconds since 01/01/1970 00:00:00 of a T value (the signed requests'
// timestamp of GetUtcTime()).
int64_t secondesDepuis1970(const xbase::Value& t);
// The local clock, for tests (nullptr: the system's).
void setHorlogeLocale(std::function<std::time_t()> horloge);

// The raw bytes as an unsigned number, least significant byte first (as a
// Windows structure holds it); at most eight bytes count.
double CharToBin(std::string_view octets);

// The BIC of a bank branch: ribcode (bank + branch in its current order),
// else ribcodes (bank alone); "" when neither has it. The table searched
// last stays selected.
std::string calcul_bic(std::string_view banque, std::string_view guichet);

// Blanks trimmed, then "-", ".", blanks, "/" and "\" removed, padded on
// the left with "0" to ten characters; a longer number keeps its length.
std::string VerifieNumeroTelephone(std::string_view numero);

// The caller's variable of that name takes the value.
void affecte(SqlVariables& portee, std::string_view nom, xbase::Value valeur);

// The parties of a management record, one line each, from the product's
// open tables (products "J", "L" and "K"); also left in gligne1.
std::string donnerintervenants(std::string_view prop, std::string_view lot,
                               std::string_view loc, std::string_view cl,
                               std::string_view four, std::string_view gestion,
                               std::string_view trav = {});

// The suppliers of the current dossier (gcdossier) as a work table under
// the alias JoFourn, with tags forais, fonom and focode; JoFourn ends
// current. The work table stays in the temporary folder: JoFourn is it.
// Clause: "" or "EXCL".
void ouverturejofourn(std::string_view table, std::string_view dossier,
                      std::string_view clause = {});

// The program that does nothing: the report layout editing binds keys to
// it so that they do nothing.
inline void rien() {}

namespace stdvek {

// Copies whose behaviour is that of the first file's.
using zd::definircouleur;
using zd::Interruption;

// The progress window of this file (othermo of vcxthermovek), nullptr when
// none is live.
ThermoVek* othermo();
// The interface layer installs its window (nullptr: windows without display).
void setFabriqueThermoVek(std::function<std::unique_ptr<ThermoVek>()> fabrique);

// No argument: "Recherche en cours" over 500 steps.
void thermo_creer();
void thermo_creer(std::string_view caption, std::optional<double> etapes = std::nullopt);
// Line 2 sets the second caption line, any other (or none) the first.
void thermo_caption(std::string_view caption, std::optional<double> ligne = std::nullopt);
void thermo_skip();
void thermo_detruire();

// bdsele with the per-dossier supplier table (alias JOFOURN when gmulti)
// and the separate index files of an order naming them.
void bdsele(std::string_view alias, std::string_view ordre, std::string_view dossier,
            std::string_view clause = {});
// Whether bdsele takes the order as a list of separate index files.
bool ordreFichiersIndex(std::string_view alias, std::string_view ordre,
                        std::string_view dossier);

// 1705 and 114 set ll_use_exclu and say why (1705 only when sansMessage
// is false; 114 always).
void testexcl(int erreur, bool sansMessage = false);

// Runs the report command; unless it holds "print" or normalSize is set,
// its preview opens maximised. No window of its own, no menu change.
void edition(const std::string& commande, bool normalSize = false,
             const EditionSource& source = {});

// The same conversion as stdcom's, without the progress window.
void suppression_accents(std::string_view fichier);

}  // namespace stdvek

}  // namespace zd
