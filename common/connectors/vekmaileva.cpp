#include "common/connectors/vekmaileva.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "common/connectors/formulaires.h"
#include "common/connectors/pdf.h"
#include "common/connectors/telvio.h"
#include "common/connectors/vekacces.h"
#include "common/data/globals.h"
#include "common/data/ini.h"
#include "common/data/methodes.h"
#include "common/data/regprofil.h"
#include "common/data/sql.h"
#include "common/data/temporaires.h"
#include "common/data/texte.h"
#include "platform/text/case.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using xbase::FieldDef;
using xbase::Type;

std::shared_ptr<maileva>& constantes() {
    static std::shared_ptr<maileva> m;
    return m;
}

// Files of the work tables, erased when the run ends.
struct Fichiers {
    std::vector<std::string> hotes;
    ~Fichiers() { effacer(); }
    void effacer() {
        for (const auto& h : hotes) {
            std::error_code ec;
            for (const char* ext : {".dbf", ".cdx", ".fpt"})
                fs::remove(fs::path(h).replace_extension(ext), ec);
        }
        hotes.clear();
    }
};
Fichiers& fichiers() {
    static Fichiers f;
    return f;
}

// The current folder in Windows form, with a final backslash.
std::string dossierCourant() {
    std::error_code ec;
    auto w = plat::winpath::fromHost(fs::current_path(ec).string());
    return w ? plat::winpath::addBs(*w) : std::string();
}

bool avecChamp(const std::vector<FieldDef>& f, const char* nom) {
    for (const auto& d : f)
        if (plat::text::equalsNoCase(d.name, nom)) return true;
    return false;
}

// The structure of a dossier table: a query without rows with SQL
// storage, else the table of gvekdossier (left open when garder).
std::vector<FieldDef> structure(const std::string& table, bool garder) {
    Globals& g = globals();
    xbase::WorkAreas& w = xbase::workAreas();
    if (alltrim(g.gcsql) == "O") {
        const std::string curseur = "cur" + table;
        goSQL().sqlexecute("select * from " + sqlQuoteName(table) + " where 1=0", curseur, true);
        std::vector<FieldDef> f = w.cursor(curseur).fields();
        w.close(curseur);
        return f;
    }
    xbase::UseOptions o;
    o.area = xbase::kAliasArea;
    o.alias = table;
    w.use(plat::winpath::addBs(g.gvekdossier) + table, o);
    std::vector<FieldDef> f = w.cursor(table).fields();
    if (!garder) w.close(table);
    return f;
}

struct Tag {
    const char* nom;
    std::string cle;
};

// A new temporary table with these fields and tags, reopened shared
// under its alias; privee: readable by the user only.
void tableTravail(const std::string& alias, std::vector<FieldDef> champs,
                  const std::vector<Tag>& tags, bool privee) {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved saved(w);
    const std::string chemin = DonnerTemporaire();
    w.close(alias);
    xbase::Table::create(chemin + ".dbf", champs);
    const std::string hote = plat::winpath::toHost(chemin + ".dbf");
    fichiers().hotes.push_back(hote);
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.alias = alias;
    o.exclusive = true;
    w.use(chemin, o);
    for (const auto& t : tags) xbase::indexOn({t.nom, t.cle, "", false, false}, alias);
    w.close(alias);
    if (privee)
        for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
            const std::string f = fs::path(hote).replace_extension(ext).string();
            if (fs::exists(f)) ::chmod(f.c_str(), S_IRUSR | S_IWUSR);
        }
    o.exclusive = false;
    w.use(chemin, o);
}

std::string numero(int largeur) {
    return "PADL(ALLTRIM(STR(AT_NOCMDE,15))," + std::to_string(largeur) + ",'0')";
}

void lireDossiersJ(const std::string& ini, const std::string& utilisateur) {
    Globals& g = globals();
    g.gvekdata = systeme("gRepData", ini);
    g.gvekdossier = g.gvekdata + systeme("gcDossier", ini) + "\\";
    g.gvekcommun = g.gvekdata + "Commun\\";
    g.gvekprg = systeme("gRepPrg", ini);
    g.gveketat = systeme("gRepEtat", ini);
    g.gvekimage = systeme("gRepImage", ini);
    g.gvekdoc = g.gvekdata;
    g.gvekutil = utilisateur;
}

