/*
 * Finds folders and rows in the source tables by text keys, bringing a number that may arrive
 * padded, right-aligned or numeric to one comparable form first. The folder functions differ only
 * in the prefix they build and in the final backslash, and all end in prpRep. The row functions
 * answer yes or no and leave the cursor on the row found, so a caller reads its columns before
 * anything moves that cursor.
 */
#include "export/photo_sources.h"

#include <cmath>

#include "export/contexte.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/tables.h"

namespace zd {

using xbase::Value;

std::optional<std::string> prpRep(std::string_view prefix) {
    gsele("prp", "code");
    if (!seekPrefixe("prp", prefix)) return std::nullopt;
    return alltrim(xbase::workAreas().cursor("prp").get("rep").str());
}

std::optional<std::string> prpPremierDossier(std::string_view prefix) {
    auto rep = prpRep(prefix);
    if (!rep) return std::nullopt;
    return plat::winpath::addBs(*rep);
}

std::optional<std::string> prpDossier(std::string_view source, std::string_view type,
                                      std::string_view dossier) {
    // Source "004", type "D" and dossier " 12 " give the prefix "004D12".
    return prpPremierDossier(std::string(source) + std::string(type) + alltrim(dossier));
}

std::optional<std::string> prpDossierPhotos(std::string_view source) {
    return prpRep(std::string(source) + "P");
}

std::string texteCle(const Value& v) {
    if (v.isNull()) return {};
    if (v.isText()) return alltrim(v.str());
    if (v.isNumber()) return xbase::fixedText(v.num(), 0);
    return alltrim(xbase::displayText(v));
}

long long entierCle(const Value& v) {
    if (v.isNull()) return 0;
    // Truncation goes toward zero: 12.7 gives 12 and -12.7 gives -12.
    if (v.isNumber()) return static_cast<long long>(std::trunc(v.num()));
    if (v.isText()) return static_cast<long long>(std::trunc(xbase::parseNumber(v.str()).value));
    return 0;
}

bool chercherNumero(std::string_view alias, std::string_view field, std::string_view number) {
    xbase::Cursor& c = xbase::workAreas().cursor(alias);
    int f = c.fieldIndex(field);
    if (f < 0) throw xbase::Error(xbase::kFieldNotFound, std::string(field));
    std::string want = alltrim(number);
    if (xbase::isNumericType(c.field(f).type)) {
        Value key = Value::number(xbase::parseNumber(want).value);
        return xbase::seek(key, alias) && c.get(f).num() == key.num();
    }
    // Inexact seeks accept a longer key, so "12" may land on "123"; the comparison with want below
    // rejects that row.
    ExactScope inexact(false);
    // As the register keeps it first (lot numbers right-aligned), then trimmed.
    for (const std::string& k : {std::string(xbase::trimRight(number)), want}) {
        // A blank number gives two empty keys: nothing is sought and the result is false.
        if (k.empty()) continue;
        if (xbase::seek(Value::text(k), alias) && alltrim(c.get(f).str()) == want) return true;
    }
    return false;
}

std::string cleEbien(const xbase::Cursor& ebien, std::string_view mandataire,
                     std::string_view numero) {
    int f = ebien.fieldIndex("mandataire");
    size_t width = f < 0 ? 6 : size_t(ebien.field(f).width);
    // With a field of 6, "AB12" and "57" give "AB12  57".
    return xbase::padRight(alltrim(mandataire), width) + alltrim(numero);
}

bool IndexMemoire::aller(xbase::Cursor& c, const std::string& key) const {
    auto it = rows_.find(key);
    if (it == rows_.end()) return false;
    c.go(it->second);
    return true;
}

std::string numeroVelcomira(const Value& numero) {
    std::string n = texteCle(numero);
    // "VE123" gives "123"; a text of one or two characters gives an empty one.
    return n.size() > 2 ? n.substr(2) : std::string();
}

}  // namespace zd
