// The sending run of the Telvio client and the statistics report that
// follows each forwarded order.
#include <ctime>

#include "common/connectors/telvio.h"
#include "common/data/assistance.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/ini.h"
#include "common/data/progression.h"
#include "common/data/sql.h"
#include "platform/net/soap.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using plat::text::cp;

constexpr const char* kCommandes = "FicCmdeTelvio";
constexpr const char* kDocuments = "FicDestMaileva";
constexpr int kEssais = 3;


std::string decimal(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string padZeros(double v, size_t width) {
    std::string d = decimal(v);
    if (d.size() < width) d.insert(0, width - d.size(), '0');
    return d;
}

xbase::Value maintenant() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int32_t jd = xbase::julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return xbase::Value::dateTime(jd, ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000);
}

xbase::Cursor& table(const char* alias) {
    return xbase::workAreas().cursor(alias);
}

std::string texte(xbase::Cursor& c, std::string_view name) {
    const xbase::Value v = c.get(name);
    return v.isNull() ? std::string() : v.str();
}

double nombre(xbase::Cursor& c, std::string_view name) {
    const xbase::Value v = c.get(name);
    return v.isNull() ? 0 : v.num();
}

void mettre(xbase::Cursor& c, std::string_view name, const xbase::Value& v) {
    c.put(name, v);
}

// The documents of the current order, by the run's mode and the product.
struct Documents {
    bool autonome, produitK;
    std::string dossier, imm;
    double numero;

    template <class F>
    void parcourir(F&& f) const {
        xbase::Cursor& d = table(kDocuments);
        std::string tag, cle;
        if (autonome) {
            tag = "idossier";
            cle = dossier + padZeros(numero, 15) + (produitK ? imm : std::string());
        } else if (produitK) {
            tag = "_Code";
            cle = imm;
        } else {
            tag = "icmdcop";
            cle = decimal(numero);
        }
        xbase::setOrder(tag, kDocuments);
        if (!xbase::seek(xbase::Value::text(cle), kDocuments, false)) return;
        for (; !d.eof(); d.skip()) {
            bool dedans;
            if (autonome)
                dedans = texte(d, "AT_DOSSIER") == dossier && nombre(d, "AT_NOCMDE") == numero &&
                         (!produitK || texte(d, "QP_IMM") == imm);
            else if (produitK)
                dedans = texte(d, "QP_IMM") == imm;
            else {
                // The key begins with the number in decimal: order 10's
                // documents sort before order 1's, so those of other orders
                // sharing the prefix are passed over, not taken for the end.
                if (decimal(nombre(d, "AT_NOCMDE")).rfind(cle, 0) != 0) break;
                if (nombre(d, "AT_NOCMDE") != numero) continue;
                dedans = true;
            }
            if (!dedans) break;
            if (!f(d)) break;
        }
    }
};

std::string utilisateur() {
    const std::string poste = sqlEnvironment().workstation ? sqlEnvironment().workstation() : std::string();
    return plat::text::upper(alltrim(poste));
}

double dernierNumero() {
    const Globals& g = globals();
    if (g.gcsql == "O") {
        SqlVariables vars;
        vars.set("gcdossier", xbase::Value::text(g.gcdossier));
        vars.set("gcfolio", xbase::Value::text(g.gcfolio));
        const char* curseur = "curDernierTelvio";
        goSQL().sqlexecute(
            "SELECT MAX(at_nocmde) AS dernier FROM kCmdTelvio WHERE Pk_Dossier = ?gcdossier AND "
            "Pk_Folio = ?gcfolio AND Pk_Archive = 0",
            curseur, false, &vars);
        double n = 0;
        if (xbase::Cursor* c = sqlCursors().find(curseur)) {
            c->goTop();
            if (!c->eof()) n = nombre(*c, "DERNIER");
        }
        sqlCursors().close(curseur);
        return n;
    }
    xbase::WorkAreas& w = xbase::workAreas();
    if (!w.used("kCmdTelvio")) {
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.alias = "kCmdTelvio";
        w.use(g.gvekdossier + "kCmdTelvio", o);
    }
    xbase::WorkAreas::Saved keep(w);
    xbase::setOrder("INOCMDK", "kCmdTelvio");
    xbase::Cursor& c = w.cursor("kCmdTelvio");
    c.goBottom();
    return c.eof() ? 0 : nombre(c, "AT_NOCMDE");
}

