/*
 * Turns source values into a listing's rubric texts through named converters held in one registry.
 * preparerControle splits a control text into a converter name and its own arguments after "with",
 * finds the registry entry and checks that the arguments fit. executerControle then evaluates
 * those arguments and calls the entry's function, which evaluates the rubric's expression in the
 * ContexteBien. expressionsLues asks the same registry which expressions a rubric reads. In a
 * converter's result, nullopt stands for null and an empty string for nothing to show. The
 * functions of the older family at the end work without the registry.
 */
#include "export/convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/sqlvariables.h"
#include "export/imageconv.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/scope.h"

namespace zd {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

namespace {

// Error numbers of the run-time for a procedure that does not exist and for
// an argument list that does not fit it.
constexpr int kProcedureInconnue = 1;
constexpr int kArgumentsInvalides = 1230;

using Resultat = std::optional<std::string>;

// A value that must match a listed code: text, compared with trailing
// blanks ignored and letter case significant.
std::optional<std::string> code(const Value& v) {
    // A numeric 1 thus never matches the code "1": it gives no code, and libelle then returns an
    // empty label.
    if (v.isNull() || !v.isText()) return std::nullopt;
    return rtrim(v.str());
}

// Labels by code, the labels in the code page.
using Libelles = std::vector<std::pair<std::string, std::string>>;

template <class Rows>
Libelles libelles(const Rows& rows) {
    Libelles out;
    for (auto& [k, texte] : rows) out.emplace_back(k, cp(texte));
    return out;
}
Libelles libelles(std::initializer_list<std::pair<const char*, const char*>> rows) {
    // The explicit template argument selects the template above; a plain call would choose this
    // overload again and recurse without end.
    return libelles<decltype(rows)>(rows);
}

// The label of code c; empty for no code or one the list does not hold.
std::string libelle(const Libelles& rows, const std::optional<std::string>& c) {
    if (!c) return std::string();
    // The first row wins when a code is listed twice.
    for (auto& [k, out] : rows)
        if (*c == k) return out;
    return std::string();
}

// The number an argument of converter nom must hold; anything else, null
// included, is an invalid argument.
double nombreArgument(const Value& v, std::string_view nom) {
    if (v.isNull() || !v.isNumber())
        throw ShellError(kArgumentsInvalides,
                         cp("Argument invalide pour ") + std::string(nom) + ".");
    return v.num();
}

// Positions count from 1. The reference points into items, so the vector must outlive its use.
const std::string& item(const std::vector<std::string>& items, size_t n, std::string_view nom) {
    if (items.size() < n)
        throw ShellError(kArgumentsInvalides,
                         cp("Élément manquant dans l'expression de ") + std::string(nom) + ".");
    return items[n - 1];
}

Resultat convertir(const Value& v,
                   std::initializer_list<std::pair<const char*, const char*>> rows) {
    return libelle(libelles(rows), code(v));
}

// Code-to-label converters: one expression, one table.
EntreeConvertisseur etiquette(const char* nom,
                              std::initializer_list<std::pair<const char*, const char*>> rows) {
    // The list is converted to the code page once, when the entry is made, and lives in the
    // function object. The expression is evaluated whole, so a comma in it separates nothing here.
    return {nom, 0, false,
            [liste = libelles(rows)](const AppelConvertisseur& a, ContexteBien& ctx) -> Resultat {
                return libelle(liste, code(ctx.evaluer(a.expression)));
            }};
}

Resultat pcbr7ion(const AppelConvertisseur& a, ContexteBien& ctx) {
    Value v = ctx.evaluer(a.expression);
    if (v.isNull()) return std::string();
    // Null was answered above with an empty text, so "N" means a value that is present but empty.
    return std::string(v.empty() ? "N" : "O");
}

// The whole part of the number a line begins with (after leading blanks).
double nombreEnTete(const Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return std::trunc(v.num());
    if (!v.isText()) return 0;
    return std::trunc(xbase::parseNumber(v.str()).value);
}

// Takes the postal line out of two address lines and returns its number when the own argument is
// 1, else the words after it. For "75001 PARIS" that is "75001" or "PARIS".
Resultat pcbrcpvi(const AppelConvertisseur& a, ContexteBien& ctx) {
    double n = nombreArgument(a.propres[0], "pcbrcpvi");
    auto items = itemsExpression(a.expression);
    Value l1 = ctx.evaluer(item(items, 1, "pcbrcpvi"));
    Value l2 = ctx.evaluer(item(items, 2, "pcbrcpvi"));
    double n1 = nombreEnTete(l1), n2 = nombreEnTete(l2);
    const Value* ligne = nullptr;
    double num = 0;
    // A line counts only when it begins with a number other than zero. When both do, the second
    // line wins; when neither does, the result is empty.
    if (n1 != 0 && n2 != 0) {
        ligne = &l2, num = n2;
    } else if (n1 != 0) {
        ligne = &l1, num = n1;
    } else if (n2 != 0) {
        ligne = &l2, num = n2;
    }
    if (!ligne) return std::string();
    if (n == 1) {
        // The number has lost its leading zeros: "01000" was read as 1000 and is filled back to
        // "01000". One of more than five digits comes out as five asterisks.
        std::string s = nombreRubrique(num, 5, 0);
        if (s.size() < 5) s.insert(0, 5 - s.size(), '0');
        return s;
    }
    std::string t = alltrim(texteValeur(*ligne));
    size_t i = 0;
    while (i < t.size() &&
           (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == ' ' || t[i] == '\t'))
        ++i;
    return t.substr(i);
}

// The own argument picks the part: 1 the number with its suffix, 2 the kind of street, 3 the
// street name, anything else "?". All four expressions are evaluated first, so a missing item or a
// failing expression raises its error whichever part is asked for.
Resultat pcbr7adr(const AppelConvertisseur& a, ContexteBien& ctx) {
    double n = nombreArgument(a.propres[0], "pcbr7adr");
    auto items = itemsExpression(a.expression);
    Value numero = ctx.evaluer(item(items, 1, "pcbr7adr"));
    Value bis = ctx.evaluer(item(items, 2, "pcbr7adr"));
    Value voie = ctx.evaluer(item(items, 3, "pcbr7adr"));
    Value rue = ctx.evaluer(item(items, 4, "pcbr7adr"));
    if (n == 1) {
        if (numero.isNull()) return std::nullopt;
        double x = nombreArgument(numero, "pcbr7adr");
        // Zero is tested before the suffix: without a number the result is empty even when the
        // suffix is null. Otherwise 12 and "B" give "12 B".
        if (x == 0) return std::string();
        if (bis.isNull()) return std::nullopt;
        return xbase::fixedText(x, 0) + " " + alltrim(texteValeur(bis));
    }
    if (n == 2)
        return convertir(voie, {{"a", "avenue"},
                                {"al", "allée"},
                                {"b", "boulevard"},
                                {"c", "chemin"},
                                {"i", "impasse"},
                                {"p", "place"},
                                {"q", "quai"},
                                {"r", "rue"},
                                {"ro", "route"}});
    if (n == 3) {
        if (rue.isNull()) return std::nullopt;
        return texteValeur(rue);
    }
    return std::string("?");
}

const std::map<std::string, Libelles>& titres7() {
    // The category codes have a meaning only within their type: "ma" is "Maison" under "m" but
    // "Mas" under "d". The table is built on the first call and then shared.
    static const std::map<std::string, Libelles> m = [] {
        std::map<std::string, std::vector<std::pair<const char*, const char*>>> src = {
            {"a",
             {{"a", "Appartement"},
              {"en", "Appartement rénové"},
              {"hl", "Appartement de loisirs"},
              {"pa", "Appartement ancien"},
              {"pb", "Appartement bourgeois"},
              {"pn", "Appartement neuf"},
              {"pr", "Appartement récent"},
              {"re", "Appartement rénové"},
              {"vg", "Viager"}}},
            {"m",
             {{"de", "Demeure"},
              {"ft", "Fermette"},
              {"hl", "Habitation de loisirs"},
              {"hp", "Hôtel particulier"},
              {"m", "Maison individuelle"},
              {"ma", "Maison"},
              {"ms", "Mas"},
              {"mv", "Maison de ville"},
              {"mc", "Maison de campagne"},
              {"n", "Maison neuve"},
              {"pa", "Pavillon"},
              {"vg", "Viager"},
              {"vi", "Villa"}}},
            {"t",
             {{"aa", "Terrain à aménager"},
              {"ab", "Terrain à bâtir"},
              {"ra", "Terrain industriel et artisanal"},
              {"nc", "Terrain non constructible"}}},
            {"d",
             {{"c", "Château"},
              {"da", "Demeure de prestige ancienne"},
              {"dc", "Demeure de prestige contemporaine"},
              {"dt", "Demeure de prestige traditionnelle"},
              {"m", "Manoir"},
              {"ma", "Mas"},
              {"mm", "Maison de maître"}}},
            {"i", {{"il", "Immeuble Loué"}, {"iv", "Immeuble Vide"}}},
            {"p", {{"g", "Garage/Box"}, {"p", "Parking"}}},
        };
        std::map<std::string, Libelles> out;
        for (auto& [k, rows] : src) out[k] = libelles(rows);
        return out;
    }();
    return m;
}

Resultat pcbr7tit(const AppelConvertisseur& a, ContexteBien& ctx) {
    auto items = itemsExpression(a.expression);
    Value type = ctx.evaluer(item(items, 1, "pcbr7tit"));
    Value cat = ctx.evaluer(item(items, 2, "pcbr7tit"));
    ctx.evaluer(item(items, 3, "pcbr7tit"));
    auto t = code(type);
    auto c = code(cat);
    // An unknown type or category, a null one included, gives an empty text and not null. Case
    // matters: "A" finds nothing where "a" does.
    if (!t || !c) return std::string();
    auto it = titres7().find(*t);
    if (it == titres7().end()) return std::string();
    return libelle(it->second, c);
}

// Joins numbered fields: the first item is a field prefix, the second a count read from the text
// itself and not evaluated. "ebien.t,3" reads ebien.t1, ebien.t2 and ebien.t3.
Resultat pcbr7txt(const AppelConvertisseur& a, ContexteBien& ctx) {
    auto items = itemsExpression(a.expression);
    const std::string& prefixe = item(items, 1, "pcbr7txt");
    int n = static_cast<int>(xbase::parseNumber(item(items, 2, "pcbr7txt")).value);
    // The field number is added as a single digit character, so 9 is the highest that can be
    // formed.
    n = std::min(n, 9);
    std::string out;
    for (int i = 1; i <= n; ++i) {
        Value v = ctx.evaluer(prefixe + char('0' + i));
        // Trimming what is already there at each turn keeps an empty field from leaving a double
        // blank: "A", "" and "B" give "A B". The blank is put in even before the first text, so a
        // count of 1 gives " A".
        out = alltrim(out) + " " + alltrim(texteValeur(v));
    }
    return out;
}

Resultat pcbropub(const AppelConvertisseur& a, ContexteBien& ctx) {
    Value v = ctx.evaluer(a.expression);
    if (v.isNull()) return std::nullopt;
    std::string s = texteValeur(v);
    std::string out;
    // The text is read as twelve slots of 40 characters, of which the first 38 count: the pieces
    // start at 0, 40, 80 and so on up to 440. The test on start matters because substr throws
    // beyond the end of the text.
    for (size_t i = 0; i < 12; ++i) {
        size_t start = 40 * i;
        std::string piece = start < s.size() ? s.substr(start, 38) : std::string();
        piece.resize(38, ' ');
        // Only the text gathered so far is trimmed, so the last piece keeps its filling and a
        // short text ends in blanks.
        out = alltrim(out) + " " + piece;
    }
    return out;
}

Resultat pcbr9tit(const AppelConvertisseur& a, ContexteBien& ctx) {
    Value v = ctx.evaluer(a.expression);
    // A null title stays null; only an empty one is replaced by the beginning of the advert.
    if (v.isNull()) return std::nullopt;
    if (!v.empty()) return texteValeur(v);
    // The registry asks for exactly one own argument and preparerControle checks the count, so
    // propres[0] exists.
    const Value& annonce = a.propres[0];
    if (annonce.isNull()) return std::nullopt;
    std::string t = alltrim(texteValeur(annonce));
    // An advert that fits the title is kept whole.
    if (t.size() <= 60) return t;
    // One character more than the limit is taken so that a blank in position 61 shows that the
    // first 60 end on a whole word. Otherwise the cut goes back to the last blank, and a text
    // without any blank is cut at 60.
    std::string debut = t.substr(0, 61);
    size_t blanc = debut.rfind(' ');
    if (blanc == std::string::npos) return t.substr(0, 60);
    return alltrim(debut.substr(0, blanc));
}

std::optional<std::string> fichierProgramme(const std::string& nom) {
    // The mapping files sit in the current folder (the program folder);
    // the name is matched without regard to letter case, as on Windows.
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    // The exact name is tried first and saves the walk through the folder. If several files differ
    // only in letter case, the walk returns whichever comes first.
    if (std::filesystem::is_regular_file(dir / nom, ec)) return (dir / nom).string();
    std::string cible = lower(nom);
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && lower(e.path().filename().string()) == cible)
            return e.path().string();
    return std::nullopt;
}

Resultat correspondance(const AppelConvertisseur& a, ContexteBien& ctx, const char* fichier) {
    Value v = ctx.evaluer(a.expression);
    auto f = fichierProgramme(fichier);
    if (!f) return std::string();
    // The file is read and parsed again at each call. A missing file gives an empty text, but one
    // that is not well-formed raises an error from lireCorrespondance.
    auto rows = lireCorrespondance(*f);
    if (!rows) return std::string();
    auto c = code(v);
    if (!c) return std::string();
    for (auto& r : *rows)
        if (rtrim(r.ovrin_t) == *c) return r.bralune_t;
    return std::string();
}

// Writes a value in the form the rubric's type letter asks for. A value that does not suit the
// letter, such as a text for "N" or "D", gives an empty text, as does an unknown letter.
std::string formaterParType(const Value& v, const AppelConvertisseur& a) {
    std::string t = alltrim(a.type);
    if (v.isNull()) return {};
    if (t == "C" || t == "M") return alltrim(texteValeur(v));
    if (t == "N" || t == "F") {
        if (!v.isNumber()) return {};
        // "N" is written without decimals; only "F" uses the rubric's number of decimals.
        return alltrim(xbase::strNumber(v.num(), static_cast<int>(a.longueur),
                                        t == "F" ? static_cast<int>(a.decimales) : 0));
    }
    if (t == "D") {
        if (v.type() != Type::Date && v.type() != Type::DateTime) return {};
        // Day number 0 is the empty date.
        if (v.julian() == 0) return {};
        return xbase::dateText(Value::date(v.julian()));
    }
    return {};
}

// Decides whether pcbrcol and pckfisc ask the SQL server or open the source tables: SQL needs both
// the global switch at "O" and source 004 or 005.
bool sqlDorsemi(const std::string& source) {
    return globals().gcsqldorsemi == "O" && (source == "004" || source == "005");
}

// Reads one field of a co-tenant. The expression begins with two characters of number, followed
// directly by the field: "01nom" reads nom for number "01". The tenant is the row on which joloc
// stands; with joloc closed or at its end the tenant number is empty.
Resultat pcbrcol(const AppelConvertisseur& a, ContexteBien& ctx) {
    std::string numColoc = a.expression.substr(0, std::min<size_t>(2, a.expression.size()));
    std::string champ = a.expression.size() > 2 ? a.expression.substr(2) : std::string();
    auto& w = xbase::workAreas();
    std::string noLoc;
    if (w.areaOf("joloc") != 0) {
        xbase::Cursor& joloc = w.cursor("joloc");
        if (!joloc.eof()) noLoc = joloc.get("no_loc").str();
    }
    if (sqlDorsemi(a.source)) {
        SqlVariables vars;
        vars.set("lcnoloc", Value::text(rtrim(noLoc)));
        vars.set("lcnocoloc", Value::text(rtrim(numColoc)));
        std::string d = a.dossier;
        // The dossier carries two keys: its first character is the folio and its last three are
        // the dossier number, so "A123" gives "A" and "123". A shorter one is used whole.
        vars.set("lcpkdossier", Value::text(d.size() >= 3 ? d.substr(d.size() - 3) : d));
        vars.set("lcpkfolio", Value::text(d.substr(0, 1)));
        int r = goSQL().sqlexecute(
            "SELECT * FROM jocoloc WHERE no_loc = ?lcnoloc AND no_coloc = ?lcnocoloc"
            " AND Pk_Archive = 0 AND Pk_Dossier = ?lcpkdossier AND Pk_Folio = ?lcpkfolio",
            "jocoloc", true, &vars);
        // Closes the result cursor on each way out below, once the returned text has been built.
        ClosedAtEnd jocoloc("jocoloc");
        if (r < 0 || w.areaOf("jocoloc") == 0) return std::string();
        // The field may be written without an alias, so the result must be the selected area when
        // champ is evaluated. On the table path ouvrirSource leaves jocoloc selected for the same
        // purpose.
        w.select("jocoloc");
        xbase::Cursor& c = w.cursor("jocoloc");
        c.goTop();
        if (c.eof()) return std::string();
        return formaterParType(ctx.evaluer(champ), a);
    }
    ouvrirSource(ctx.valeurs().lcRep, "jocoloc", "coloc");
    // The tenant number goes into the key untrimmed, unlike in the SQL variables, since the two
    // characters of the co-tenant follow it directly.
    if (!seekEgal("jocoloc", Value::text(noLoc + numColoc))) return std::string();
    return formaterParType(ctx.evaluer(champ), a);
}

Resultat pckfisc(const AppelConvertisseur& a, ContexteBien& ctx) {
    // Evaluated before a table is opened: both paths can change the selected area, and the
    // expression may name a field of the current one.
    Value v = ctx.evaluer(a.expression);
    auto& w = xbase::workAreas();
    if (sqlDorsemi(a.source)) {
        SqlVariables vars;
        vars.set("lccode", Value::text(v.isText() ? rtrim(v.str()) : texteValeur(v)));
        int r = goSQL().sqlexecute(
            "SELECT libelle FROM jtypfisc WHERE code = ?lccode AND Pk_Archive = 0", "jtypfisc",
            true, &vars);
        ClosedAtEnd jtypfisc("jtypfisc");
        if (r < 0 || w.areaOf("jtypfisc") == 0) return std::string();
        xbase::Cursor& c = w.cursor("jtypfisc");
        c.goTop();
        if (c.eof()) return std::string();
        return alltrim(c.get("libelle").str());
    }
    // This table comes from the common folder, not from the data folder of the source as in
    // pcbrcol.
    ouvrirSource(globals().gcrepcommun, "jtypfisc", "code");
    if (v.isNull() || !seekEgal("jtypfisc", v)) return std::string();
    return alltrim(w.cursor("jtypfisc").get("libelle").str());
}

// The first n items of a comma list, each one expression.
LectureExpression premiersItems(const char* nom, size_t n) {
    // Makes the reader that expressionsLues calls. Text with fewer than n items raises the invalid
    // argument error, and items after the nth are left out, such as a count.
    return [nom, n](std::string_view texte) {
        auto items = itemsExpression(texte);
        std::vector<std::string> out;
        for (size_t i = 1; i <= n; ++i) out.push_back(item(items, i, nom));
        return out;
    };
}

// Each entry gives the name, the number of own arguments, whether the source and dossier are
// needed, the function and, for some, a reader of the expression text. Names must be in lower
// case, because trouverConvertisseur lowers the name it looks for. An entry without a reader has
// its whole expression taken as a single one.
const std::vector<EntreeConvertisseur>& registre() {
    static const std::vector<EntreeConvertisseur> r = [] {
        std::vector<EntreeConvertisseur> v;
        v.push_back(etiquette("pcbrcuis", {{"O", "Cuisine"}, {"E", "Equipée"}, {"N", "Non"}}));
        // Code "1" has an empty label, so its result is the same as that of an unknown code.
        v.push_back(etiquette("pcbrchau", {{"1", ""}, {"2", "I"}, {"3", "C"}}));
        v.push_back(etiquette("pcbrchat", {{"1", "EDF"}, {"2", "Fuel"}, {"3", "Gaz"}}));
        v.push_back(etiquette("pcbr7cha", {{"i", "I"}, {"c", "C"}}));
        v.push_back(etiquette("pcbr7cui", {{"e", "Equipée"},
                                           {"n", "Non"},
                                           {"o", "Oui"},
                                           {"k", "Kitchenette"},
                                           {"a", "Aménagée"}}));
        v.push_back(etiquette("pcbr7sta",
                              {{"1", "Normal"}, {"2", "Bon standing"}, {"3", "Grand standing"}}));
        v.push_back(etiquette(
            "pcbr7eta", {{"1", "Habitable"}, {"2", "Travaux à prévoir"}, {"3", "Très bon état"}}));
        v.push_back(etiquette("pcbr7exp", {{"n", "Nord"},
                                           {"ne", "Nord-Est"},
                                           {"e", "Est"},
                                           {"se", "Sud-Est"},
                                           {"s", "Sud"},
                                           {"so", "Sud-Ouest"},
                                           {"o", "Ouest"},
                                           {"no", "Nord-Ouest"}}));
        v.push_back(etiquette("pcbr7chm",
                              {{"1", "Gaz"}, {"2", "Electrique"}, {"3", "Fuel"}, {"4", "Autre"}}));
        v.push_back({"pcbr7ion", 0, false, pcbr7ion});
        v.push_back({"pcbrcpvi", 1, false, pcbrcpvi, premiersItems("pcbrcpvi", 2)});
        v.push_back({"pcbr7adr", 1, false, pcbr7adr, premiersItems("pcbr7adr", 4)});
        v.push_back({"pcbr9tit", 1, false, pcbr9tit});
        v.push_back({"pcbr7tit", 0, false, pcbr7tit, premiersItems("pcbr7tit", 3)});
        v.push_back({"pcbr7txt", 0, false, pcbr7txt, [](std::string_view texte) {
                         // A field prefix and a count: the fields prefix + 1 ... n.
                         auto items = itemsExpression(texte);
                         const std::string& prefixe = item(items, 1, "pcbr7txt");
                         int n =
                             static_cast<int>(xbase::parseNumber(item(items, 2, "pcbr7txt")).value);
                         // A count below 1 reads no field, just as the loop in pcbr7txt then does
                         // not run.
                         return n >= 1 ? std::vector<std::string>{prefixe + '1'}
                                       : std::vector<std::string>{};
                     }});
        v.push_back({"pcbropub", 0, false, pcbropub});
        v.push_back({"pcorrtrans", 0, false, [](const AppelConvertisseur& a, ContexteBien& c) {
                         return correspondance(a, c, "pcorrtrans.xml");
                     }});
        v.push_back({"pcorrgenre", 0, false, [](const AppelConvertisseur& a, ContexteBien& c) {
                         return correspondance(a, c, "pcorrGenre.xml");
                     }});
        v.push_back({"pcbrcol", 0, true, pcbrcol, [](std::string_view texte) {
                         // Two characters of co-tenant number, then the field.
                         return std::vector<std::string>{
                             std::string(texte.size() > 2 ? texte.substr(2) : std::string_view())};
                     }});
        v.push_back({"pckfisc", 0, true, pckfisc});
        return v;
    }();
    return r;
}

// Own arguments after "with": expressions separated by commas outside
// quotes, brackets and parentheses.
std::vector<std::string> argumentsPropres(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    // Holds the character that closes the current literal, 0 outside one. A bracket waits for its
    // closing bracket; inside a literal, commas and parentheses are plain text. So 1,f(a,b),"x,y"
    // gives three arguments.
    char quote = 0;
    for (char c : s) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Nothing but blanks after "with" means no argument, but after a comma even a blank rest
    // counts as one.
    if (!alltrim(cur).empty() || !out.empty()) out.push_back(cur);
    return out;
}

}  // namespace