// Reads the folders of the product; returns its profile file ("" when
// there is none).
std::string dossiersProduit(char lettre) {
    Globals& g = globals();
    if (lettre == 'K') {
        regprofil('K');
        std::string ini;
        if (g.gsrepuser.empty()) {
            ini = profilQuilvanaParDefaut();
            if (plat::winpath::fileExists(ini)) g.gsrepuser = systeme("gRepUser", ini);
        } else {
            ini = g.gsrepuser + "Kprofile.ini";
        }
        if (!plat::winpath::fileExists(ini)) return {};
        g.gvekdata = systeme("grepquilvana", ini);
        g.gvekdossier = systeme("gRepDossier", ini);
        g.gvekcommun = systeme("gRepCommun", ini);
        g.gvekprg = systeme("gRepPrg", ini);
        g.gveketat = systeme("gRepEtat", ini);
        g.gvekimage = systeme("gRepImage", ini);
        g.gvekdoc = g.gvekdata;
        g.gvekutil = g.gsrepuser;
        return ini;
    }
    std::string& dossier = lettre == 'J' ? g.ggrepuser : g.gprepuser;
    regprofil(lettre == 'J' ? 'J' : 'P');
    const std::string ini = dossier.empty() ? std::string() : dossier + "jprofile.ini";
    g.gvekdossier.clear();
    if (ini.empty() || !plat::winpath::fileExists(ini)) return {};
    lireDossiersJ(ini, dossier);
    return ini;
}

void modeAutonome(char lettre, const std::string& ini) {
    Globals& g = globals();
    const std::string sqlIni = dossierCourant() + "SQL.ini";
    g.gcsql =
        plat::winpath::fileExists(sqlIni) && !alltrim(ginird("PARAM", "database", sqlIni)).empty()
            ? "O"
            : "N";
    g.gcfolio = "G";
    if (g.gcsql == "O") {
        auto s = std::make_shared<sql>();
        auto valeur = [&](const char* cle) {
            return s->sqldecode(alltrim(ginird("PARAM", cle, sqlIni)), "");
        };
        s->serveur = valeur("server");
        s->user = valeur("uid");
        s->mdp = valeur("pwd");
        s->base = valeur("database");
        storeSqlGlobal("goSQL", s);
        storeMethodesGlobal("goSQLm", std::make_shared<Methodes>());
    }
    prinitvarihmtelvio();
    prinitfictelvio();
    if (lettre == 'K') {
        xbase::WorkAreas& w = xbase::workAreas();
        if (!w.used("kdossier")) {
            xbase::WorkAreas::Saved saved(w);
            xbase::UseOptions o;
            o.area = xbase::kFreeArea;
            w.use(dossierCourant() + "kdossier", o);
        }
        if (w.reccount("kdossier") == 0) {
            g.gcdossier.clear();
        } else {
            const std::string& d = g.gvekdossier;
            if (!d.empty() && d.back() == '\\')
                g.gcdossier = d.size() >= 4 ? d.substr(d.size() - 4, 3) : d.substr(0, d.size() - 1);
            else
                g.gcdossier = d.size() >= 3 ? d.substr(d.size() - 3) : d;
        }
    } else if (lettre == 'J') {
        pdf_init_var();
        pdf_init_dll();
        g.gcdossier = systeme("gcDossier", ini);
    }
    setGosession(std::make_shared<RenduPdf>());
    g.gcarchive = "O";
    g.grepprofile = lettre == 'K' ? g.gsrepuser : g.ggrepuser;
    g.grepged = ini.empty() ? std::string() : systeme("grepged", ini);
    if (g.grepged.empty()) {
        g.grepged = g.gdossierdeged;
        if (!ini.empty()) giniwr("SYSTEM", "grepged", g.grepged, ini);
    }
    if (!alltrim(g.grepged).empty() && !plat::winpath::folderExists(g.grepged))
        plat::winpath::makeFolder(g.grepged);
}

