/*
 * Turns the text of a bank statement line into values. lire cuts the line into fixed columns
 * without judging them, and the converters then parse the amount and date columns strictly. An
 * unreadable amount comes back as nullopt, an unreadable date as the empty date. texteDate and
 * dateDeTexte carry dates to and from the account table's text form, and no state is kept between
 * calls.
 */
#include "common/accounting/releve.h"

#include <cstdio>

#include "common/accounting/texte.h"
#include "platform/xbase/format.h"

namespace zd {

namespace {

// Columns count from 1 and both ends are included: 3 to 7 give five characters from index 2 on.
// The result keeps its full width, blank past the end of a short line.
std::string colonnes(std::string_view ligne, size_t premiere, size_t derniere) {
    std::string out(derniere - premiere + 1, ' ');
    for (size_t i = premiere; i <= derniere && i <= ligne.size(); ++i) out[i - premiere] = ligne[i - 1];
    return out;
}

// An empty text passes, so callers handle emptiness or length themselves.
bool chiffres(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text must have passed chiffres; at most four digits come here, so the int cannot overflow.
int nombre(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

EnregistrementReleve EnregistrementReleve::lire(std::string_view ligne) {
    EnregistrementReleve e;
    e.code = colonnes(ligne, 1, 2);
    e.banque = colonnes(ligne, 3, 7);
    e.guichet = colonnes(ligne, 12, 16);
    e.compte = colonnes(ligne, 22, 32);
    e.operation = colonnes(ligne, 33, 34);
    e.date = colonnes(ligne, 35, 40);
    e.libelle = colonnes(ligne, 49, 78);
    e.reference = colonnes(ligne, 82, 88);
    e.montant = colonnes(ligne, 91, 104);
    return e;
}

std::optional<Centimes> convertirMontantReleve(std::string_view montant) {
    const std::string s = compta::alltrim(montant);
    if (s.empty()) return std::nullopt;
    const unsigned char signe = static_cast<unsigned char>(s.back());
    const std::string_view tete = std::string_view(s).substr(0, s.size() - 1);
    // The digits before the sign must be digits: a damaged amount is
    // refused rather than read as far as it goes.
    if (!chiffres(tete)) return std::nullopt;
    // The last character carries both sign and final digit: "000123E" gives 123 * 10 + 5 = 1235
    // hundredths, and "000123N" gives -1235.
    int64_t d = 0;
    for (char c : tete) d = d * 10 + (c - '0');
    if (signe >= '0' && signe <= '9') return Centimes(d * 10 + (signe - '0'));
    // Tested after the plain digit, so "5" alone reads as 5 while "A" alone is refused.
    if (tete.empty()) return std::nullopt;
    switch (signe) {
        case '+':
            // A bare sign holds no digit, so nothing is shifted: "123+" is 123, but "123{" is
            // 1230.
            return Centimes(d);
        case '-':
            return Centimes(-d);
        case '{':
        case ',':
        case 0xE9:
            return Centimes(10 * d);
        case '}':
        case 0x8A:
        case 0xE8:
            return Centimes(-10 * d);
        default:
            break;
    }
    if (signe >= 'A' && signe <= 'I') return Centimes(10 * d + (signe - 'A' + 1));
    if (signe >= 'J' && signe <= 'R') return Centimes(-(10 * d + (signe - 'J' + 1)));
    return std::nullopt;
}

xbase::Value dateReleve(std::string_view ddmmyy) {
    if (ddmmyy.size() != 6 || !chiffres(ddmmyy)) return xbase::Value::date(0);
    const int j = nombre(ddmmyy.substr(0, 2)), m = nombre(ddmmyy.substr(2, 2)),
              a = 2000 + nombre(ddmmyy.substr(4, 2));
    if (!xbase::isValidYmd(a, m, j)) return xbase::Value::date(0);
    return xbase::Value::dateYmd(a, m, j);
}

std::string texteDate(const xbase::Value& date) {
    if (date.isNull() || date.julian() == 0) return kDateVide;
    int a, m, j;
    xbase::ymdFromJulian(date.julian(), a, m, j);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", j, m, a);
    return buf;
}

xbase::Value dateDeTexte(std::string_view texte) {
    const std::string s = compta::alltrim(texte);
    // kDateVide trims down to "/  /" and fails the length test, so it reads back as the empty
    // date.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return xbase::Value::date(0);
    const std::string_view v(s);
    if (!chiffres(v.substr(0, 2)) || !chiffres(v.substr(3, 2)) || !chiffres(v.substr(6, 4)))
        return xbase::Value::date(0);
    const int j = nombre(v.substr(0, 2)), m = nombre(v.substr(3, 2)), a = nombre(v.substr(6, 4));
    if (!xbase::isValidYmd(a, m, j)) return xbase::Value::date(0);
    return xbase::Value::dateYmd(a, m, j);
}

}  // namespace zd
