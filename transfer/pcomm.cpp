#include "transfer/pcomm.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "export/photo_sources.h"
#include "export/prtrlog.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "shell/kit/erreur.h"
#include "shell/kit/pslog.h"
#include "transfer/pbraltr.h"

namespace zd {

using plat::text::cp;

PcommLogique::PcommLogique(HooksPcomm hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.transfert) hooks_.transfert = [] { pbraltr(); };
}

std::string PcommLogique::repertoireCommun() {
    std::string rep;
    try {
        gsele("prp", "code");
        rep = alltrim(prpPremierDossier("005D").value_or(std::string()));
    } catch (const xbase::Error&) {
        rep.clear();
    }
    // A relative folder, or none, is taken from the current folder.
    const bool absolu = rep.size() >= 2 && (rep[1] == ':' || (rep[0] == '\\' && rep[1] == '\\'));
    if (!absolu) {
        std::error_code ec;
        auto courant = plat::winpath::mapper().fromHost(std::filesystem::current_path(ec).string());
        if (courant) rep = *courant + "\\" + rep;
    }
    try {
        return plat::winpath::mapper().normalize(rep + "..\\Commun\\");
    } catch (const plat::winpath::PathError&) {
        return rep + "..\\Commun\\";
    }
}

void PcommLogique::ouvrir() {
    Globals& g = globals();
    EtatRun& run = etatRun();
    run = EtatRun{};
    g.gcseleann.clear();
    g.gcrepcommun = repertoireCommun();

    const std::string part = alltrim(g.gcpart);
    e_ = EcranPcomm{};
    e_.lblDLL = "Mode de communication : TxFTP";
    e_.cntRapportPrep = cp("Rapport Préparation ") + part;
    e_.cntTransfert = "Rapport Transfert " + part;

    entrees_ = portailsOfferts(comptes());
    g.gacommann.clear();
    for (const auto& en : entrees_) g.gacommann.push_back(en.nom);
    e_.annonceurs = g.gacommann;
}

void PcommLogique::choisir(int i) {
    if (i < 0 || size_t(i) >= entrees_.size()) return;
    e_.choix = i;
    const EntreePortail& en = entrees_[size_t(i)];
    globals().gcseleann = en.nom;
    // The entry's own record: two accounts of the same name each publish
    // with their own credentials.
    etatRun().gnNocolplsbi = en.slot;
    comptes().go(en.recno);
}

void PcommLogique::details() {
    if (e_.imgbtndetail && hooks_.details) hooks_.details();
}

void PcommLogique::lancer() {
    Globals& g = globals();
    EtatRun& run = etatRun();
    if (g.gcseleann.empty()) {
        plat::ui::messageBox(cp("Action impossible, vous devez sélectionner un annonceur"),
                             int(plat::ui::Buttons::Ok) + int(plat::ui::Icon::Stop));
        return;
    }
    ouvrirPrTrLog(g.gcrepexec + "log\\", logNow());
    struct Fermer {
        ~Fermer() { fermerPrTrLog(logNow()); }
    } fermer;
    if (e_.chkPrep) {
        // Unexpected errors go to the error handler; the counts shown are
        // what the preparation got to.
        if (hooks_.preparation) RecoveryUnit("pbralpr").run([this] { hooks_.preparation(); });
        e_.lblTotbiens1 = e_.lblTotbiens2 = std::to_string(run.gnNbATransf);
        e_.lblValValides = std::to_string(run.gnNbValides);
        e_.lblValNonValides = std::to_string(run.gnNbNonValides);
        e_.imgbtndetail = run.gnNbNonValides != 0;
        if (hooks_.rafraichir) hooks_.rafraichir();
    }
    if (e_.chkTransf) {
        e_.imgbtnTransfert = e_.imgbtnQuitter = false;
        if (hooks_.rafraichir) hooks_.rafraichir();
        struct Rendre {
            EcranPcomm& e;
            const HooksPcomm& h;
            ~Rendre() {
                e.imgbtnTransfert = e.imgbtnQuitter = true;
                if (h.rafraichir) h.rafraichir();
            }
        } rendre{e_, hooks_};
        RecoveryUnit("pbraltr").run([this] { hooks_.transfert(); });
        e_.edtTransfert = run.gcbralrapporttransfert;
    }
}

}  // namespace zd