void ouvrirFenetre(const std::string& genre, const std::string& parent) {
    Globals& g = globals();
    if (genre == "PARAM") {
        if (alltrim(g.gcmaileva) == "O") ouvrirFormulaire(g.grepscx, "MailevaParam");
        if (alltrim(g.gcTelvioPlus) == "O") ouvrirFormulaire(g.grepscx, "TelvioParam");
    } else if (genre == "IMPR") {
        ouvrirFormulaire(g.grepscx, "MailevaEnvoi",
                         {g.gmailevadocaenvoyer, g.gmailevacopro, xbase::Value::text(parent)});
    } else if (genre == "HISTO") {
        ouvrirFormulaire(g.grepscx, "MailevaHisto");
    } else {
        plat::ui::messageBox("autre formulaire");
    }
}

// gomaileva and goTelvio live while the window is open, whatever happens.
class Objets {
  public:
    Objets() {
        constantes() = std::make_shared<maileva>();
        auto client = std::make_shared<http>();
        client->Init();
        setGoTelvio(std::move(client));
    }
    ~Objets() {
        constantes().reset();
        setGoTelvio(nullptr);
    }
};

}  // namespace

maileva* gomaileva() {
    return constantes().get();
}

std::string& profilQuilvanaParDefaut() {
    static std::string f = "C:\\ZELBOR\\QUILVANA\\Kprofile.ini";
    return f;
}

void effacerTablesTravail() {
    xbase::WorkAreas& w = xbase::workAreas();
    for (const char* a : {"FicDestMaileva", "FicCmdeTelvio", "FicCptTelvio"}) w.close(a);
    fichiers().effacer();
}

void vek_maileva(const xbase::Value& produit, const std::string& genre,
                 const xbase::Value& parentDonne) {
    Globals& g = globals();
    xbase::settings().deleted = true;  // deleted records hidden for the rest of the run
    const std::string code = produit.isText() ? alltrim(produit.str()) : std::string();
    char lettre =
        code.empty() ? ' ' : char(plat::text::upperByte(static_cast<unsigned char>(code[0])));
    if (lettre == 'L') lettre = 'J';
    g.glogiciel = std::string(1, lettre);
    g.gsrepuser.clear();
    g.ggrepuser.clear();
    g.gprepuser.clear();
    const std::string ini = dossiersProduit(lettre);

    Objets objets;
    const std::string parent = parentDonne.isText() ? alltrim(parentDonne.str()) : std::string();
    if (parent == "aucun") modeAutonome(lettre, ini);
    if (!ini.empty()) ouvrirFenetre(genre, parent);
}

void prinitvarihmtelvio() {
    Globals& g = globals();
    std::string* communs[] = {
        &g.ginttextevi,      &g.gintfondvi,       &g.ginttextesaisi,     &g.gintfondsaisi,
        &g.ginttexteinac,    &g.gintfondinac,     &g.gintcouleurlignsel, &g.ginttraitligncol,
        &g.gintcouleurtexte, &g.gintcbotextevi,   &g.gintcbofondvi,      &g.gintcbotextesaisi,
        &g.gintcbofondsaisi, &g.gintcbotexteinac, &g.gintcbofondinac,    &g.gintlabel,
        &g.gintlignenonsel,  &g.ginttextenonsel,  &g.gintfondonglet,     &g.gintfondbloc};
    const char* cles[] = {
        "IntTexteVi",   "IntFondVi",         "IntTexteSaisi",   "IntFondSaisi",    "IntTexteInac",
        "IntFondInac",  "IntCouleurLignSel", "IntTraitLigncol", "IntCouleurTexte", "IntCboTexteVi",
        "IntCboFondVi", "IntCboTexteSaisi",  "IntCboFondSaisi", "IntCboTexteInac", "IntCboFondInac",
        "IntLabel",     "IntLigneNonSel",    "IntTexteNonSel",  "IntFondOnglet",   "IntFondBloc"};
    for (auto* v : communs) v->clear();
    g.gintecranfond.clear();
    g.gintfondheader.clear();
    g.ginttexteheader.clear();
    g.gstypechamp.clear();
    std::string fichier;
    if (alltrim(g.glogiciel) == "K") {
        fichier = g.gsrepuser + "kuser.ini";
        g.grepuser = g.gsrepuser;
        g.gintecranfond = ginird("INTERFACE", "IntEcranFond", fichier);
        g.gintfondheader = ginird("INTERFACE", "IntFondHeader", fichier);
        g.ginttexteheader = ginird("INTERFACE", "IntTexteHeader", fichier);
    } else {
        fichier = g.ggrepuser + "juser.ini";
        g.grepuser = g.ggrepuser;
        g.gintfondecran = ginird("INTERFACE", "IntFondEcran", fichier);
    }
    for (size_t i = 0; i < std::size(cles); ++i)
        *communs[i] = ginird("INTERFACE", cles[i], fichier);
    g.gstypechamp = ginird("PARAM", "gsTypeChamp", fichier);
    if (alltrim(g.gstypechamp).empty()) g.gstypechamp = "1";
}

