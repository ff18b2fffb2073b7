// The window "Liste des biens non valides" (pobbral): a report line and a
// print bar over the report etats\pobbral of the rejected listings. The
// Qt class only lays out and forwards; EcranRejets does the work.
#pragma once

#include <string>

#include "common/data/edition.h"
#include "shell/kit/kcontrols.h"

namespace zd {

class EcranRejets {
  public:
    // pobbral in tag tgdn order (transaction, genre, mandataire, number),
    // each row with psr positioned on the row's source (a blank psr row
    // when the code has none).
    static EditionSource preparer();
    // "Aperçu": the preview, maximised, titled with the report's name.
    void apercu();
    // "Impression": to the printer, the printer dialog first when asked.
    void impression(bool configuration);
};

class FrmPobbral : public FrmSecond {
  public:
    explicit FrmPobbral(QWidget* parent = nullptr);

    CntReport* cntReport;
    CntImp* cntImp;

  private:
    // Runs a button's work as one unit for the error handler, then closes.
    template <class Work>
    void executer(Work work);
    EcranRejets ecran_;
};

}  // namespace zd