// Splits at each comma without regard to quotes or parentheses, unlike argumentsPropres, so an
// item cannot itself hold a comma: f(a,b) becomes two items. Blanks are kept, an empty text gives
// one empty item, and whatever follows the ninth item is dropped.
std::vector<std::string> itemsExpression(std::string_view expression) {
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() < 9) {
        size_t comma = expression.find(',', start);
        if (comma == std::string_view::npos) {
            out.emplace_back(expression.substr(start));
            break;
        }
        out.emplace_back(expression.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

std::string nombreRubrique(double v, double longueur, double decimales) {
    const int w = static_cast<int>(longueur), d = static_cast<int>(decimales);
    // Whole numbers without decimals are most of a line's numbers: written
    // directly, with STR()'s result (asterisks when too wide).
    if (d <= 0 && w > 0 && std::fabs(v) < 1e15 && v == std::trunc(v)) {
        // The bound of 1e15 in the test keeps the conversion to long long in range and exact, and
        // the buffer is longer than the longest result.
        char b[32];
        auto r = std::to_chars(b, b + sizeof b, static_cast<long long>(v));
        size_t n = static_cast<size_t>(r.ptr - b);
        // The minus sign counts in the width: -1234 fits in 5, while 123456 gives "*****".
        if (n > static_cast<size_t>(w)) return std::string(static_cast<size_t>(w), '*');
        return std::string(b, n);
    }
    return alltrim(xbase::strNumber(v, w, d));
}

const EntreeConvertisseur* trouverConvertisseur(std::string_view nom) {
    std::string n = lower(alltrim(nom));
    // The pointer leads into the static registry and stays valid while the program runs, which
    // lets ControlePrepare keep it.
    for (auto& e : registre())
        if (e.nom == n) return &e;
    return nullptr;
}

std::vector<std::string> nomsConvertisseurs() {
    std::vector<std::string> out;
    for (auto& e : registre()) out.push_back(e.nom);
    return out;
}

std::vector<std::string> expressionsLues(std::string_view controle, std::string_view texte) {
    std::string c = alltrim(controle);
    size_t with = lower(c).find("with");
    const EntreeConvertisseur* e =
        trouverConvertisseur(with == std::string::npos ? c : c.substr(0, with));
    // An unknown converter raises no error here, unlike in preparerControle: its text is returned
    // as one expression.
    if (e && e->lecture) return e->lecture(texte);
    return {std::string(texte)};
}

// Does the work that does not depend on the row, so that one result can be executed for many rows.
// "pcbrcpvi with 1" gives the name "pcbrcpvi" and one compiled argument.
ControlePrepare preparerControle(std::string_view controle, bool formeSource) {
    std::string c = alltrim(controle);
    std::string bas = lower(c);
    ControlePrepare p;
    // The position found in the lowered copy is used on the original text, as both have the same
    // length. The first "with" ends the name wherever it stands, so no converter's name may
    // contain those letters.
    size_t with = bas.find("with");
    if (with != std::string::npos) {
        p.nom = alltrim(c.substr(0, with));
        for (auto& arg : argumentsPropres(std::string_view(c).substr(with + 4)))
            p.arguments.push_back(xbase::expressionCache().get(arg));
    } else {
        p.nom = c;
        // Only a control without "with" can receive the source and dossier, and only when the
        // caller asks for that form.
        p.avecSource = formeSource && (bas.find("pcbrcol") != std::string::npos ||
                                       bas.find("pckfisc") != std::string::npos);
    }
    p.entree = trouverConvertisseur(p.nom);
    if (!p.entree)
        throw ShellError(kProcedureInconnue,
                         cp("Le convertisseur '") + p.nom + cp("' n'existe pas."));
    // Both must agree exactly: "pcbrcpvi" alone has no argument where one is due, and pcbrcol
    // without the source form lacks its source. Either is refused here, before a row is read.
    if (p.entree->propres != static_cast<int>(p.arguments.size()) ||
        p.entree->avecSource != p.avecSource)
        throw ShellError(kArgumentsInvalides,
                         cp("Les arguments ne conviennent pas au convertisseur '") + p.nom + "'.");
    return p;
}

std::optional<std::string> executerControle(const ControlePrepare& p, std::string_view expression,
                                            std::string_view type, double longueur,
                                            double decimales, ContexteBien& ctx) {
    // Covers the own arguments and the converter alike, so every text comparison made in between
    // is exact.
    ExactScope exact(true);
    AppelConvertisseur a;
    a.expression = std::string(expression);
    a.type = alltrim(type);
    a.longueur = longueur;
    a.decimales = decimales;
    // The own arguments are evaluated before the converter runs, while the caller's area is still
    // selected; a converter such as pcbrcol may select another.
    for (const auto& arg : p.arguments) a.propres.push_back(arg.evaluate(ctx));
    if (p.avecSource) {
        a.avecSource = true;
        a.source = ctx.valeurs().lcsource;
        a.dossier = ctx.valeurs().lcdossier;
    }
    return p.entree->fn(a, ctx);
}

std::optional<std::string> executerControle(std::string_view controle, std::string_view expression,
                                            std::string_view type, double longueur,
                                            double decimales, ContexteBien& ctx, bool formeSource) {
    // Prepares the control anew at each call; a caller with many rows does better to keep the
    // ControlePrepare.
    return executerControle(preparerControle(controle, formeSource), expression, type, longueur,
                            decimales, ctx);
}

// Three outcomes differ: nullopt for a file that is not there, an error for one that cannot be
// parsed, and an empty list for a good file without rows.
std::optional<std::vector<LigneCorrespondance>> lireCorrespondance(const std::string& hostFile) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(hostFile, ec)) return std::nullopt;
    pugi::xml_document doc;
    const pugi::xml_parse_result lu = doc.load_file(hostFile.c_str());
    if (!lu)
        throw ShellError(
            kErreurSansNumero,
            cp("Le fichier de correspondance ") +
                plat::text::fromUtf8(std::filesystem::path(hostFile).filename().string()) +
                cp(" ne peut pas être lu : ") + lu.description() + ".");
    // Any element holding ovrin_t (child or attribute) is a row; the texts
    // come out of the parser in UTF-8 and go back to the code page.
    std::vector<LigneCorrespondance> rows;
    for (pugi::xpath_node n : doc.select_nodes("//*[ovrin_t or @ovrin_t]")) {
        pugi::xml_node r = n.node();
        auto champ = [&](const char* name) {
            // A child element wins over an attribute of the same name. When the row has neither,
            // pugixml yields an empty text, so a row without bralune_t maps to nothing.
            if (pugi::xml_node c = r.child(name)) return std::string(c.text().get());
            return std::string(r.attribute(name).value());
        };
        rows.push_back(
            {plat::text::fromUtf8(champ("ovrin_t")), plat::text::fromUtf8(champ("bralune_t"))});
    }
    return rows;
}