// Token and token secret of the current order's account; empty when none.
std::pair<std::string, std::string> compte(bool autonome) {
    xbase::Cursor& cmd = table(kCommandes);
    const Globals& g = globals();
    const std::string libelle = texte(cmd, "AT_COMPTE");
    const auto lire = [](xbase::Cursor& c) {
        return std::pair{alltrim(texte(c, "TOKEN")), alltrim(texte(c, "TOKENS"))};
    };
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved keep(w);
    if (autonome) {
        xbase::setOrder("idossier", "FicCptTelvio");
        if (xbase::seek(xbase::Value::text(texte(cmd, "AT_DOSSIER") + xbase::padRight(libelle, 100)),
                        "FicCptTelvio", false))
            return lire(w.cursor("FicCptTelvio"));
        return {};
    }
    if (g.gcsql == "O") {
        SqlVariables vars;
        vars.set("lccompte", xbase::Value::text(alltrim(libelle)));
        vars.set("gcdossier", xbase::Value::text(g.gcdossier));
        vars.set("gcfolio", xbase::Value::text(g.gcfolio));
        const char* curseur = "curCptTelvio";
        goSQL().sqlexecute(
            "SELECT token, tokens FROM kCptTelvio WHERE LTRIM(RTRIM(nom)) = ?lccompte AND "
            "Pk_Dossier = ?gcdossier AND Pk_Folio = ?gcfolio AND Pk_Archive = 0",
            curseur, false, &vars);
        std::pair<std::string, std::string> r;
        if (xbase::Cursor* c = sqlCursors().find(curseur)) {
            c->goTop();
            if (!c->eof()) r = lire(*c);
        }
        sqlCursors().close(curseur);
        return r;
    }
    if (!w.used("kCptTelvio")) return {};
    if (xbase::seek(xbase::Value::text(xbase::padRight(libelle, 100)), "kCptTelvio", false))
        return lire(w.cursor("kCptTelvio"));
    return {};
}

bool refusee(const TelvioReponse& r) {
    if (r.has("code")) return true;
    return r.has("success") && plat::text::upper(alltrim(r.text("success"))) == "FALSE";
}

FenetreEnvoiTelvio& fenetreEnvoi(const std::string& nom) {
    FenetreEnvoiTelvio* fenetre = trouverFenetreTelvio(nom);
    if (!fenetre)
        throw xbase::Error(xbase::kAliasNotFound, cp("Fenêtre d'envoi introuvable : ") + nom);
    return *fenetre;
}

// One order of the run: where its documents are and what sending them
// counted for the statistics report.
struct Commande {
    std::string imm, dossierLog;
    bool parDossier = false;
    Documents docs{};
    double ancien = 0;
    bool echec = false;
    int envoyes = 0, changements = 0, anonymes = 0, nominatifs = 0;
    std::string dernierCop, typeCommande;
};

// The sending run ("T": send now, else defer) over every order of the work
// table, as the sending window asked it.
class EnvoiTelvio {
  public:
    EnvoiTelvio(http& client, const std::string& genre, const std::string& nomFenetre)
        : h_(client),
          g_(globals()),
          user_(utilisateur()),
          client_(alltrim(ginird("VERSION", "gtneilcon", g_.gvekprg + "version.ini"))),
          metier_(g_.glogiciel == "K" ? "Syndic" : cp("Gérance")),
          produitK_(alltrim(g_.glogiciel) == "K"),
          fenetre_(fenetreEnvoi(nomFenetre)),
          autonome_(plat::text::upper(alltrim(fenetre_.pFormParent)) == "AUCUN"),
          panneau_(plat::text::upper(alltrim(nomFenetre)) == "MAILEVAENVOI"),
          envoi_(genre == "T") {}

