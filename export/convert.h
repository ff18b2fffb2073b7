// Rubric value converters: a fixed registry of procedures that a rubric
// names in its controle column. The stored text only selects a converter
// and gives its leading arguments as expressions; it is never run as code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/contexte.h"
#include "platform/xbase/value.h"

namespace zd {

// One call: the converter's own leading arguments (already evaluated), the
// rubric's expression text, type, length and decimals, and for the
// seven-argument form the listing's source and mandataire codes.
struct AppelConvertisseur {
    std::vector<xbase::Value> propres;
    std::string expression;
    std::string type;
    double longueur = 0;
    double decimales = 0;
    bool avecSource = false;
    std::string source;
    std::string dossier;
};

// The text assigned to the caller's result variable; nullopt when the
// converter assigns nothing or a null (the caller keeps an empty text).
using Convertisseur =
    std::function<std::optional<std::string>(const AppelConvertisseur&, ContexteBien&)>;

// The expressions a converter evaluates from a rubric's text, for the
// editors' check: the items of a list, a field name without its prefix.
// ShellError when the text lacks an item the converter reads.
using LectureExpression = std::function<std::vector<std::string>(std::string_view texte)>;

struct EntreeConvertisseur {
    EntreeConvertisseur(std::string n, int p, bool s, Convertisseur f, LectureExpression l = {})
        : nom(std::move(n)), propres(p), avecSource(s), fn(std::move(f)), lecture(std::move(l)) {}
    std::string nom;          // lower case
    int propres = 0;          // number of own leading arguments
    bool avecSource = false;  // takes the source and mandataire codes
    Convertisseur fn;
    LectureExpression lecture;  // empty: the whole text is one expression
};

// The expressions that the converter controle names (or, with no converter
// named, the line builder) evaluates from a rubric's text. ShellError as
// LectureExpression's.
std::vector<std::string> expressionsLues(std::string_view controle, std::string_view texte);

// nullptr when no converter has that name (any letter case, blanks around
// ignored).
const EntreeConvertisseur* trouverConvertisseur(std::string_view nom);
std::vector<std::string> nomsConvertisseurs();

// Runs the converter that controle names, by the builder's call forms:
// "with" (own arguments after the word), the seven-argument form for
// pcbrcol and pckfisc when formeSource is true, else the plain form. An
// unknown name or an argument list that does not fit raises ShellError for
// the error handler. Converters run with exact text comparison.
std::optional<std::string> executerControle(std::string_view controle, std::string_view expression,
                                            std::string_view type, double longueur,
                                            double decimales, ContexteBien& ctx, bool formeSource);

// A controle text resolved once: the converter, its own leading arguments
// compiled, and whether it takes the source and mandataire codes. Errors as
// executerControle's.
struct ControlePrepare {
    std::string nom;
    const EntreeConvertisseur* entree = nullptr;
    std::vector<xbase::Expression> arguments;
    bool avecSource = false;
};
ControlePrepare preparerControle(std::string_view controle, bool formeSource);
std::optional<std::string> executerControle(const ControlePrepare& controle,
                                            std::string_view expression, std::string_view type,
                                            double longueur, double decimales, ContexteBien& ctx);

// Items of an expression argument: the texts between commas, untrimmed, at
// most nine.
std::vector<std::string> itemsExpression(std::string_view expression);

// Number formatting of the rubrics: STR(v, width, decimals) trimmed.
std::string nombreRubrique(double v, double longueur, double decimales);

// The mapping file's rows (ovrin_t, bralune_t), cp1252; nullopt when the
// file is missing. A file that is there but does not parse raises
// ShellError naming it, for the error handler.
struct LigneCorrespondance {
    std::string ovrin_t;
    std::string bralune_t;
};
std::optional<std::vector<LigneCorrespondance>> lireCorrespondance(const std::string& hostFile);

// Older family, each with its own argument list: no rubric reaches them
// through controle, and nothing in this program calls them.
std::string gcnum(double decimales, std::string_view expression, std::string_view type,
                  double largeur, ContexteBien& ctx);
std::string gcdat(std::string_view expression, std::string_view type, double largeur,
                  ContexteBien& ctx);
std::string gsplit(int ligne, int lignes, std::string_view expression, std::string_view type,
                   double largeur, ContexteBien& ctx);
std::string psnpidsc(int ligne, std::string_view expression, std::string_view type, double largeur,
                     ContexteBien& ctx);

// gcsphoto: the JPEG (400 x 250, quality 70) made from the listing's photo
// rep_phot + name into "snpi\photo" of the current folder, named after
// ebien.numero; its file name, or an empty text when the conversion fails.
// nullopt (nothing assigned) unless gcSNPI_photo is "1" and the expression
// gives a name. A name or number that would lead out of those folders
// gives an empty text.
// The photo folder is the global rep_phot that the linking sets.
struct GlobauxSnpi {
    std::string gcSNPI_photo;  // nothing in the system sets it
};
GlobauxSnpi& globauxSnpi();
std::optional<std::string> gcsphoto(std::string_view expression, std::string_view type,
                                    double largeur, ContexteBien& ctx);

// gnextwrd: takes the next word off texte.
struct EtatMots {
    std::string texte;
    std::string mot;
    bool fin = false;
    bool saut = false;
};
void gnextwrd(EtatMots& etat);
// The K lines of the wrap of texte into width W (gsplit's lines).
std::vector<std::string> couperLignes(std::string_view texte, int lignes, int largeur);

}  // namespace zd