// ---- Older family ----------------------------------------------------

std::string gcnum(double decimales, std::string_view expression, std::string_view, double largeur,
                  ContexteBien& ctx) {
    Value v = ctx.evaluer(expression);
    // Text is read as a number, and a value that is neither text nor number counts as 0. With no
    // decimals, "1500" gives "1500" in a width of 6 and "***" in a width of 3.
    double n = v.isText() ? xbase::parseNumber(v.str()).value : (v.isNumber() ? v.num() : 0);
    return nombreRubrique(n, largeur, decimales);
}

std::string gcdat(std::string_view expression, std::string_view, double, ContexteBien& ctx) {
    Value v = ctx.evaluer(expression);
    std::string s = alltrim(texteValeur(v));
    int d = 0, m = 0, y = 0;
    char s1 = 0, s2 = 0;
    // Day, month and year must come in this order with one separator character between them,
    // whatever it is. A real date passes through its display form first, so that form must have
    // the same order.
    if (std::sscanf(s.c_str(), "%d%c%d%c%d", &d, &s1, &m, &s2, &y) != 5) return {};
    // Two-digit years are split at 50: 49 becomes 2049 and 50 becomes 1950.
    if (y < 100) y += y < 50 ? 2000 : 1900;
    if (!xbase::isValidYmd(y, m, d)) return {};
    return xbase::dateText(Value::dateYmd(y, m, d));
}

