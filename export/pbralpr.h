// The preparation run pbralpr of one portal slot: empties the transfer
// folder, makes the work table tmpbrlbi, empties pobbral, runs the slot's
// line builder and the photo preparation, writes the listing file
// biens.txt (or <member>@biens.txt) and leaves the counts in etatRun().
#pragma once

#include <functional>
#include <string>

#include "export/photo.h"
#include "export/rejete.h"

namespace zd {

// The preparation window as the run drives it.
class VuePbralpr : public VuePreparation {
  public:
    virtual void compteurs(long long /*aTransferer*/, long long /*valides*/,
                           long long /*nonValides*/) {}
    virtual void masquerBien() {}
    virtual void fermer() {}
};

struct HooksPreparation {
    // The slot's line builder (default: trtprepa).
    std::function<void(int slot, const Raff& raff)> constructeur;
    // The photo preparation (default: photo_traitement).
    std::function<void(const ContextePhotos&)> photos;
    // The rejected-listings analysis that fills pobbral's descriptive
    // columns (default: pobbral).
    std::function<void()> analyseRejets;
    // ValRub for the photo preparation (default: the line builder's).
    std::function<std::string(std::string_view)> valRub;
};

// Runs the preparation for etatRun().gnNocolplsbi. Expects ptrsfrt on the
// chosen account and the preparation-transfer log open.
void pbralpr(VuePbralpr* vue, const HooksPreparation& hooks = {});

// The listing file's name for the account: "biens.txt", after the trimmed
// member number and "@" with the Pemrolan option.
std::string nomFichierBiens(bool pemrolan, const std::string& adherent);

}  // namespace zd