    bool executer();

  private:
    void message(const std::string& m1, const std::string& m2);
    void traiterCommande(xbase::Cursor& cmd);
    Commande lireCommande(xbase::Cursor& cmd);
    bool documentChoisi(const Commande& c) const;
    bool creerCommande(xbase::Cursor& cmd, Commande& c);
    void noterCommandeCreee(xbase::Cursor& cmd, Commande& c, const TelvioReponse& r);
    bool retirerOptionAbsente(const TelvioReponse& r, const Commande& c);
    void numeroterCommandeDifferee(xbase::Cursor& cmd, Commande& c);
    void traiterDocuments(xbase::Cursor& cmd, Commande& c);
    bool traiterDocument(xbase::Cursor& cmd, Commande& c, xbase::Cursor& d);
    bool envoyerDocument(xbase::Cursor& cmd, Commande& c, xbase::Cursor& d,
                         const std::string& fichier);
    void renumeroterDocuments(xbase::Cursor& cmd, const Commande& c);
    bool transmettreCommande(xbase::Cursor& cmd, const Commande& c, const std::string& id);
    void supprimerCommande(xbase::Cursor& cmd, const Commande& c, const std::string& id);
    void terminer();

    http& h_;
    const Globals& g_;
    const std::string user_;
    bool resultat_ = true;
    const std::string client_, metier_;
    const bool produitK_;
    FenetreEnvoiTelvio& fenetre_;
    const bool autonome_, panneau_, envoi_;
    double dernier_ = 0;  // the last order number given out
};

// Only the window named MailevaEnvoi shows the run's progress.
void EnvoiTelvio::message(const std::string& m1, const std::string& m2) {
    if (!panneau_) return;
    fenetre_.mess.message = m1;
    fenetre_.mess.message2 = m2;
}

bool EnvoiTelvio::executer() {
    pointeurSouris(Pointeur::Sablier);
    struct RetourPointeur {
        ~RetourPointeur() { pointeurSouris(Pointeur::Defaut); }
    } retour;
    if (panneau_) {
        fenetre_.mess.titre = "Transfert HTTP en cours ... Veuillez patienter";
        fenetre_.mess.visible = true;
    }
    dernier_ = autonome_ ? 0 : dernierNumero();
    xbase::Cursor& cmd = table(kCommandes);
    xbase::setOrder(autonome_ ? "idossier" : "", kCommandes);
    for (cmd.goTop(); !cmd.eof(); cmd.skip()) traiterCommande(cmd);
    terminer();
    return resultat_;
}

void EnvoiTelvio::traiterCommande(xbase::Cursor& cmd) {
    Commande c = lireCommande(cmd);
    if (envoi_) {
        if (!documentChoisi(c)) return;  // nothing to send: state and number stay
        if (!creerCommande(cmd, c)) {
            resultat_ = false;
            return;
        }
    } else {
        numeroterCommandeDifferee(cmd, c);
    }
    traiterDocuments(cmd, c);
    if (!autonome_) renumeroterDocuments(cmd, c);
    const std::string id = decimal(nombre(cmd, "AT_IDCMDE"));
    if (envoi_ && !c.echec && c.envoyes > 0 && !transmettreCommande(cmd, c, id)) c.echec = true;
    if (c.echec) supprimerCommande(cmd, c, id);
}

