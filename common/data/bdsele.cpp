#include "common/data/bdsele.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/messages.h"
#include "common/data/texte.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

// The opening clause as use() options. The clause words of the run-time's
// USE that make sense on our engine; anything else is refused, so a clause
// never silently opens a table differently from what the caller wrote.
xbase::UseOptions useOptions(std::string_view clause) {
    xbase::UseOptions o;
    std::istringstream words{plat::text::lowerAscii(clause)};
    std::string w;
    while (words >> w) {
        if (w == "excl" || w == "exclusive" || w == "exclu" || w == "exclus")
            o.exclusive = true;
        else if (w == "shared" || w == "shar" || w == "share")
            o.exclusive = false;
        else if (w == "noupdate" || w == "noup" || w == "noupd")
            o.readOnly = true;
        else if (w == "again" || w == "agai")
            o.again = true;
        else
            throw xbase::Error(xbase::kInvalidArgument,
                               "Unsupported opening clause: " + std::string(clause));
    }
    return o;
}

constexpr std::array<const char*, 40> kTablesQuilvana = {
    "comcompt", "comcompi", "comjour", "comlib",   "commouvt", "commvt",   "comrapp", "hdemande",
    "hkaneau",  "hkbase",   "hkbudg",  "hkcodfac", "hkconso",  "hkfact0",  "hkfact1", "hkfactf",
    "hkfourn",  "hkfpres",  "hkimm",   "hkint",    "hkkrub",   "hklot",    "hkltt",   "hkmentrv",
    "hkprorat", "hkproval", "hkpvcal", "hkqpdeps", "hkqpreca", "hkqptemp", "hkrel",   "hkrelanc",
    "hkrelbud", "hkrelfac", "hkrub",   "hktrav",   "hpmens",   "kconsoli", "kpointe", "virbank"};

bool inListe(const std::string& name) {
    return std::find_if(kTablesQuilvana.begin(), kTablesQuilvana.end(),
                        [&](const char* t) { return name == t; }) != kTablesQuilvana.end();
}

