#include "common/data/stdvek.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/data/bdsele.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/progression.h"
#include "common/data/temporaires.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/query.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using plat::text::cp;
using xbase::Value;

// A field of the current record of alias, trimmed.
std::string champ(std::string_view alias, std::string_view nom) {
    return alltrim(xbase::workAreas().cursor(alias).get(nom).str());
}

// Host path of a file named in Windows form or relative to the current folder.
std::string cheminHote(const std::string& nom) {
    if (plat::winpath::isAbsolute(nom)) return plat::winpath::toHost(nom);
    std::string relatif = nom;
    for (char& c : relatif)
        if (c == '\\') c = '/';
    return (std::filesystem::current_path() / relatif).string();
}

std::function<std::time_t()>& horloge() {
    static std::function<std::time_t()> h;
    return h;
}

std::time_t maintenant() {
    return horloge() ? horloge()() : std::time(nullptr);
}

std::tm tmDepuis(const Value& t) {
    std::tm tm{};
    int y, m, d;
    xbase::ymdFromJulian(t.julian(), y, m, d);
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    if (t.type() == xbase::Type::DateTime) {
        const int s = t.msOfDay() / 1000;
        tm.tm_hour = s / 3600;
        tm.tm_min = s / 60 % 60;
        tm.tm_sec = s % 60;
    }
    tm.tm_isdst = -1;
    return tm;
}

Value valeurDepuis(const std::tm& tm) {
    return Value::dateTime(xbase::julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                           (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000);
}

bool vide(const Value& t) {
    return t.isNull() || t.julian() == 0;
}

// The local moment t as seconds of the epoch; t empty: now.
std::time_t moment(const Value& t) {
    if (vide(t)) return maintenant();
    std::tm tm = tmDepuis(t);
    return std::mktime(&tm);
}

// Seeks key in alias on its tag; true when found.
bool chercher(std::string_view alias, std::string_view tag, const std::string& cle) {
    xbase::setOrder(tag, alias);
    return xbase::seek(Value::text(cle), alias);
}

}  // namespace

void ecriredansfichier(std::string_view texte, bool titre, std::string_view fichier) {
    std::string nom = alltrim(fichier);
    if (nom.empty()) nom = kLogGest;
    std::string hote;
    try {
        hote = cheminHote(nom);
    } catch (const std::exception&) {
        return;
    }
    const bool existe = std::filesystem::exists(hote);
    std::ofstream out(hote, std::ios::binary | std::ios::app);
    if (!out) return;
    std::string s;
    if (!existe && !titre) {
        const std::string etoiles(nom.size() + 4, '*');
        s += etoiles + "\r\n* " + nom + " *\r\n" + etoiles + "\r\n \r\n";
    }
    if (texte.empty()) {
        s += " \r\n";
    } else if (!titre) {
        s += std::string(texte) + "\r\n";
    } else {
        const std::string etoiles(texte.size() + 6, '*');
        s += " \r\n" + etoiles + "\r\n*  " + std::string(texte) + "  *\r\n" + etoiles + "\r\n";
    }
    out << s;
}

void setHorlogeLocale(std::function<std::time_t()> h) {
    horloge() = std::move(h);
}

int GetTimeZone(const Value& t) {
    const std::time_t m = moment(t);
    std::tm local{};
    localtime_r(&m, &local);
    return int(-local.tm_gmtoff / 60);
}

Value GetUtcTime(const Value& t) {
    const std::time_t m = moment(t);
    std::tm utc{};
    gmtime_r(&m, &utc);
    return valeurDepuis(utc);
}

int64_t secondesDepuis1970(const Value& t) {
    const int64_t jours = int64_t(t.julian()) - xbase::julianFromYmd(1970, 1, 1);
    return jours * 86400 + (t.type() == xbase::Type::DateTime ? t.msOfDay() / 1000 : 0);
}

double CharToBin(std::string_view octets) {
    double n = 0, poids = 1;
    for (size_t i = 0; i < octets.size() && i < 8; ++i, poids *= 256)
        n += static_cast<unsigned char>(octets[i]) * poids;
    return n;
}

std::string calcul_bic(std::string_view banque, std::string_view guichet) {
    auto& w = xbase::workAreas();
    w.select("ribcode");
    if (xbase::seek(Value::text(std::string(banque) + std::string(guichet)), "ribcode"))
        return w.cursor("ribcode").get("bic").str();
    w.select("ribcodes");
    if (xbase::seek(Value::text(std::string(banque)), "ribcodes"))
        return w.cursor("ribcodes").get("bic").str();
    return {};
}

std::string VerifieNumeroTelephone(std::string_view numero) {
    std::string n = alltrim(numero);
    if (n.empty()) return n;
    std::string propre;
    for (char c : n)
        if (c != '-' && c != '.' && c != ' ' && c != '/' && c != '\\') propre += c;
    if (propre.size() < 10) propre.insert(0, 10 - propre.size(), '0');
    return propre;
}

void affecte(SqlVariables& portee, std::string_view nom, Value valeur) {
    portee.set(nom, std::move(valeur));
}

