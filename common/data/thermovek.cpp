#include "common/data/thermovek.h"

namespace zd {

int ThermoVek::carresVisibles() const {
    int n = 0;
    for (bool c : carres_) n += c ? 1 : 0;
    return n;
}

void ThermoVek::setNbocc(int n) {
    nbocc_ = n;
    redraw();
}

void ThermoVek::setNboccmax(int n) {
    nboccmax_ = n;
    redraw();
}

void ThermoVek::setLabelProcess(std::string texte) {
    label1_ = std::move(texte);
    redraw();
}

void ThermoVek::setLabelProcess2(std::string texte) {
    label2_ = std::move(texte);
    redraw();
}

void ThermoVek::pas() {
    ++nbocc_;
    if (nbocc_ == nboccmax_ + 1) {
        nbocc_ = 1;
        carres_.fill(false);
    } else if (nboccmax_ > 0) {
        // A bar of zero steps has no square to show.
        long long k = (long long)nbocc_ * kCarres / nboccmax_;
        if (k < 1) k = 1;
        if (k <= kCarres) carres_[size_t(k - 1)] = true;
    }
    redraw();
}

}  // namespace zd
