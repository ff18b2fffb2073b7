/*
 * Fills the fixed code lists of the mailing module and opens documents through ouvrirDocument,
 * supplying its own messages for an unusable extension.
 */
#include "common/connectors/maileva.h"

#include "common/connectors/ouvrirdocument.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"

namespace zd {

// Each list is assigned whole, so calling Init again restores the initial contents without
// duplicates.
void maileva::Init() {
    _pTableauDesEnveloppes = {"C4", "C6"};
    _pTableauDesTypesEnveloppes = {"SMPL", "DBL"};
    _pTableauDesAffranchissements = {
        "STANDARD",
        "SLOW",
        "LRE",
        "LRE_AR",
        "POSTIMPACT",
        "POSTIMPACT_S2",
        "POSTIMPACT_STD",
        "POSTIMPACT_STD_S2",
        "SLOW_NB",
        "ACCESS_10_PRIO",
        "ACCESS_10_ECO",
        "ACCESS_30_PRIO",
        "ACCESS_30_ECO",
        "LETTRE_GRAND_COMPTE",
        "ECOPLI_GRAND_COMPTE",
    };
}

void maileva::_mouvrirfichier(const std::string& document) {
    using plat::text::cp;
    OuvertureDocument d;
    d.document = document;
    d.cleExtension = "." + plat::winpath::justExt(document);
    // An empty document also ends up here when the key "." is not registered, hence the separate
    // text. Capturing by reference works because ouvrirDocument calls this before it returns.
    d.extensionInconnue = [&document] {
        if (document.empty())
            plat::ui::messageBox(
                cp("Pas de document séléctionné, veuillez sélectionner un document."), 0,
                cp("Ouvrir document"));
        else
            plat::ui::messageBox(cp("Extension de document inconnue : ") + document, 0,
                                 cp("Ouvrir document"));
    };
    ouvrirDocument(d);
}

}  // namespace zd