GlobauxSnpi& globauxSnpi() {
    static GlobauxSnpi g;
    return g;
}

std::optional<std::string> gcsphoto(std::string_view expression, std::string_view, double,
                                    ContexteBien& ctx) {
    Value v = ctx.evaluer(expression);
    // Nullopt means that no photo is wanted or present; the empty texts below mean that one was
    // named but could not be delivered.
    if (globauxSnpi().gcSNPI_photo != "1" || v.isNull() || v.empty()) return std::nullopt;
    // Both names become parts of a path, so an empty one, or one holding a slash, a backslash or
    // two dots in a row, is refused.
    auto sur = [](std::string_view n) {
        return !n.empty() && n.find('/') == std::string_view::npos &&
               n.find('\\') == std::string_view::npos && n.find("..") == std::string_view::npos;
    };
    std::string nom = alltrim(texteValeur(v));
    std::string numero = alltrim(texteValeur(ctx.evaluer("ebien.numero")));
    if (!sur(nom) || !sur(numero)) return std::string();
    std::error_code ec;
    auto ici = plat::winpath::mapper().fromHost(std::filesystem::current_path(ec).string());
    if (ec || !ici) return std::string();
    std::string fichier = numero + ".jpg";
    if (!gconvjpg(plat::winpath::addBs(globals().rep_phot) + nom, *ici + "\\snpi\\photo", fichier,
                  400, 250, 70))
        return std::string();
    // The bare file name is returned, without the folder the photo was written to.
    return fichier;
}

