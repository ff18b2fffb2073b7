#include "common/data/dates.h"

#include <algorithm>

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/messages.h"
#include "platform/text/cp1252.h"

namespace zd {
namespace {

bool estVide(const xbase::Value& d) {
    return d.isNull() || d.julian() == 0;
}

// A whole number of digits only, or -1.
int nombre(std::string_view s, size_t maxChiffres) {
    if (s.empty() || s.size() > maxChiffres) return -1;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

int joursMax(int annee, int mois) {
    switch (mois) {
        case 2:
            // The product line caps at 29 in every fourth year; 1900 and 2100
            // have no 29th, so those stay at 28.
            return (annee % 4 == 0 && xbase::isValidYmd(annee, 2, 29)) ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        default:
            return 31;
    }
}

}  // namespace

xbase::Value donnerdate(std::string_view tc_date) {
    const std::string_view yy = tc_date.size() >= 2 ? tc_date.substr(tc_date.size() - 2) : tc_date;
    const std::string siecle = yy > std::string_view("70") ? "19" : "20";
    const std::string texte = std::string(tc_date.substr(0, 6)) + siecle + std::string(yy);
    const auto s1 = texte.find('/');
    const auto s2 = s1 == std::string::npos ? std::string::npos : texte.find('/', s1 + 1);
    if (s2 == std::string::npos) return xbase::Value::date(0);
    const int j = nombre(std::string_view(texte).substr(0, s1), 2);
    const int m = nombre(std::string_view(texte).substr(s1 + 1, s2 - s1 - 1), 2);
    const int a = nombre(std::string_view(texte).substr(s2 + 1), 4);
    if (j < 0 || m < 0 || a < 0 || !xbase::isValidYmd(a, m, j)) return xbase::Value::date(0);
    return xbase::Value::dateYmd(a, m, j);
}

std::optional<xbase::Value> donnerdatefrequence(const xbase::Value& tddate, int tnfrequence,
                                                std::string_view tcdateconcernee) {
    if (estVide(tddate)) {
        bdmessage("ID010", "DONNERDATEFREQUENCE",
                  tcdateconcernee.empty() ? std::string_view(" ") : tcdateconcernee);
        return std::nullopt;
    }
    int annee = 0, mois = 0, jour = 0;
    xbase::ymdFromJulian(tddate.julian(), annee, mois, jour);
    // Same as stepping twelve months at a time, without the loop.
    const long long total = (long long)annee * 12 + (mois - 1) + tnfrequence;
    long long a = total / 12;
    long long m = total % 12;
    if (m < 0) {
        m += 12;
        --a;
    }
    if (a < 1 || a > 9999) return std::nullopt;
    annee = int(a);
    mois = int(m) + 1;
    jour = std::min(jour, joursMax(annee, mois));
    return xbase::Value::dateYmd(annee, mois, jour);
}

std::string fctDateLettres(const xbase::Value& lpdate) {
    if (estVide(lpdate)) return {};
    static const char* const kJours[] = {"Dimanche", "Lundi",    "Mardi", "Mercredi",
                                         "Jeudi",    "Vendredi", "Samedi"};
    static const char* const kMois[] = {"janvier",   "février", "mars",     "avril",
                                        "mai",       "juin",    "juillet",  "août",
                                        "septembre", "octobre", "novembre", "décembre"};
    int annee = 0, mois = 0, jour = 0;
    xbase::ymdFromJulian(lpdate.julian(), annee, mois, jour);
    // Julian day 0 mod 7 is a Monday.
    const std::string nomJour = kJours[(lpdate.julian() + 1) % 7];
    const auto& hote = globals().goappli;
    const std::string nomMois = hote ? hote->mois(mois) : plat::text::cp(kMois[mois - 1]);
    return nomJour + " " + (jour == 1 ? std::string("1er") : std::to_string(jour)) + " " + nomMois +
           " " + std::to_string(annee);
}

}  // namespace zd