std::string donnerintervenants(std::string_view prop_, std::string_view lot_,
                               std::string_view loc_, std::string_view cl_,
                               std::string_view four_, std::string_view gestion_,
                               std::string_view trav_) {
    Globals& g = globals();
    const std::string prop = alltrim(prop_), lot = alltrim(lot_), loc = alltrim(loc_), cl = alltrim(cl_),
                      four = alltrim(four_), gestion = alltrim(gestion_);
    const std::string produit = g.glogiciel;
    std::string resultat;
    std::string separateur;
    auto ajouter = [&](const std::string& ligne) {
        if (!resultat.empty()) resultat += separateur;
        resultat += ligne;
    };
    if (produit == "J" || produit == "L") {
        separateur = "\r ";
        if (!prop.empty() && chercher("joprop", "joprop", prop))
            ajouter("Prop. : " + champ("joprop", "nom_prop") + " " + champ("joprop", "prnom_prop"));
        if (!lot.empty() && chercher("jolot", "jolot", lot))
            ajouter("Lot : " + champ("jolot", "adresse1"));
        if (!loc.empty() && chercher("joloc", "joloc", loc))
            ajouter("Loc. : " + champ("joloc", "nom_loc") + " " + champ("joloc", "pr_nom"));
        if (!cl.empty() && chercher("joloc2", "joloc2", cl))
            ajouter("CL : " + champ("joloc2", "nom_loc") + " " + champ("joloc2", "pr_nom"));
        if (!four.empty() && chercher("jofourn", "focode", four))
            ajouter("Four. : " + champ("jofourn", "fonom") + " " + champ("jofourn", "forais"));
        if (!gestion.empty() && chercher("utilisateurs", "login", gestion)) {
            bool garder = gestion == "ADMIN";
            if (!garder) {
                const double id = xbase::workAreas().cursor("utilisateurs").get("u_id").num();
                const std::string cle = xbase::strNumber(id, 10, 0) + produit +
                                        g.gvekdossier.substr(0, 3);
                garder = chercher("utilisateurs_dossiers", "dos", cle);
            }
            if (garder)
                ajouter("Gestion. : " + champ("utilisateurs", "u_nom") + " " +
                        champ("utilisateurs", "u_prenom"));
        }
    } else if (produit == "K") {
        separateur = "\r";
        const std::string trav = alltrim(trav_);
        if (!gestion.empty() && chercher("KUTILISA", "CODE", gestion))
            ajouter("Gestion. : " + champ("KUTILISA", "u_nom") + " " +
                    champ("KUTILISA", "u_prenom"));
        if (!lot.empty() && chercher("HKIMM", "NUM", lot))
            ajouter(cp("Copropriété : ") + champ("HKIMM", "im_nom"));
        if (!prop.empty() && chercher("Hdemande", "ToutNum", "O" + prop))
            ajouter(cp("Copropriétaire : ") + champ("Hdemande", "de_nom") + " " +
                    champ("Hdemande", "g_prenom"));
        if (!loc.empty() && chercher("HkContra", "Ct_Num", lot + loc))
            ajouter("Contrat : " + champ("HkContra", "ct_ref"));
        if (!cl.empty() && chercher("hkBat", "Bt_Bat", lot + cl))
            ajouter(cp("Bâtiment : ") + champ("hkBat", "bt_bat") + " - " + champ("hkBat", "bt_lib"));
        if (!trav.empty() && chercher("hkTrav", "Tv_Trv", lot + trav)) {
            std::string lib = xbase::workAreas().cursor("hkTrav").get("tv_lib").str().substr(0, 40);
            for (size_t p; (p = lib.find("\r\n")) != std::string::npos;) lib.replace(p, 2, " ");
            ajouter("Travaux : " + champ("hkTrav", "tv_trav") + " - " +
                    plat::text::upper(alltrim(lib)));
        }
        if (!four.empty() && chercher("hkFourn", "Num", four))
            ajouter("Four. : " + champ("hkFourn", "fonom") + " - " + champ("hkFourn", "forais"));
    }
    g.gligne1 = resultat;
    return resultat;
}

void ouverturejofourn(std::string_view table, std::string_view dossier,
                      std::string_view clause) {
    auto& w = xbase::workAreas();
    const std::string temporaire = DonnerTemporaire() + ".dbf";
    const std::string rep(dossier);
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.alias = "Fournisseur_Entier";
    w.use(rep + std::string(table), o);
    o.alias = "JLiaison";
    w.use(rep + "jfourdos", o);

    // The link rows that are not deleted: every supplier code they name,
    // and those of the current dossier.
    std::vector<std::string> lies, duDossier;
    xbase::Cursor& liens = w.cursor("JLiaison");
    const std::string code = alltrim(globals().gcdossier);
    for (int64_t r = 1; r <= liens.recordCount(); ++r) {
        liens.position(r);
        if (liens.deleted()) continue;
        std::string f(xbase::trimRight(liens.get("Code_Four").str()));
        if (alltrim(liens.get("Code_Dos").str()) == code) duDossier.push_back(f);
        lies.push_back(std::move(f));
    }
    auto contient = [](const std::vector<std::string>& v, std::string_view s) {
        for (const auto& e : v)
            if (e == s) return true;
        return false;
    };
    xbase::Query(w.cursor("Fournisseur_Entier"))
        .where([&](xbase::Cursor& c) {
            const xbase::Value v = c.get("Focode");
            const std::string_view f = xbase::trimRight(v.str());
            return !contient(lies, f) || contient(duDossier, f);
        })
        .intoTable(temporaire);

    xbase::UseOptions j;
    j.area = xbase::kFreeArea;
    j.alias = "JoFourn";
    j.select = true;
    if (plat::text::lower(clause).find("excl") != std::string::npos) j.exclusive = true;
    w.use(temporaire, j);
    for (const char* tag : {"forais", "fonom", "focode"})
        xbase::indexOn({tag, plat::text::upper(tag), "", false, false}, "JoFourn");
    w.close("Fournisseur_Entier");
    w.close("JLiaison");
    w.select("JoFourn");
}

