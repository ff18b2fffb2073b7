#include "common/data/montants.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"

namespace zd {
namespace {

// Digits of |v| rounded half away from zero to `decimales`, as the decimal
// number the value stands for (1.005 rounds to 1.01, not to 1.00).
void arrondirDecimal(double v, int decimales, std::string& entier, std::string& fraction) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    std::string s(buf, res.ptr);
    const auto point = s.find('.');
    entier = s.substr(0, point);
    std::string reste = point == std::string::npos ? std::string() : s.substr(point + 1);
    const bool monte = reste.size() > size_t(decimales) && reste[size_t(decimales)] >= '5';
    reste.resize(size_t(decimales), '0');
    fraction = reste;
    if (!monte) return;
    // Carry through the fraction, then the whole part.
    std::string chiffres = entier + fraction;
    int i = int(chiffres.size()) - 1;
    for (; i >= 0; --i) {
        if (chiffres[size_t(i)] == '9') {
            chiffres[size_t(i)] = '0';
        } else {
            ++chiffres[size_t(i)];
            break;
        }
    }
    if (i < 0) chiffres.insert(chiffres.begin(), '1');
    entier = chiffres.substr(0, chiffres.size() - size_t(decimales));
    fraction = chiffres.substr(chiffres.size() - size_t(decimales));
}

std::string groupes(const std::string& chiffres) {
    std::string out;
    out.reserve(chiffres.size() + chiffres.size() / 3);
    for (size_t i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) out.push_back(' ');
        out.push_back(chiffres[i]);
    }
    return out;
}

std::string debordement(int entiers, int decimales) {
    std::string etoiles = groupes(std::string(size_t(entiers), '*'));
    if (decimales > 0) etoiles += "." + std::string(size_t(decimales), '*');
    return etoiles;
}

std::string euro() {
    return plat::text::cp(" €");
}

}  // namespace

std::string masquerMontant(double montant, int entiers, int decimales) {
    if (!std::isfinite(montant)) return debordement(entiers, decimales);
    std::string entier, fraction;
    arrondirDecimal(montant, decimales, entier, fraction);
    const bool negatif = montant < 0 && (entier.find_first_not_of('0') != std::string::npos ||
                                         fraction.find_first_not_of('0') != std::string::npos);
    // The minus sign takes a digit position of the mask.
    if (int(entier.size()) + (negatif ? 1 : 0) > entiers) return debordement(entiers, decimales);
    std::string out = (negatif ? "-" : "") + groupes(entier);
    if (decimales > 0) out += "." + fraction;
    return out;
}

std::string base(double lemontant) {
    if (lemontant == 0) return {};
    const auto& g = globals();
    return masquerMontant(lemontant, 12, 2) + (g.gmonnaie == "E" ? euro() : " " + g.gsiglef);
}

std::string base4(double lemontant) {
    if (lemontant == 0) return {};
    const auto& g = globals();
    return masquerMontant(lemontant, 6, 4) + (g.gmonnaie == "E" ? euro() : " " + g.gsiglef);
}

std::string equi(double lemontant) {
    const auto& g = globals();
    if (g.gaff_equi != "O" || lemontant == 0 || !g.go_euro) return {};
    if (g.gmonnaie == "F")
        return "(" + masquerMontant(g.go_euro->franc_euro(lemontant), 12, 2) + euro() + ")";
    return "(" + masquerMontant(g.go_euro->euro_franc(lemontant), 12, 2) + " " + g.gsiglef + ")";
}

double calcul_ecart(double x_solde, double x_montant) {
    // In millionths, so 100.10 - 100.00 is exactly the accepted 0.10.
    const int64_t ecart = std::llround(x_montant * 1e6) - std::llround(x_solde * 1e6);
    const int64_t limite = std::llround(globals().gecart_conversion * 1e6);
    return std::llabs(ecart) > limite ? 0.0 : double(ecart) / 1e6;
}

}  // namespace zd
