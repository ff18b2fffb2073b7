// What the twenty-square progress window shows (vcxthermovek): two caption
// lines, the steps done and the steps of a full bar, and which squares are
// visible. The window of the interface layer draws it; the procedures of
// the second procedure file drive it.
#pragma once

#include <array>
#include <string>

#include "common/data/progression.h"

namespace zd {

class ThermoVek : public FenetreProgression {
  public:
    static constexpr int kCarres = 20;

    int nbocc() const { return nbocc_; }
    int nboccmax() const { return nboccmax_; }
    const std::string& labelProcess() const { return label1_; }   // cp1252
    const std::string& labelProcess2() const { return label2_; }  // cp1252
    // Square k, 1 to 20 from left to right.
    bool carre(int k) const { return carres_.at(size_t(k - 1)); }
    int carresVisibles() const;

    void setNbocc(int n);
    void setNboccmax(int n);
    void setLabelProcess(std::string texte);
    void setLabelProcess2(std::string texte);

    // One step: nbocc grows by one; past nboccmax the bar starts again
    // empty at 1, otherwise square nbocc * 20 / nboccmax (1 at least) shows
    // and the squares already shown stay.
    void pas();

  protected:
    virtual void redraw() {}

  private:
    int nbocc_ = 0;
    int nboccmax_ = 500;
    std::string label1_;
    std::string label2_;
    std::array<bool, kCarres> carres_{};
};

}  // namespace zd