namespace stdvek {

namespace {

std::function<std::unique_ptr<ThermoVek>()>& fabrique() {
    static std::function<std::unique_ptr<ThermoVek>()> f;
    return f;
}

std::unique_ptr<ThermoVek>& fenetre() {
    static std::unique_ptr<ThermoVek> w;
    return w;
}

void liberer() {
    if (!fenetre()) return;
    std::unique_ptr<ThermoVek> partant = std::move(fenetre());
    partant->hide();
    partant->release();
}

}  // namespace

ThermoVek* othermo() {
    return fenetre().get();
}

void setFabriqueThermoVek(std::function<std::unique_ptr<ThermoVek>()> f) {
    fabrique() = std::move(f);
}

void thermo_creer() {
    thermo_creer(cp("Recherche en cours"));
}

void thermo_creer(std::string_view caption, std::optional<double> etapes) {
    liberer();
    fenetre() = fabrique() ? fabrique()() : std::make_unique<ThermoVek>();
    ThermoVek& w = *fenetre();
    w.setLabelProcess(std::string(caption));
    w.setNboccmax(etapes ? int(*etapes) : 500);
    w.show();
    w.setNbocc(1);
    pointeurSouris(Pointeur::Sablier);
}

void thermo_caption(std::string_view caption, std::optional<double> ligne) {
    ThermoVek* w = othermo();
    if (!w) return;
    if (ligne && *ligne == 2)
        w->setLabelProcess2(std::string(caption));
    else
        w->setLabelProcess(std::string(caption));
}

void thermo_skip() {
    if (ThermoVek* w = othermo()) w->pas();
}

void thermo_detruire() {
    if (!othermo()) return;
    liberer();
    pointeurSouris(Pointeur::Defaut);
}

bool ordreFichiersIndex(std::string_view alias, std::string_view ordre,
                        std::string_view dossier) {
    const std::string o = plat::text::upper(ordre);
    if (plat::text::upper(alias).find("JOQUITT") != std::string::npos) return false;
    if (o.find(',') != std::string::npos || o.find("IDX") != std::string::npos) return true;
    if (alltrim(ordre).empty()) return false;
    return plat::winpath::fileExists(std::string(dossier) + alltrim(ordre) + ".IDX");
}

void bdsele(std::string_view alias, std::string_view ordre, std::string_view dossier,
            std::string_view clause) {
    auto& w = xbase::workAreas();
    const bool fournisseurs = plat::text::upper(alltrim(alias)) == "JOFOURN" && globals().gmulti;
    const bool ouvert = w.areaOf(alias) != 0;
    const bool fichiersIndex = ordreFichiersIndex(alias, ordre, dossier);
    if (fournisseurs && (!ouvert || !alltrim(clause).empty())) {
        w.close(alias);
        ouverturejofourn(alias, dossier, clause);
    } else {
        // Separate single-tag index files have no reader in our engine: such
        // a table opens in physical order.
        zd::bdsele(alias, fichiersIndex ? std::string_view{} : ordre, dossier, clause);
        return;
    }
    if (!fichiersIndex && !alltrim(ordre).empty()) xbase::setOrder(alltrim(ordre), "JoFourn");
}

void testexcl(int erreur, bool sansMessage) {
    if (erreur != 1705 && erreur != 114) return;
    drapeauxOuverture().ll_use_exclu = true;
    const std::string& titre = globals().nomappli;
    const int code = int(plat::ui::Icon::Exclamation);
    if (erreur == 1705) {
        if (!sansMessage)
            plat::ui::messageBox(cp("Un autre utilisateur a déjà lancé ce module."), code, titre);
    } else {
        plat::ui::messageBox(cp("Ce module ne peut être lancé.") + "\r" +
                                 cp("veuillez lancer la réorganisation des fichiers."),
                             code, titre);
    }
}

void edition(const std::string& commande, bool normalSize, const EditionSource& source) {
    if (alltrim(commande).empty()) return;
    const bool maximise = commande.find("print") == std::string::npos && !normalSize;
    executerRapport(commande, {}, maximise, source);
}

void suppression_accents(std::string_view fichier) {
    Suppression_Accents(fichier, false);
}

}  // namespace stdvek

}  // namespace zd