// The order's account takes effect, and in window mode the order records
// who sends it and how.
Commande EnvoiTelvio::lireCommande(xbase::Cursor& cmd) {
    Commande c;
    c.imm = texte(cmd, "AT_IMM");
    c.dossierLog = autonome_ ? alltrim(texte(cmd, "AT_DOSSIER")) : std::string();
    // The older copy finds accounts and documents as in window mode.
    c.parDossier = autonome_ && !h_.ancienne();
    const auto [token, secret] = compte(c.parDossier);
    h_.pAccesToken = token;
    h_.pAccesSecret = secret;
    if (!autonome_) {
        mettre(cmd, "AT_DIFFERE", xbase::Value::text(envoi_ ? "N" : "O"));
        mettre(cmd, "AT_USER", xbase::Value::text(user_));
    }
    c.docs =
        Documents{c.parDossier, produitK_, c.parDossier ? texte(cmd, "AT_DOSSIER") : std::string(),
                  c.imm, nombre(cmd, "AT_NOCMDE")};
    c.ancien = c.docs.numero;
    return c;
}

bool EnvoiTelvio::documentChoisi(const Commande& c) const {
    bool choisi = false;
    c.docs.parcourir([&](xbase::Cursor& d) {
        choisi = d.get("SELECTION").boolean();
        return !choisi;
    });
    return choisi;
}

// The order is created at the service, with up to three tries.
bool EnvoiTelvio::creerCommande(xbase::Cursor& cmd, Commande& c) {
    message(cp("Création d'une commande en cours ..."), fenetre_.mess.message2);
    if (c.parDossier && fenetre_.pbMultiDossier)
        h_.lireParametres(g_.gvekdata + alltrim(texte(cmd, "AT_DOSSIER")) + "\\Telvio.ini");
    for (int essai = 0; essai < kEssais;) {
        TelvioReponse r = h_.mcreatecmd();
        if (h_.ancienne() ? !r.has("code") : !refusee(r)) {
            noterCommandeCreee(cmd, c, r);
            return true;
        }
        if (h_.ancienne()) {
            // Each refusal is logged as it comes; no retry without
            // paper or stamp.
            h_.mlog(r, "Create commande", c.imm, "", "", c.dossierLog);
            if (++essai == kEssais) mettre(cmd, "AT_ETAT", xbase::Value::text("I"));
            continue;
        }
        if (!r.has("code")) r.set("code", 0);
        if (!r.has("message")) r.set("message", "Erreur de structure du JSON.");
        ++essai;
        if (essai == kEssais) {
            mettre(cmd, "AT_ETAT", xbase::Value::text("I"));
            h_.mlog(r, "Create commande", c.imm, "", "", c.dossierLog);
            return false;
        }
        if (retirerOptionAbsente(r, c)) --essai;
    }
    return false;
}

void EnvoiTelvio::noterCommandeCreee(xbase::Cursor& cmd, Commande& c, const TelvioReponse& r) {
    const std::string id = r.text("order_id");
    message("", cp("Création de la commande n° ") + id + cp(" réussie."));
    c.ancien = nombre(cmd, "AT_NOCMDE");
    if (!autonome_) {
        dernier_ += 1;
        mettre(cmd, "AT_NOCMDE", xbase::Value::number(dernier_, 15, 0));
        mettre(cmd, "AT_DATNEW", maintenant());
    }
    mettre(cmd, "AT_IDCMDE", xbase::Value::number(r.number("order_id").value_or(0), 15, 0));
    mettre(cmd, "AT_ETAT", xbase::Value::text("T"));
    c.typeCommande = texte(cmd, "AT_TYPCMDE");
}

// A refusal for a paper or stamp the service lacks drops that option for
// the rest of the run; the try it cost is given back.
bool EnvoiTelvio::retirerOptionAbsente(const TelvioReponse& r, const Commande& c) {
    if (r.number("code").value_or(0) != 400) return false;
    const std::string m = plat::text::upper(r.text("message"));
    // A refusal whose flag is set already is a plain refusal: uncounted it
    // would be tried for ever.
    bool retirer = false;
    if (m.find("_PAPER  WAS NOT FOUND IN THE HAY") != std::string::npos && !h_.pbPaperDisabled) {
        h_.pbPaperDisabled = true;
        h_.mlog(r, "Create commande", c.imm, "", "", c.dossierLog);
        retirer = true;
    }
    if (m.find("_STAMP  WAS NOT FOUND IN THE HAY") != std::string::npos && !h_.pbStampDisabled) {
        h_.pbStampDisabled = true;
        h_.mlog(r, "Create commande", c.imm, "", "", c.dossierLog);
        retirer = true;
    }
    return retirer;
}

