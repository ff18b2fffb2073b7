// Amounts as text with their currency sign, and the euro/franc equivalent
// of the hosting product's accounts.
#pragma once

#include <string>

namespace zd {

// The hosting product's currency converter (go_euro).
class ConvertisseurEuro {
  public:
    virtual ~ConvertisseurEuro() = default;
    virtual double franc_euro(double montant) const = 0;
    virtual double euro_franc(double montant) const = 0;
};

// At the fixed rate of 6.55957 francs for one euro.
class ConvertisseurEuroFixe : public ConvertisseurEuro {
  public:
    static constexpr double kTaux = 6.55957;
    double franc_euro(double montant) const override { return montant / kTaux; }
    double euro_franc(double montant) const override { return montant * kTaux; }
};

// The amount laid over a mask of `entiers` digits before the decimal point
// in groups of three separated by blanks and `decimales` digits after it,
// rounded half away from zero, without leading blanks: 1234.5 over (12, 2)
// gives "1 234.50". An amount too large for the mask gives the mask filled
// with "*", as the run-time shows it.
std::string masquerMontant(double montant, int entiers, int decimales);

// "1 234.50 €" in euros, else followed by a blank and gsiglef; "" for 0.
std::string base(double lemontant);
// The same with four decimals and at most six digits before the point.
std::string base4(double lemontant);
// "(… €)" or "(… gsiglef)": the equivalent in the other currency, when
// gaff_equi is "O" and the amount is not 0; else "".
std::string equi(double lemontant);
// amount - balance, or 0 when the gap is larger than gecart_conversion.
double calcul_ecart(double x_solde, double x_montant);

}  // namespace zd
