/*
 * Computes where buttons stand in the validation, parameter and module bars and in two sets of
 * three dialog buttons, by plain arithmetic on values passed in and returned. No state is kept and
 * no widget is touched here. Both member-list functions run left to right, each new left edge
 * resting on one already computed.
 */
#include "common/ui/barlayout.h"

namespace zd {

BarGeometry validationBarGeometry(int windowWidth, int windowHeight, int barHeight) {
    return {0, windowHeight - barHeight, windowWidth, barHeight};
}

// With bsPixel 6 and three bar buttons of widths 20, 30 and 40 and 1, 2 and 1 units, the lefts are
// 6, then 6 + 20 + 12 = 38, and the third stays where it was.
std::vector<int> parameterBarLefts(const std::vector<BarMember>& members, int bsPixel) {
    std::vector<int> lefts;
    lefts.reserve(members.size());
    for (const BarMember& m : members) lefts.push_back(m.left);
    if (members.size() <= 1) return lefts;
    for (std::size_t i = 0; i + 1 < members.size(); ++i) {
        // The first member's units count even when it is not a bar button.
        if (i == 0) {
            lefts[0] = members[0].valSeparateur * bsPixel;
            continue;
        }
        const int separators = members[i].barButton ? members[i].valSeparateur : 0;
        lefts[i] = lefts[i - 1] + members[i - 1].width + separators * bsPixel;
    }
    return lefts;
}

ModuleBarLayout moduleBarLayout(const std::vector<BarMember>& members, int bsPixel,
                                int windowWidth) {
    ModuleBarLayout out;
    for (const BarMember& m : members) out.lefts.push_back(m.left);
    if (members.size() > 1) {
        out.moved = true;
        // Index of the last visible member placed, -1 until there is one; measuring from it keeps
        // hidden members from leaving a gap.
        int previous = -1;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const BarMember& m = members[i];
            if (!m.visible) continue;
            int separators = m.barButton ? m.valSeparateur : 0;
            if (i == 0) separators = m.valSeparateur;
            if (previous < 0) {
                out.lefts[i] = separators * bsPixel;
            } else {
                out.lefts[i] = out.lefts[std::size_t(previous)] +
                               members[std::size_t(previous)].width + separators * bsPixel;
            }
            previous = int(i);
        }
        if (previous >= 0)
            out.usedWidth = out.lefts[std::size_t(previous)] + members[std::size_t(previous)].width;
    }
    // In a window 800 wide with 68 pixels used the bar starts at 720, which leaves 12 pixels free
    // on its right.
    out.barLeft = windowWidth - out.usedWidth - 12;
    out.barTop = 5;
    return out;
}

DialogButtons dialogButtonsLayout(int paffichageboutons, DialogButtons b) {
    switch (paffichageboutons) {
        case 1:
            b.visible = {true, false, false};
            break;
        case 2:
            b.visible = {true, true, false};
            break;
        case 3:
            b.visible = {true, true, true};
            break;
        case 4:
            b.visible = {false, true, true};
            // Copied from right to left: lefts 10, 90, 170 become 10, 10, 90. The other order
            // would overwrite the second place before it is copied.
            b.lefts[2] = b.lefts[1];
            b.lefts[1] = b.lefts[0];
            break;
        case 5:
            b.visible = {false, false, true};
            b.lefts[2] = b.lefts[0];
            break;
        default:
            break;
    }
    return b;
}

std::array<SecondButton, 3> secondButtonsLayout(int nbcmdval, std::array<SecondButton, 3> b) {
    auto valider = [](SecondButton& x) {
        x.visible = true;
        x.caption = "\\<Valider";
        x.picture = "Valider40.bmp";
        x.disabled = "ValiderDisable40.bmp";
    };
    auto annuler = [](SecondButton& x) {
        x.visible = true;
        x.caption = "\\<Annuler";
        x.picture = "Annuler40.bmp";
        x.disabled = "AnnulerDisable40.bmp";
    };
    switch (nbcmdval) {
        case 1:
            b[0].visible = false;
            b[1].visible = false;
            b[2].visible = true;
            b[2].caption = "\\<Fermer";
            b[2].picture = "Fermer40.bmp";
            b[2].disabled = "FermerDisable40.bmp";
            break;
        case 2:
            valider(b[0]);
            annuler(b[1]);
            b[2].visible = false;
            // Each left is read before it is overwritten: 10, 90, 170 give 90 and 170 to the two
            // shown.
            b[0].left = b[1].left;
            b[1].left = b[2].left;
            break;
        default:
            valider(b[0]);
            annuler(b[1]);
            b[2].visible = true;
            // The marker makes P the access key, which does not clash with the A of "Annuler".
            b[2].caption = "A\\<ppliquer";
            b[2].picture = "memoriserCriteres40.bmp";
            b[2].disabled = "memoriserCriteresDisable40.bmp";
            break;
    }
    return b;
}

}  // namespace zd