void EnvoiTelvio::numeroterCommandeDifferee(xbase::Cursor& cmd, Commande& c) {
    c.ancien = nombre(cmd, "AT_NOCMDE");
    dernier_ += 1;
    mettre(cmd, "AT_NOCMDE", xbase::Value::number(dernier_, 15, 0));
    mettre(cmd, "AT_DATNEW", maintenant());
    mettre(cmd, "AT_ETAT", xbase::Value::text("D"));
}

// The documents of the order as it was numbered before this run; the walk
// stops at the first upload that fails.
void EnvoiTelvio::traiterDocuments(xbase::Cursor& cmd, Commande& c) {
    c.docs.numero = c.ancien;
    c.docs.parcourir([&](xbase::Cursor& d) { return traiterDocument(cmd, c, d); });
}

bool EnvoiTelvio::traiterDocument(xbase::Cursor& cmd, Commande& c, xbase::Cursor& d) {
    if (!autonome_) {
        mettre(d, "AT_DIFFERE", xbase::Value::text(envoi_ ? "N" : "O"));
        mettre(d, "AT_USER", xbase::Value::text(user_));
    }
    if (!d.get("SELECTION").boolean()) return true;
    const std::string fichier = alltrim(texte(d, "QP_FICPJ"));
    if (!plat::winpath::fileExists(fichier)) {
        mettre(d, "SELECTION", xbase::Value::logical(false));
        return true;
    }
    if (!envoi_) {
        mettre(d, "AT_ETAT", xbase::Value::text("D"));
        return true;
    }
    return envoyerDocument(cmd, c, d, fichier);
}

bool EnvoiTelvio::envoyerDocument(xbase::Cursor& cmd, Commande& c, xbase::Cursor& d,
                                  const std::string& fichier) {
    message(cp("Création d'un document en cours ..."), fenetre_.mess.message2);
    const TelvioReponse r = h_.mcreatedoc();
    if (r.has("code")) {
        mettre(d, "AT_ETAT", xbase::Value::text("I"));
        h_.mlog(r, "Create document", c.imm, decimal(nombre(cmd, "AT_IDCMDE")), fichier,
                c.dossierLog);
        c.echec = true;
        return false;
    }
    message("", cp("Création du document n° ") + r.text("document_id") + cp(" de la commande n° ") +
                    decimal(nombre(cmd, "AT_IDCMDE")) + cp(" réussie."));
    mettre(d, "AT_IDDOC", xbase::Value::number(r.number("document_id").value_or(0), 15, 0));
    mettre(d, "AT_ETAT", xbase::Value::text("T"));
    const std::string cop = texte(d, "QP_COP");
    if (c.envoyes > 0 && cop != c.dernierCop) ++c.changements;
    c.dernierCop = cop;
    const std::string type = alltrim(texte(d, "AT_TYPDOC"));
    if (type == "anonymous") ++c.anonymes;
    if (type == "nominative") ++c.nominatifs;
    ++c.envoyes;
    return true;
}

// Renumbered after the walk, which follows the old numbers.
void EnvoiTelvio::renumeroterDocuments(xbase::Cursor& cmd, const Commande& c) {
    xbase::Cursor& d = table(kDocuments);
    xbase::setOrder("", kDocuments);
    const double numero = nombre(cmd, "AT_NOCMDE");
    for (d.goTop(); !d.eof(); d.skip()) {
        const bool siens =
            produitK_ ? texte(d, "QP_IMM") == c.imm : nombre(d, "AT_NOCMDE") == c.ancien;
        if (siens) mettre(d, "AT_NOCMDE", xbase::Value::number(numero, 15, 0));
    }
}

