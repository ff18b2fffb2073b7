#include "common/data/couleurs.h"

namespace zd {

std::string definircouleur(long long tncouleur) {
    // Whole parts truncate like the run-time's INT, so the three parts always
    // add back to the number the caller gave.
    const long long bleu = tncouleur / 65536;
    const long long vert = (tncouleur - bleu * 65536) / 256;
    const long long rouge = tncouleur - bleu * 65536 - vert * 256;
    return std::to_string(rouge) + "," + std::to_string(vert) + "," + std::to_string(bleu);
}

}  // namespace zd
