// The shared progress window of long treatments whose length is unknown
// (thermo_creer, thermo_caption, thermo_skip, thermo_detruire): a bar from 1
// to 500 that starts again at 1, showing activity rather than a percentage.
// The window itself belongs to the interface layer, which installs a maker;
// without one the procedures keep the same state with nothing on screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zd {

// What both sets of progress windows share: shown, hidden, and released
// for good once the procedures drop them.
class FenetreProgression {
  public:
    virtual ~FenetreProgression() = default;
    bool visible() const { return visible_; }
    void show();
    void hide();
    virtual void release() {}

  protected:
    virtual void shown(bool) {}

  private:
    bool visible_ = false;
};

// The progress window (Vcxthermometre): a caption label and a bar with its
// maximum and value. Setters store and then tell the window to redraw.
class Thermometre : public FenetreProgression {
  public:

    const std::string& labelprocess() const { return caption_; }  // cp1252
    int max() const { return max_; }
    int value() const { return value_; }

    void setLabelprocess(std::string caption);
    void setMax(int max);
    void setValue(int value);

  protected:
    virtual void redraw() {}

  private:
    std::string caption_;
    int max_ = 100;
    int value_ = 0;
};

// The application's mouse pointer: hourglass while a window is up.
enum class Pointeur { Sablier, Defaut };
// Installs what changes the pointer (nullptr: nothing); returns the previous one.
std::function<void(Pointeur)> setPointeurSouris(std::function<void(Pointeur)> f);
void pointeurSouris(Pointeur p);

// Installs the maker of progress windows (nullptr: windows without display).
void setFabriqueThermometre(std::function<std::unique_ptr<Thermometre>()> fabrique);

// The live window, nullptr when none (othermo).
Thermometre* othermo();

inline constexpr int kThermoMax = 500;

// Called without any argument the caption is "Recherche en cours"; the
// step count is accepted and not used. A window left open is replaced.
void thermo_creer();
void thermo_creer(std::string_view tc_caption, std::optional<double> tc_num = std::nullopt);
// The line is the one the second set of procedures takes; this one has a
// single caption and ignores it.
void thermo_caption(std::string_view tc_caption, std::optional<double> ligne = std::nullopt);
void thermo_skip();
void thermo_detruire();

}  // namespace zd