// The filled order is forwarded, with up to three tries; each forwarded
// order is reported to the statistics service.
bool EnvoiTelvio::transmettreCommande(xbase::Cursor& cmd, const Commande& c,
                                      const std::string& id) {
    message(cp("Envoi de la commande n° ") + id + " en cours ...", fenetre_.mess.message2);
    for (int essai = 0; essai < kEssais; ++essai) {
        const TelvioReponse r = h_.mforwardcmd(id);
        if (!r.has("code")) {
            message("", cp("Envoi de la commande n° ") + id + cp(" réussi."));
            mettre(cmd, "AT_DATENV", maintenant());
            mettre(cmd, "AT_ETAT", xbase::Value::text("T"));
            h_.menvoiinfostelvio(client_, metier_, c.typeCommande, c.envoyes, c.changements,
                                 c.anonymes, c.nominatifs, id);
            return true;
        }
        mettre(cmd, "AT_ETAT", xbase::Value::text("I"));
        h_.mlog(r, "Forward commande", c.imm, id, "", c.dossierLog);
    }
    return false;
}

void EnvoiTelvio::supprimerCommande(xbase::Cursor& cmd, const Commande& c, const std::string& id) {
    resultat_ = false;
    const TelvioReponse r = h_.mdeletecmd(nombre(cmd, "AT_IDCMDE"));
    if (r.has("code")) h_.mlog(r, "Delete commande", c.imm, id, "", c.dossierLog);
}

void EnvoiTelvio::terminer() {
    if (panneau_) fenetre_.mess.titre = cp("Traitement terminé.");
    if (!envoi_ || !resultat_) return;
    plat::ui::MessageBoxRequest box;
    box.text = cp("Envoi terminé avec succès");
    box.title = "Telvio";
    box.icon = plat::ui::Icon::Information;
    plat::ui::boxes().messageBox(box);
}

}  // namespace

bool http::menvoitelvio(const std::string& genre, const std::string& nomFenetre,
                        const std::string&) {
    EnvoiTelvio envoi(*this, genre, nomFenetre);
    return envoi.executer();
}

void http::menvoiinfostelvio(const std::string& client, const std::string& metier,
                             const std::string& typeCommande, int documents, int changements,
                             int anonymes, int nominatifs, const std::string& idCommande) {
    Globals& g = globals();
    std::string erreur;
    try {
        const std::string reponse = plat::net::soapCall(
            g.gvekprg + "WSDL_TelvioInfo.xml", "SetTelvioData",
            {client, metier, typeCommande, std::to_string(documents), std::to_string(changements),
             std::to_string(anonymes), std::to_string(nominatifs), idCommande});
        if (reponse == "OK") return;
        erreur = "Err_message : " + reponse;
    } catch (const plat::net::SoapError& e) {
        erreur = "Err_numero : " + std::to_string(e.number()) + "\rErr_message : " + e.what();
    } catch (const std::exception& e) {
        erreur = "Err_numero : 0\rErr_message : " + std::string(e.what());
    }
    std::string corps = cp("N° client : ") + client + "\r" + cp("Métier : ") + metier + "\r" +
                        cp("N° de commande : ") + idCommande + "\r" + "Type de commande : " +
                        typeCommande + "\r" + "Nombre de documents : " + std::to_string(documents) + "\r";
    if (alltrim(g.glogiciel) == "K")
        corps += cp("Nombre de copropriétaires : ") + std::to_string(changements) + "\r" +
                 "Nombre de documents anonymes : " + std::to_string(anonymes) + "\r" +
                 "Nombre de documents nominatifs : " + std::to_string(nominatifs) + "\r";
    else
        corps += "Nombre de tiers : " + std::to_string(changements) + "\r";
    corps += "\r" + erreur;
    g.gcobjmail = "TELVIO : Erreur webservice - client " + client;
    g.gcmsgmail = corps;
    EnvoiEmail(g.gcmailsupporttelvio);
}

}  // namespace zd