void prinitfictelvio() {
    Globals& g = globals();
    const bool k = alltrim(g.glogiciel) == "K";
    const bool tables = alltrim(g.gcsql) != "O";
    xbase::WorkAreas& w = xbase::workAreas();
    if (k) {
        xbase::UseOptions o;
        o.area = xbase::kAliasArea;
        o.alias = "hkimm";
        w.use(plat::winpath::addBs(g.gvekdossier) + "hkimm", o);
    }

    std::vector<FieldDef> dest = structure("kmaileva", false);
    if (!avecChamp(dest, "AT_RECNO")) dest.push_back({"AT_RECNO", Type::Numeric, 12, 0});
    dest.push_back({"AT_DOSSIER", Type::Character, 3, 0});
    dest.push_back({"IV_DOSSIER", Type::Character, 3, 0});
    std::vector<Tag> tagsDest;
    if (k)
        tagsDest = {{"_code", "QP_IMM+QP_COP+QP_INDIV+QP_NOM"},
                    {"_nom", "QP_IMM+QP_NOM+QP_COP+QP_INDIV"},
                    {"idossier", "AT_DOSSIER+" + numero(15) + "+QP_IMM+QP_COP+QP_INDIV+QP_NOM"}};
    else
        // The order number without its leading zeros, padded so that every
        // key has the same length.
        tagsDest = {{"_code", "QP_COP+QP_INDIV+QP_NOM"},
                    {"_nom", "QP_NOM+QP_COP+QP_INDIV"},
                    {"icmdcop", "PADR(ALLTRIM(STR(AT_NOCMDE,15)),15)+QP_COP"},
                    {"idossier", "AT_DOSSIER+" + numero(15) + "+QP_COP"}};
    tagsDest.push_back({"_datenv", "QP_DATENV"});
    tagsDest.push_back({"inocmde", "AT_NOCMDE"});
    tagsDest.push_back({"idoscode", "AT_DOSSIER+" + numero(15)});
    tableTravail("FicDestMaileva", dest, tagsDest, false);

    std::vector<FieldDef> cmde = structure("kCmdTelvio", false);
    cmde.push_back({"AT_DOSSIER", Type::Character, 3, 0});
    tableTravail("FicCmdeTelvio", cmde,
                 {{"IETATNO", "AT_ETAT+" + numero(10)},
                  {"INOCMDA", "AT_IDCMDE"},
                  {"INOCMDK", "AT_NOCMDE"},
                  {"idossier", "AT_DOSSIER+" + numero(15)}},
                 false);

    if (tables) {
        xbase::UseOptions o;
        o.area = xbase::kAliasArea;
        o.alias = "kIDTelvio";
        w.use(plat::winpath::addBs(g.gvekdossier) + "kIDTelvio", o);
    }
    w.close("kCptTelvio");
    std::vector<FieldDef> cpt = structure("kCptTelvio", tables);
    cpt.push_back({"DOSSIER", Type::Character, 3, 0});
    tableTravail("FicCptTelvio", cpt, {{"idossier", "DOSSIER+NOM"}}, true);
}

}  // namespace zd
