#include "transfer/pbraltr.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "export/prtrlog.h"
#include "platform/secret/seal.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/pslog.h"
#include "shell/kit/scope.h"
#include "transfer/comptes.h"

namespace zd {

namespace fs = std::filesystem;
using plat::text::cp;

namespace {

Ptransf2* gFenetre = nullptr;

struct PhotoListee {
    std::string nom;  // as listed, upper case
    bool envoye = false;
};

bool existe(const std::string& windowsPath) {
    auto host = plat::winpath::mapper().tryToHost(windowsPath);
    std::error_code ec;
    return host && fs::is_regular_file(*host, ec);
}

// Files of transfert\photo matching *.jpg, by name so every run takes them
// in the same order.
std::vector<PhotoListee> listerPhotos(const std::string& folder) {
    std::vector<PhotoListee> out;
    auto host = plat::winpath::mapper().tryToHost(folder);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) return out;
    for (const auto& e : fs::directory_iterator(*host, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() < 4 || !plat::text::equalsNoCase(name.substr(name.size() - 4), ".jpg"))
            continue;
        if (!e.is_regular_file(ec)) continue;
        out.push_back({name, false});
    }
    std::sort(out.begin(), out.end(),
              [](const PhotoListee& a, const PhotoListee& b) { return a.nom < b.nom; });
    return out;
}

void deuxLogs(const std::string& message) {
    prtrlog(message);
    pslog(message);
}

// Why the last upload failed, under its " -> Echec" line.
void causes(const Ptransf2& fenetre) {
    for (const std::string& l : fenetre.lignesEchec()) deuxLogs(l);
}

std::string cle(const xbase::Cursor& c, std::string_view dest) {
    std::string k(dest);
    int i = c.fieldIndex("dest");
    if (i >= 0 && k.size() < size_t(c.field(i).width)) k.resize(size_t(c.field(i).width), ' ');
    return k;
}

// Seeks dest in the alias's tag dest and checks the row found holds it.
bool chercherDest(std::string_view alias, std::string_view dest) {
    xbase::Cursor& c = xbase::workAreas().cursor(alias);
    if (!xbase::seek(xbase::Value::text(cle(c, dest)), alias)) return false;
    return alltrim(c.get("dest").str()) == alltrim(dest);
}

// The photos that went, into the server photo table.
void majPbralph(const std::vector<PhotoListee>& photos, const std::string& dossierPhotos) {
    if (std::none_of(photos.begin(), photos.end(), [](auto& p) { return p.envoye; })) return;
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved saved(w);
    gsele("tmpbrlph", "dest");
    gsele("pbralph", "dest");
    xbase::Cursor& t = w.cursor("tmpbrlph");
    xbase::Cursor& s = w.cursor("pbralph");
    std::vector<std::pair<int, int>> paires;  // pbralph field, tmpbrlph field
    for (int i = 0; i < int(s.fields().size()); ++i) {
        int j = t.fieldIndex(s.field(i).name);
        if (j >= 0) paires.push_back({i, j});
    }
    for (const PhotoListee& p : photos) {
        if (!p.envoye || !chercherDest("tmpbrlph", p.nom)) continue;
        const std::string code = alltrim(t.get("codemaj").str());
        if (code != "A" && code != "M" && code != "D") continue;
        if (!existe(dossierPhotos + alltrim(t.get("dest").str()))) continue;
        const bool trouve = chercherDest("pbralph", p.nom);
        if (code == "D") {
            if (trouve) {
                s.put("codemaj", xbase::Value::text("D"));
                s.remove();
            }
            continue;
        }
        if (!trouve) s.appendBlank();
        for (auto [a, b] : paires) s.put(a, xbase::conformValue(s.field(a), t.get(b)));
    }
}

// Holds the stored form of the account's password for the run and opens
// it for each connection only.
class PasseCompte {
  public:
    explicit PasseCompte(const xbase::Cursor& c) {
        if (c.fieldIndex("passe") >= 0 && !c.eof()) {
            std::string s = alltrim(c.get("passe").str());
            stocke_ = plat::secret::SecureString(s);
            plat::secret::wipe(s);
        }
    }
    PasseCompte(const PasseCompte&) = delete;
    PasseCompte& operator=(const PasseCompte&) = delete;
    plat::secret::SecureString clair() const {
        return plat::secret::keyStore().unseal(stocke_.view());
    }

