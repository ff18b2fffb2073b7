#include "export/pbralpr.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "export/lignes.h"
#include "export/pobbral.h"
#include "export/prtrlog.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/index.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/pslog.h"
#include "shell/kit/resultat.h"

namespace zd {

namespace fs = std::filesystem;
using plat::text::cp;
using xbase::FieldDef;
using xbase::Type;

namespace {

std::string hote(const std::string& windows) {
    auto h = plat::winpath::mapper().tryToHost(windows);
    return h ? *h : std::string();
}

// The slot's plsbi column; without one the user is told, each time it is
// asked.
Resultat annonceurDuSlot(int slot) {
    if (!colonneSlot(slot).empty()) return {};
    const std::string message =
        cp("Aucun annonceur trouvé, merci de contacter le service assistance");
    plat::ui::messageBox(message, int(plat::ui::Buttons::Ok) + int(plat::ui::Icon::Exclamation));
    return Resultat::echec(plat::Error(plat::kUnnumbered, message));
}

void viderTransfert(const std::string& dossier) {
    std::error_code ec;
    const std::string h = hote(dossier);
    if (h.empty()) return;
    for (const auto& e : fs::directory_iterator(h, ec)) {
        std::string n = e.path().filename().string();
        if (n.size() >= 4 && plat::text::upper(n.substr(n.size() - 4)) == ".TXT" &&
            e.is_regular_file(ec))
            fs::remove(e.path(), ec);
    }
    for (const auto& e : fs::directory_iterator(fs::path(h) / "photo", ec))
        if (e.is_regular_file(ec)) fs::remove(e.path(), ec);
}

void creerTmpbrlbi() {
    xbase::WorkAreas& w = xbase::workAreas();
    w.close("tmpbrlbi");
    const std::string path = globals().gcrepexec + "data\\tmpbrlbi.dbf";
    const std::string h = hote(path);
    std::error_code ec;
    if (!h.empty()) fs::remove(fs::path(h).replace_extension(".cdx"), ec);
    xbase::Table::create(path, {{"SOURCE", Type::Character, 3, 0},
                                {"MANDATAIRE", Type::Character, 6, 0},
                                {"NUMERO", Type::Character, 15, 0},
                                {"LIGNE", Type::Memo, 4, 0},
                                {"PHOTO", Type::Logical, 1, 0}});
    xbase::UseOptions o;
    o.alias = "TMPBRLBI";
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    w.use(path, o);
    xbase::TagSpec s;
    s.name = "smn";
    s.keyExpr = "source+mandataire+numero";
    xbase::indexOn(s, "tmpbrlbi");
}

void viderPobbral() {
    xbase::WorkAreas& w = xbase::workAreas();
    w.close("pobbral");
    const std::string path = globals().gcrepexec + "data\\pobbral.dbf";
    xbase::UseOptions o;
    o.alias = "POBBRAL";
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    w.use(path, o);
    w.table("pobbral")->zap();
    w.close("pobbral");
    gsele("pobbral");
}

long long compterSlot(int slot) {
    if (!annonceurDuSlot(slot)) return 0;
    gsele("plsbi");
    xbase::Cursor& c = xbase::workAreas().cursor("plsbi");
    const int f = c.fieldIndex(colonneSlot(slot));
    long long n = 0;
    if (f < 0) return 0;
    for (int64_t r = 1; r <= c.recordCount(); ++r) {
        c.go(r);
        if (c.deleted()) continue;
        xbase::Value v = c.get(f);
        const double m = v.isNull() ? 0 : v.num();
        n += (m == 1 || m == 2 || m == 3);
    }
    return n;
}

void copierCompte() {
    Globals& g = globals();
    xbase::Cursor& a = xbase::workAreas().cursor("PTRSFRT");
    if (a.eof()) return;
    g.gcpemrolan = a.get("pemrolan").boolean() ? "O" : "N";
    g.gcbral_adh = a.get("adherent").str();
}

// Writes the lines under a temporary name and renames it over the file.
Resultat ecrireBiens(const std::string& path) {
    const auto echec = [&path](const std::string& fichier, int why) {
        return Resultat::echec(
            plat::Error(plat::kCannotWrite, cp("Fichier non créé : ") + path, fichier, why));
    };
    const std::string h = hote(path);
    if (h.empty()) return echec(path, 0);
    const std::string tmp = h + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return echec(tmp, errno);
        xbase::Cursor& t = xbase::workAreas().cursor("tmpbrlbi");
        xbase::setOrder("smn", "tmpbrlbi");
        const char mu = '\xB5';
        std::string ligne;
        for (t.goTop(); !t.eof(); t.skip()) {
            ligne = t.get("ligne").str();
            const char marque = t.get("photo").boolean() ? 'O' : 'N';
            for (char& ch : ligne)
                if (ch == mu) ch = marque;
            out << ligne << "\r\n";
        }
        out.flush();
        if (!out) {
            const int why = errno;
            std::error_code ec;
            fs::remove(tmp, ec);
            return echec(tmp, why);
        }
    }
    std::error_code ec;
    fs::rename(tmp, h, ec);
    if (!ec) return {};
    const int why = ec.value();
    fs::remove(tmp, ec);
    return echec(h, why);
}

void enteteJournal() {
    const std::tm now = logNow();
    const std::string etoiles(40, '*');
    prtrlog(etoiles);
    prtrlog(cp("* Préparation du ") + logDate(now) + cp(" à ") + logTime(now) + " *");
    prtrlog(etoiles);
    prtrlog("");
}

// The transfer folder emptied of the last run's files, tmpbrlbi made anew
// and pobbral emptied.
void preparerTables(const std::string& dossier) {
    viderTransfert(dossier);
    creerTmpbrlbi();
    RecoveryUnit("pbralpr").run([] { viderPobbral(); });
}

void compterLesBiens(int slot, EtatRun& run, VuePbralpr& v) {
    run.gnNbATransf = compterSlot(slot);
    run.gnNbValides = 0;
    run.gnNbNonValides = 0;
    v.lblTraitement(cp("Traitement en cours : Préparation des biens..."));
    v.setcntmax(double(run.gnNbATransf));
    v.setcnt(0);
    v.affiche();
}

// The window follows the counts and names the listing in hand.
Raff suiviDe(VuePbralpr& v, EtatRun& run) {
    return [&v, &run] {
        v.setcnt(double(run.gnNbValides + run.gnNbNonValides));
        v.compteurs(run.gnNbATransf, run.gnNbValides, run.gnNbNonValides);
        xbase::Cursor& p = xbase::workAreas().cursor("plsbi");
        if (!p.eof()) v.lblValRefBien(p.get("mandataire").str() + " " + p.get("numero").str());
        v.affiche();
    };
}

void construireLignes(int slot, const HooksPreparation& hooks, const Raff& raff) {
    copierCompte();
    gsele("plsbi");
    if (!annonceurDuSlot(slot)) return;
    if (hooks.constructeur) {
        hooks.constructeur(slot, raff);
    } else {
        trtprepa(slot, raff);
    }
}

void preparerPhotos(int slot, VuePbralpr& v, const HooksPreparation& hooks) {
    copierCompte();
    ContextePhotos ctx;
    ctx.slot = slot;
    ctx.vue = &v;
    ctx.prtrlog = [](const std::string& l) { prtrlog(l); };
    if (hooks.valRub) {
        ctx.valRub = hooks.valRub;
    } else {
        ctx.valRub = [](std::string_view rubrique) { return ValRub(rubrique); };
    }
    if (hooks.photos) {
        hooks.photos(ctx);
    } else {
        photo_traitement(ctx);
    }
    prtrlog("");
}

void ecrireFichierEtBilan(const std::string& dossier, const EtatRun& run) {
    Globals& g = globals();
    const std::string nom = nomFichierBiens(g.gcpemrolan == "O", g.gcbral_adh);
    if (ecrireBiens(dossier + nom)) {
        prtrlog("Fichier " + nom + " OK");
    } else {
        prtrlog("Fichier " + nom + cp(" non créé"));
    }
    prtrlog(cp("A transférer = ") + std::to_string(run.gnNbATransf) +
            " ; Valides = " + std::to_string(run.gnNbValides) +
            " ; non valides = " + std::to_string(run.gnNbNonValides));
    prtrlog("");
}

void terminerVue(VuePbralpr& v) {
    v.lblTraitement(cp("Préparation terminée."));
    v.setcnt(100);
    v.affiche();
    v.masquerBien();
    v.fermer();
}

void analyserRejets(const HooksPreparation& hooks) {
    if (hooks.analyseRejets) {
        hooks.analyseRejets();
    } else {
        zd::pobbral();
    }
}

}  // namespace

std::string nomFichierBiens(bool pemrolan, const std::string& adherent) {
    return (pemrolan ? alltrim(adherent) + "@" : std::string()) + "biens.txt";
}

void pbralpr(VuePbralpr* vue, const HooksPreparation& hooks) {
    EtatRun& run = etatRun();
    const int slot = run.gnNocolplsbi;
    VuePbralpr rien;
    VuePbralpr& v = vue ? *vue : rien;
    const std::string dossier = globals().gcrepexec + "transfert\\";

    enteteJournal();
    preparerTables(dossier);
    compterLesBiens(slot, run, v);
    construireLignes(slot, hooks, suiviDe(v, run));
    preparerPhotos(slot, v, hooks);
    ecrireFichierEtBilan(dossier, run);
    terminerVue(v);
    analyserRejets(hooks);
}

}  // namespace zd