// Rewrites the code-page byte of a closed table file; false when the file
// cannot be written or is not a table.
bool ecrireMarque(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDWR);
    if (fd < 0) return false;
    unsigned char head[32];
    bool ok = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    // A table's first byte is one of the known versions.
    ok = ok && (head[0] == 0x03 || head[0] == 0x30 || head[0] == 0x31 || head[0] == 0x83 ||
                head[0] == 0xF5 || head[0] == 0x8B);
    if (ok) {
        const unsigned char mark = kMarqueCp437;
        ok = ::pwrite(fd, &mark, 1, 29) == 1 && ::fsync(fd) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

void bdsele(std::string_view tcalias, std::string_view tcordre, std::string_view tcrep,
            std::string_view tcexcl) {
    xbase::WorkAreas& w = xbase::workAreas();
    const std::string alias = alltrim(tcalias);
    const std::string path = std::string(tcrep) + alias;
    const bool clause = !alltrim(tcexcl).empty();
    if (w.areaOf(alias) != 0) {
        w.select(alias);
        if (clause) {
            xbase::UseOptions o = useOptions(tcexcl);
            o.alias = alias;
            o.area = xbase::kCurrentArea;
            w.close();  // its record and order go with it
            w.use(path, o);
        }
    } else {
        xbase::UseOptions o = clause ? useOptions(tcexcl) : xbase::UseOptions{};
        o.alias = alias;
        o.area = xbase::kFreeArea;
        o.select = true;
        w.use(path, o);
    }
    const std::string ordre = alltrim(tcordre);
    if (!ordre.empty() && w.areaOf(alias) != 0) xbase::setOrder(ordre, alias);
}

bool bdouvrirConnait(std::string_view tctable) {
    const std::string n = plat::text::lowerAscii(alltrim(tctable));
    return inListe(n) || n == "menu" || n == "comhisto";
}

void bdouvrir(std::string_view tctable) {
    xbase::WorkAreas& w = xbase::workAreas();
    const std::string name = plat::text::lowerAscii(alltrim(tctable));
    if (w.areaOf(name) != 0) {
        w.select(name);
        return;
    }
    w.select(0);
    const Globals& g = globals();
    std::string folder;
    if (inListe(name) || name == "comhisto")
        folder = g.grepquilvana;
    else if (name == "menu")
        folder = g.grepprg;
    else {
        plat::ui::messageBox(plat::text::cp("Il manque le fichier ") + std::string(tctable) +
                             plat::text::cp(" dans la fonction BdOuvrir()"));
        return;
    }
    // comhisto's single-tag index files have no reader in our engine: the
    // table opens in physical order.
    xbase::UseOptions o;
    o.alias = name;
    xbase::WorkArea& area = w.use(folder + name, o);
    xbase::Table* t = area.table;
    if (!t || t->codePage() == kMarqueCp437) return;
    const std::string host = t->path();
    const int number = area.number;
    const bool exclusive = t->exclusive();
    const int previous = w.selected();
    w.close();
    const bool written = ecrireMarque(host);
    xbase::UseOptions again;
    again.alias = name;
    again.area = number;
    again.exclusive = exclusive;
    again.select = true;
    w.use(folder + name, again);
    w.select(previous);
    if (!written)
        plat::ui::boxes().notice(
            plat::text::cp("Impossible de corriger la page de code de ") + name, 2000);
}

DrapeauxOuverture& drapeauxOuverture() {
    static DrapeauxOuverture d;
    return d;
}

void testexcl(int tn_erreur) {
    if (tn_erreur == xbase::kFileInUse) drapeauxOuverture().ll_use_exclu = true;
}

void testuse() {
    drapeauxOuverture().erreur_fichier = true;
}

namespace {

struct Ouverture {
    const char* table;
    bool programme = false;  // from grepprg
    const char* ordre = "";  // order set after the open
    bool courante = true;    // the new area becomes current
};

constexpr Ouverture kOuvertures[] = {
    {"hkencsai"},
    {"hkrembou"},
    {"hkbrouil"},
    {"comcompt"},
    {"comcompi"},
    {"comjour"},
    {"comlib"},
    {"commouvt"},
    {"hdemande"},
    {"oecomeau", false, "", false},
    {"hkbase"},
    {"hkfourn"},
    {"hkimm"},
    {"hkkrub"},
    {"hklot"},
    {"hkloc"},
    {"krelance"},
    {"hkmentrv"},
    {"hkprorat"},
    {"hkproval"},
    {"hkpvcal"},
    {"hkqpdeps"},
    {"hkqpreca"},
    {"hkqptemp"},
    {"hkrelanc"},
    {"hkrelbud"},
    {"hkrelfac"},
    {"hkrub"},
    {"hktrav"},
    {"hktrmvt"},
    {"hktrvech"},
    {"hpmens"},
    {"virbank"},
    {"menu", true},
    {"hkimmex"},
    {"civilite"},
    {"hkindiv"},
    {"champ"},
    {"listdoc"},
    {"hkparfac"},
    {"hkparfal"},
    {"hkfactur"},
    {"hkfacdet"},
    {"hkborvir"},
    {"hkrejet"},
    {"kclotmvt"},
    {"kclotmen"},
    {"hkfactus"},
    {"hkfacdes"},
    {"rappbq"},
    {"rappdeb"},
    {"rappcred"},
    {"kLoi1965"},
    {"HkBat"},
    {"HkContra"},
    {"HkTrvxCe"},
    {"HkPPatvx"},
    {"HkReglt"},
    {"HkBatLst"},
    {"HkCombCe"},
    {"HkEqColl"},
    {"HkTypCtr"},
    {"HkProfes"},
    {"HkAutInf"},
    {"HkSpecia"},
    {"kRefBque"},
    {"hk_srub", false, "sr_code"},
    {"kParEtat", false, "Et_Annexe"},
    {"ComInter"},
    {"kTypTvx"},
};
static_assert(std::size(kOuvertures) == 70);

}  // namespace

void ouverture_fichiers() {
    Globals& g = globals();
    if (!g.goappli) return;
    ApplicationHote& hote = *g.goappli;
    DrapeauxOuverture& d = drapeauxOuverture();
    d = DrapeauxOuverture{};
    xbase::WorkAreas& w = xbase::workAreas();

    for (const char* travail : {"hkencsai", "hkrembou", "hkbrouil"}) {
        d.erreur_fichier = false;
        try {
            xbase::UseOptions o;
            o.exclusive = true;
            o.area = xbase::kFreeArea;
            xbase::WorkArea& a = w.use(g.grepquilvana + travail, o);
            if (a.table) a.table->pack();
            w.close(a.alias);
        } catch (const xbase::Error&) {
            testuse();
        }
    }

    d.ll_use_exclu = false;
    for (const Ouverture& o : kOuvertures) {
        try {
            xbase::UseOptions u;
            u.area = xbase::kFreeArea;
            u.select = o.courante;
            w.use((o.programme ? g.grepprg : g.grepquilvana) + o.table, u);
            if (*o.ordre) xbase::setOrder(o.ordre);
        } catch (const xbase::Error& e) {
            testexcl(e.number());
        }
    }

    if (d.ll_use_exclu) {
        plat::ui::messageBox(definirmessage("A005"), 0, "Avertissement");
        hote.omenu().activew_actived();
        hote.modifiermenugeneral(true);
    }
    d.ll_use_exclu = false;

    // The host's own error program takes over from here (dev.opt keeps none):
    // that handler belongs to the hosting product, not to this library.

    ApplicationHote::GestionIni& ini = hote.pogestionini();
    const std::string fichier = g.grepprg + "quilvana.ini";
    auto vide = [&](const char* cle) { return alltrim(ini.getini("PARAM", cle, fichier)).empty(); };
    if (std::atof(ini.getini("PARAM", "gTVA", fichier).c_str()) == 0) {
        ini.writeini("PARAM", "gTVA", "19.60", fichier);
        ini.writeini("PARAM", "gTVA2", "5.50", fichier);
        ini.writeini("PARAM", "gTVA3", "20.60", fichier);
    }
    if (vide("gsoldeencaiss")) ini.writeini("PARAM", "gsoldeencaiss", "O", fichier);
    struct Defaut {
        const char* cle;
        const char* valeur;
    };
    const Defaut defauts[] = {
        {"gsepareencaiss", "Remise Chèques"},
        {"gcommungencaiss", "Remise Chèques"},
        {"gcommuncencaiss", "Remise Chèques"},
        {"gseparerembou", "Remboursements aux copropriétaires"},
        {"gcommungrembou", "Remboursements aux copropriétaires"},
        {"gcommuncrembou", "Remboursements aux copropriétaires"},
        {"gsepareod", "Opérations diverses"},
        {"gcommungod", "Opérations diverses"},
        {"gcommuncod", "Opérations diverses"},
    };
    for (const Defaut& x : defauts)
        if (vide(x.cle)) ini.writeini("PARAM", x.cle, plat::text::cp(x.valeur), fichier);
}

int64_t sauve_num_enreg(std::string_view tn_nom_table) {
    xbase::WorkAreas& w = xbase::workAreas();
    w.select(alltrim(tn_nom_table));
    xbase::Cursor& c = w.cursor();
    return c.eof() ? 0 : c.recno();
}

void recup_num_enreg(std::string_view tn_nom_table, int64_t tn_enreg_courant) {
    xbase::WorkAreas& w = xbase::workAreas();
    w.select(alltrim(tn_nom_table));
    xbase::Cursor& c = w.cursor();
    if (tn_enreg_courant == 0)
        c.goBottom();
    else
        c.go(tn_enreg_courant);
}

}  // namespace zd