// Takes the next word off e.texte into e.mot and notes in e.saut whether a CR ended it. From "ab
// cd" CR "EF" the calls give "ab", then "cd" with saut set, then "EF" with fin set.
void gnextwrd(EtatMots& e) {
    e.texte = alltrim(e.texte);
    size_t blanc = e.texte.find(' ');
    size_t cr = e.texte.find('\r');
    if (blanc == std::string::npos && cr == std::string::npos) {
        e.mot = e.texte;
        e.texte.clear();
        e.fin = true;
        e.saut = false;
    } else if (cr == std::string::npos || (blanc != std::string::npos && blanc < cr)) {
        e.mot = e.texte.substr(0, blanc);
        e.texte = alltrim(e.texte.substr(blanc + 1));
        e.fin = e.texte.empty();
        e.saut = false;
    } else {
        e.mot = e.texte.substr(0, cr);
        e.texte = alltrim(e.texte.substr(cr + 1));
        // The LF of a CR LF pair would otherwise become the first character of the next word.
        if (!e.texte.empty() && e.texte[0] == '\n') e.texte.erase(0, 1);
        // fin is not set here, so a text ending in a CR takes one more call, which gives an empty
        // word and then sets it.
        e.saut = true;
    }
}

// Fills the lines word by word and always returns as many entries as asked for, unused ones empty.
// Words that do not fit in the last line are dropped, and a word too long for a line is placed
// whole on a new one.
std::vector<std::string> couperLignes(std::string_view texte, int lignes, int largeur) {
    std::vector<std::string> l(static_cast<size_t>(std::max(lignes, 0)));
    if (lignes < 1) return l;
    // taille is the length of the current line without its leading blank; -1 makes up for the
    // blank counted with the first word.
    int cur = 1, taille = -1;
    EtatMots e;
    e.texte = std::string(texte);
    while (!e.fin) {
        gnextwrd(e);
        int cout = e.mot.empty() ? 0 : static_cast<int>(e.mot.size()) + 1;
        if (!e.mot.empty()) {
            // The comparison is strict, so joined words stay below the width. With a width of 10,
            // "abcd" and "efgh" make 4 + 5 = 9 and share a line; "abcd" and "efghi" make 10, and
            // the second word moves down.
            if (taille + cout < largeur) {
                l[size_t(cur - 1)] += " " + e.mot;
            } else {
                ++cur;
                taille = -1;
                if (cur > lignes) break;
                l[size_t(cur - 1)] += " " + e.mot;
            }
        }
        taille += cout;
        if (e.saut) {
            ++cur;
            taille = -1;
            if (cur > lignes) break;
        }
    }
    // Each word was added with a blank before it, so a line that was filled starts with one too
    // many.
    for (auto& s : l)
        if (!s.empty()) s.erase(0, 1);
    return l;
}

std::string gsplit(int ligne, int lignes, std::string_view expression, std::string_view,
                   double largeur, ContexteBien& ctx) {
    auto l = couperLignes(texteValeur(ctx.evaluer(expression)), lignes, static_cast<int>(largeur));
    // Lines count from 1. With lignes below 1 the list is empty and any line number is refused.
    if (ligne < 1 || ligne > static_cast<int>(l.size()))
        throw ShellError(kArgumentsInvalides, cp("Numéro de ligne hors de la liste."));
    return l[size_t(ligne - 1)];
}

std::string psnpidsc(int ligne, std::string_view expression, std::string_view type, double largeur,
                     ContexteBien& ctx) {
    // The text is cut into ten lines again at each call, and one of them is returned; a ligne
    // outside 1 to 10 raises the error in gsplit.
    return gsplit(ligne, 10, expression, type, largeur, ctx);
}

}  // namespace zd