  private:
    plat::secret::SecureString stocke_;
};

void banniere() {
    const std::tm now = logNow();
    const std::string etoiles(38, '*');
    prtrlog(etoiles);
    prtrlog("* Transfert du " + logDate(now) + cp(" à ") + logTime(now) + " *");
    prtrlog(etoiles);
}

bool modeSimulation() {
    const Globals& g = globals();
    const bool simulation = ginird("SITE", "SimTr", g.gcrepexec + g.gcinifile) == "O";
    if (simulation) {
        plat::ui::messageBox(cp("Mode simulation de transmission"),
                             int(plat::ui::Buttons::Ok) + int(plat::ui::Icon::Information),
                             cp("Mode Simulation activé"));
        prtrlog(cp("Mode simulation de transmission activé"));
    }
    prtrlog("");
    return simulation;
}

// The clear password never goes into a global: the window asks for it at
// each connection.
void publierCompte(const CompteFtp& compte) {
    Globals& g = globals();
    g.gcbral_adh = compte.adherent;
    g.gcpemrolan = compte.pemrolan ? "O" : "N";
    g.gcbral_ftpsite = compte.site;
    g.gcbral_ftpcompte = compte.compte;
    plat::secret::wipe(g.gcbral_ftppasse);
    g.gcbral_ftpmode = compte.passif ? "P" : "A";
}

void ouvrirFenetre(Ptransf2& fenetre, const PasseCompte& passe, const std::string& part) {
    fenetre.setSourcePasse([&passe] { return passe.clair(); });
    fenetre.ouvrir();
    fenetre.setCaption("Transfert vers " + part + "...");
    fenetre.show();
}

void rapportEtFermeture(Ptransf2& fenetre, const std::string& part) {
    etatRun().gcbralrapporttransfert = fenetre.EdtInfo();
    pslog("Fin de transfert " + part);
    fenetre.show();
    fenetre.close();
}

// What one run sends through its window: the listing file, then the
// photos, then the record of the photos that went.
class Envoi {
  public:
    Envoi(Ptransf2& fenetre, const CompteFtp& compte, bool simulation, const std::string& part,
          std::chrono::milliseconds pause)
        : fenetre_(fenetre),
          simulation_(simulation),
          part_(part),
          pause_(pause),
          adh_(compte.adherent),
          nom_((compte.pemrolan ? adh_ + "@" : std::string()) + "biens.txt"),
          dossier_(globals().gcrepexec + "transfert\\"),
          dossierPhotos_(dossier_ + "photo\\") {}

    void executer() {
        if (!biensAcceptes() || !fichierPresent() || !rejetsAcceptes()) return;
        const std::string base = alltrim(globals().gcbral_ftpbasedir);
        prefixe_ = base.empty() ? std::string() : base + "/";
        std::vector<PhotoListee> photos;
        if (envoyerBiens()) {
            photos = envoyerPhotos();
        } else {
            pslog(cp("Transfert Abandonné suite à l'echec d'envoi du fichier des biens."));
        }
        deconnecterRas();
        majPbralph(photos, dossierPhotos_);
    }

  private:
    bool biensAcceptes() {
        if (etatRun().gnNbValides != 0) return true;
        fenetre_.info(cp("Rien à envoyer !"));
        prtrlog(cp("Pas de biens à envoyer"));
        return false;
    }

    bool fichierPresent() {
        if (existe(dossier_ + nom_)) return true;
        fenetre_.info(cp("Rien à envoyer : fichier transfert\\") + nom_ + cp(" non trouvé."));
        prtrlog("Fichier transfert\\" + nom_ + " inexistant");
        return false;
    }

