// Rounding of amounts to a step, as the product line's management products
// round prices and fees.
#pragma once

namespace zd {

// The smallest multiple k * tnarrondi with k not less than
// tndonnee / tnarrondi: up for a positive step, down for a negative one.
// A step of 0 leaves the amount unchanged. Computed in millionths, so
// decimal amounts (1.10 with step 0.10) are exact multiples.
double donnerarrondi(double tndonnee, double tnarrondi);

// The earlier rounding by a fixed table of steps (1, 0.10, 10, 100, 0.50,
// 5, 50, 500 and their negatives); any other step leaves the amount as is.
// Negative amounts are rounded as their absolute value, sign kept.
double donnerarrondianc(double tndonnee, double tnarrondi);

}  // namespace zd
