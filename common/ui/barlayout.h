// Placement rules of the button bars and of the dialog's three buttons, as
// pure functions so that they can be checked by tables.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace zd {

// Width in pixels of one separator unit between bar buttons.
inline constexpr int kBsPixel = 6;

struct BarMember {
    int width = 0;
    int left = 0;           // designed or current left edge
    int valSeparateur = 0;  // separator units before the member
    bool barButton = true;  // of a class whose separators count
    bool visible = true;
};

// Validation bar: full width of the window, along its bottom edge.
struct BarGeometry {
    int left, top, width, height;
};
BarGeometry validationBarGeometry(int windowWidth, int windowHeight, int barHeight);

// Parameter tool bar: lefts of every member, left to right; the last member
// keeps its place. One member or none: nothing moves.
std::vector<int> parameterBarLefts(const std::vector<BarMember>& members, int bsPixel);

// Module bar: right-aligned placement of the visible members.
struct ModuleBarLayout {
    std::vector<int> lefts;  // per member; hidden members keep theirs
    int usedWidth = 0;
    int barLeft = 0;
    int barTop = 5;
    bool moved = false;  // false when the bar holds one member or none
};
ModuleBarLayout moduleBarLayout(const std::vector<BarMember>& members, int bsPixel,
                                int windowWidth);

// Dialog buttons (Fermer, Annuler, Valider) by the layout number 1-5; other
// numbers leave them as they are. Only lefts and visibility change.
struct DialogButtons {
    std::array<int, 3> lefts;
    std::array<bool, 3> visible;
};
DialogButtons dialogButtonsLayout(int paffichageboutons, DialogButtons current);

// Secondary windows' bar (CmdOK, CmdAnnuler, CmdAppliquer) by the number of
// buttons: 1 "Fermer" alone in CmdAppliquer; 2 "Valider" and "Annuler" at
// the places of CmdAnnuler and CmdAppliquer; any other all three, the third
// "Appliquer". Captions and pictures are the file names of each button.
struct SecondButton {
    int left = 0;
    bool visible = false;
    const char* caption = nullptr;  // nullptr: as it was
    const char* picture = nullptr;
    const char* disabled = nullptr;
};
std::array<SecondButton, 3> secondButtonsLayout(int nbcmdval, std::array<SecondButton, 3> current);

}  // namespace zd