    // With rejected listings the user decides whether the others go.
    bool rejetsAcceptes() {
        if (etatRun().gnNbNonValides <= 0) return true;
        const int reponse = plat::ui::messageBox(
            cp("Certains biens manquent de renseignements et ne pourront être transférés au "
               "serveur ") +
                part_ + "." + "\r" + "Voulez-vous lancer le transfert ?",
            int(plat::ui::Buttons::YesNo) + int(plat::ui::Icon::Question), "Transfert " + part_);
        if (reponse != plat::ui::Yes) {
            fenetre_.info(cp("Transfert non souhaité."));
            deuxLogs("Il existe des biens 'incomplets' dans " + nom_ + cp(" -> Transfert annulé"));
            return false;
        }
        deuxLogs("Il existe des biens 'incomplets' dans " + nom_ + cp(" -> Transfert forcé"));
        return true;
    }

    bool envoyerBiens() {
        const bool ok =
            simulation_ ||
            fenetre_.FtpSendAsync(prefixe_ + "base/" + adh_ + "/", nom_, dossier_, nom_,
                                  std::atof(alltrim(globals().gctxftp_position).c_str()));
        deuxLogs("Envoi fichier transfert\\" + nom_ + (ok ? " -> OK" : " -> Echec"));
        if (!ok && !simulation_) causes(fenetre_);
        return ok;
    }

    std::vector<PhotoListee> envoyerPhotos() {
        std::vector<PhotoListee> photos = listerPhotos(dossierPhotos_);
        const size_t n = photos.size();
        for (size_t i = 0; i < n; ++i) {
            envoyerPhoto(photos[i], i + 1, n);
            if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
        }
        return photos;
    }

    void envoyerPhoto(PhotoListee& p, size_t rang, size_t n) {
        const std::string petit = lower(alltrim(p.nom));
        if (!existe(dossierPhotos_ + p.nom)) {
            p.envoye = false;
            deuxLogs("Photo inexistante : " + petit);
            return;
        }
        if (simulation_) {
            p.envoye = true;
        } else {
            fenetre_.info("Photo " + std::to_string(rang) + " sur " + std::to_string(n));
            p.envoye = fenetre_.FtpSendAsync(prefixe_ + "photos/" + adh_ + "/", petit,
                                             dossierPhotos_, petit, 0);
        }
        deuxLogs("Envoi photo : " + petit + (p.envoye ? " -> OK" : " -> Echec"));
        if (!p.envoye && !simulation_) causes(fenetre_);
    }

    void deconnecterRas() {
        if (simulation_ || globals().gcbral_ras != "1") return;
        fenetre_.rasdisconnect();
        deuxLogs(cp("Déconnexion RAS"));
    }

    Ptransf2& fenetre_;
    const bool simulation_;
    const std::string part_;
    const std::chrono::milliseconds pause_;
    const std::string adh_, nom_, dossier_, dossierPhotos_;
    std::string prefixe_;
};

}  // namespace

Ptransf2* ofrmbraltr() {
    return gFenetre;
}

void pbraltr(const OptionsTransfert& opts) {
    banniere();
    const bool simulation = modeSimulation();
    xbase::Cursor& ptrsfrt = comptes();
    const CompteFtp compte = compteCourant(ptrsfrt);
    PasseCompte passe(ptrsfrt);
    publierCompte(compte);
    // Only the upload through the FTP class is handled.
    if (globals().gcbral_dll != "3") return;

    std::unique_ptr<Ptransf2> fenetre =
        opts.fenetre ? opts.fenetre() : std::make_unique<Ptransf2>();
    // The run's window is the current one while the run lasts, also when
    // it is left by an exception.
    SwapGuard<Ptransf2*> courante(gFenetre, fenetre.get());
    const std::string part = alltrim(globals().gcpart);
    ouvrirFenetre(*fenetre, passe, part);
    RecoveryUnit("pbraltr").run(
        [&] { Envoi(*fenetre, compte, simulation, part, opts.pause).executer(); });
    rapportEtFermeture(*fenetre, part);
}

}  // namespace zd
