#include "common/ui/vcxcmdmaileva.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "common/connectors/telviotables.h"
#include "common/connectors/vekmaileva.h"
#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/sqlcursors.h"
#include "common/data/sqlvariables.h"
#include "common/data/temporaires.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "common/ui/modulecourrier.h"
#include "platform/text/case.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

ModuleCourrier moduleCourrierParDefaut() {
    ModuleCourrier c;
    c.vek_maileva = [](const std::string& produit, const std::string& genre, const std::string& fenetre) {
        vek_maileva(Value::text(produit), genre, Value::text(fenetre));
    };
    return c;
}

ModuleCourrier& moduleCourrier() {
    static ModuleCourrier m = moduleCourrierParDefaut();
    return m;
}

std::string VcxCmdMaileva::gmailevadocaenvoyer, VcxCmdMaileva::gmailevacopro;
std::string VcxCmdMaileva::gFicDestMAILEVA, VcxCmdMaileva::gFicCmdeTelvio;

std::function<std::string()> VcxCmdMaileva::identification = [] {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const char* user = std::getenv("USER");
    return std::string(host) + " # " + (user ? user : "");
};

namespace {

bool on(const std::string& v) {
    return alltrim(v) == "O";
}

std::string enMinuscules(const std::string& s) {
    return plat::text::lower(alltrim(s));
}

// The two columns of the SQL tables, at the end.
std::vector<FieldDef> avecColonnesSql(std::vector<FieldDef> f) {
    if (on(globals().gcsql)) {
        f.push_back({"PK_DOSSIER", Type::Character, 3, 0});
        f.push_back({"PK_FOLIO", Type::Character, 1, 0});
    }
    return f;
}

// A file named "DEV.OPT" in the current folder keeps the work files.
bool garderFichiers() {
    return plat::winpath::fileExists("DEV.OPT");
}

void effacerTable(const std::string& chemin) {
    if (chemin.empty() || garderFichiers()) return;
    for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
        std::error_code ec;
        std::filesystem::remove(plat::winpath::toHost(chemin + ext), ec);
    }
}

std::string derniers150(std::string s) {
    if (s.size() > 150) s = s.substr(s.size() - 150);
    return alltrim(s);
}

}  // namespace

const std::vector<FieldDef>& champsFicDestMaileva() {
    static const std::vector<FieldDef> f = structureFicDestMaileva(false);
    return f;
}

const std::vector<FieldDef>& champsFicCmdeTelvio() {
    static const std::vector<FieldDef> f = structureFicCmdeTelvio(false);
    return f;
}

const std::vector<TagTravail>& tagsFicDestMaileva() {
    static const std::vector<TagTravail> t = {
        {"_Code", "qp_imm+qp_cop+qp_indiv+qp_nom"},
        {"_Nom", "qp_imm+qp_nom+qp_cop+qp_indiv"},
        {"_DatEnv", "DTOS(QP_DATENV)"},
        {"INOCMDE", "AT_NOCMDE"},
        {"ICMDCOP", "ALLTRIM(STR(AT_NOCMDE,15))+qp_cop"},
    };
    return t;
}

const std::vector<TagTravail>& tagsFicCmdeTelvio() {
    static const std::vector<TagTravail> t = {
        {"IETATNO", "AT_ETAT+PADL(ALLTRIM(STR(AT_NOCMDE,15)),10,'0')"},
        {"INOCMDA", "AT_IDCMDE"},
        {"INOCMDK", "AT_NOCMDE"},
    };
    return t;
}

VcxCmdMaileva::VcxCmdMaileva(FenetreImpression* fenetre, QWidget* parent)
    : VcxImgBtn(parent), fenetre_(fenetre) {
    setObjectName(QStringLiteral("CmdMaileva"));
    connect(this, &VcxImgBtn::Click, this,
            [this] { Click(gmailevadocaenvoyer, gmailevacopro); });
}

VcxCmdMaileva::~VcxCmdMaileva() {
    const Globals& g = globals();
    if (on(g.gcmaileva) || on(g.gcTelvioPlus)) {
        // Only the button's own work tables; the history tables stay open.
        auto& w = xbase::workAreas();
        for (auto [alias, chemin] : {std::pair{"FicDestMaileva", &gFicDestMAILEVA},
                                     std::pair{"FicCmdeTelvio", &gFicCmdeTelvio}}) {
            if (w.used(alias)) {
                w.close(alias);
                effacerTable(*chemin);
            }
        }
    }
    if (globalsDeclared_) {
        gmailevadocaenvoyer.clear();
        gmailevacopro.clear();
    }
}

void VcxCmdMaileva::creerTravail(const std::string& alias, const std::string& chemin,
                                 const std::vector<FieldDef>& champs,
                                 const std::vector<TagTravail>& tags) {
    auto& w = xbase::workAreas();
    if (w.used(alias)) {
        // A table of that name already open is emptied and reused.
        if (xbase::Table* tb = w.table(alias)) {
            tb->zap();
        } else {
            xbase::Cursor& cur = w.cursor(alias);
            for (cur.goTop(); !cur.eof(); cur.skip()) cur.remove();
        }
        return;
    }
    xbase::Table::create(chemin + ".dbf", avecColonnesSql(champs));
    xbase::UseOptions o;
    o.alias = alias;
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    w.use(chemin, o);
    for (const TagTravail& tag : tags) xbase::indexOn({tag.nom, tag.cle}, alias);
    xbase::setOrder("", alias);
}

void VcxCmdMaileva::ouvrirHistorique(const std::string& alias, const std::string& fichier,
                                     const std::vector<FieldDef>& champs,
                                     const std::vector<TagTravail>& tags) {
    auto& w = xbase::workAreas();
    if (w.used(alias)) return;
    const std::string chemin = globals().grepdossier + fichier;
    xbase::UseOptions o;
    o.alias = alias;
    o.area = xbase::kFreeArea;
    if (!plat::winpath::fileExists(chemin)) {
        // The first user of the dossier creates it and its tags alone.
        xbase::Table::create(chemin, champs);
        o.exclusive = true;
        w.use(chemin, o);
        for (const TagTravail& tag : tags) xbase::indexOn({tag.nom, tag.cle}, alias);
        w.close(alias);
    }
    o.exclusive = false;
    w.use(chemin, o);
}

void VcxCmdMaileva::Init(const std::string& lcDocAEnvoyer, const std::string& lcCopro) {
    VcxImgBtn::init();
    const Globals& g = globals();
    const bool telvio = on(g.gcTelvioPlus), maileva = on(g.gcmaileva);
    const QString dossier = QStringLiteral("..\\..\\vekcommun\\image\\");
    QString tip, image, grise;
    if (telvio) {
        tip = QStringLiteral("Telvio ");
        image = QStringLiteral("exportertelvio32.png");
        grise = QStringLiteral("exportertelviodisable32.png");
    } else if (maileva) {
        tip = QStringLiteral("Maileva ");
        image = QStringLiteral("exportermaileva32.png");
        grise = QStringLiteral("exportermailevadisable32.png");
    } else {
        tip = QStringLiteral("Export partenaire ");
        image = QStringLiteral("envoimail32.png");
        grise = QStringLiteral("envoimaildisable32.png");
    }
    const bool conv = fenetre_ && enMinuscules(fenetre_->nom()) == "kimpconv";
    tip += conv ? QStringLiteral("(Envoi Courriers ET Mails)")
                : QStringLiteral("(Courriers seulement)");
    setToolTipText(tip);
    setPicture(dossier + image);
    setEnabledPicture(dossier + image);
    setDisabledPicture(dossier + grise);

    if (!((maileva || telvio) && on(g.gcarchive))) {
        setEnabled(false);
        return;
    }
    globalsDeclared_ = true;
    gmailevadocaenvoyer = lcDocAEnvoyer;
    gmailevacopro = lcCopro;
    setEnabled(true);
    gFicDestMAILEVA = DonnerTemporaire();
    creerTravail("FicDestMaileva", gFicDestMAILEVA, champsFicDestMaileva(), tagsFicDestMaileva());
    gFicCmdeTelvio.clear();
    if (telvio) {
        gFicCmdeTelvio = DonnerTemporaire();
        creerTravail("FicCmdeTelvio", gFicCmdeTelvio, champsFicCmdeTelvio(),
                     tagsFicCmdeTelvio());
    }
    if (!on(g.gcsql)) {
        ouvrirHistorique("kmaileva", "kMAILEVA.Dbf", champsFicDestMaileva(),
                         tagsFicDestMaileva());
        if (telvio)
            ouvrirHistorique("kCmdTelvio", "kCmdTelvio.Dbf", champsFicCmdeTelvio(),
                             tagsFicCmdeTelvio());
    }
}

void VcxCmdMaileva::Click(const std::string& lcDocAEnvoyer, const std::string& lcCopro) {
    gmailevadocaenvoyer = lcDocAEnvoyer;
    gmailevacopro = lcCopro;
    _mlancementmaileva(lcDocAEnvoyer, lcCopro);
}

void VcxCmdMaileva::_mlancementmaileva(const std::string& lcDocAEnvoyer,
                                       const std::string& lcCopro) {
    gmailevadocaenvoyer = lcDocAEnvoyer;
    gmailevacopro = lcCopro;
    const Globals& g = globals();
    const bool telvio = on(g.gcTelvioPlus);
    if (!on(g.gcmaileva) && !telvio) return;
    if (telvio && !mtestparamtelvio()) {
        plat::ui::messageBox(
            toCp1252(QString::fromUtf8("Telvio n'est pas complètement paramétré.")),
            int(plat::ui::Icon::Stop), "Paramètres incorrectes");
        return;
    }
    if (!fenetre_) return;
    fenetre_->ApercuImpression("M");
    const std::string nom = enMinuscules(fenetre_->nom());
    if (telvio) {
        if (nom == "kimpconv") {
            if (fenetre_->ktempcoproVide()) {
                plat::ui::messageBox(
                    toCp1252(QString::fromUtf8(
                        "La liste des copropriétaires à extraire n'a pas été sélectionnée.\r"
                        "Vous devez d'abord effectuer cette sélection avant de demander "
                        "l'extraction.")),
                    int(plat::ui::Icon::Exclamation), fenetre_->titreMessages());
                return;
            }
            fenetre_->prTelvio("TELVIOPLUS", fenetre_->pdateag());
        }
        if (productIs("K")) mgencmd();
        auto& w = xbase::workAreas();
        if (!w.used("FicCmdeTelvio") || w.reccount("FicCmdeTelvio") == 0) {
            plat::ui::messageBox(toCp1252(QString::fromUtf8("Aucune commande n'a été créée.")),
                                 int(plat::ui::Icon::Stop), "Envoi impossible");
            return;
        }
    }
    if (!penvoivalide) return;
    ModuleCourrier& mc = moduleCourrier();
    const bool j = productIs("J");
    if (j) {
        if (mc.bibliotheque) {
            mc.bibliotheque("Jged", {}, false);
            mc.bibliotheque("Kged", g.gJVekCommun, true);
        }
        fenetre_->cacher();
    }
    if (mc.vek_maileva) mc.vek_maileva(alltrim(g.glogiciel), "IMPR", nom);
    if (j) {
        if (mc.bibliotheque) {
            mc.bibliotheque("Kged", g.gJVekCommun, false);
            mc.bibliotheque("Jged", {}, true);
        }
        fenetre_->montrer();
    }
}

void VcxCmdMaileva::mgencmd() {
    auto& w = xbase::workAreas();
    if (!w.used("FicDestMaileva") || !w.used("FicCmdeTelvio")) return;
    xbase::WorkAreas::Saved garde(w);
    xbase::Cursor& dest = w.cursor("FicDestMaileva");
    xbase::Cursor& cmd = w.cursor("FicCmdeTelvio");
    const std::string nom = fenetre_ ? enMinuscules(fenetre_->nom()) : std::string();
    std::string type = "4";
    if (nom == "kimpconv") {
        const std::string cp = plat::text::upper(alltrim(fenetre_->ConvPv()));
        type = cp == "CONV" ? "1" : cp == "PV" ? "2" : "";
    } else if (nom == "kimpapp" || nom == "kappexcd" || nom == "kappexci" || nom == "kapptdet" ||
               nom == "kimpprov") {
        type = "3";
    }
    const std::string user = derniers150(identification ? identification() : std::string());
    const std::string ordreAvant = xbase::orderName("FicDestMaileva");
    xbase::setOrder("_Code", "FicDestMaileva");
    long long compteur = 0;
    std::string precedent;
    bool premier = true;
    for (dest.goTop(); !dest.eof(); dest.skip()) {
        const std::string imm = dest.get("QP_IMM").str();
        if (premier || imm != precedent) {
            premier = false;
            precedent = imm;
            ++compteur;
            cmd.appendBlank();
            cmd.put("AT_NOCMDE", Value::number(double(compteur), 15, 0));
            cmd.put("AT_IMM", Value::text(imm));
            cmd.put("AT_USER", Value::text(user));
            cmd.put("AT_TYPCMDE", Value::text(type));
            if (nom == "kimpconv" && w.used("hkimm")) {
                const std::string ordreImm = xbase::orderName("hkimm");
                xbase::setOrder("NUM", "hkimm");
                if (xbase::seek(dest.get("IV_IMM"), "hkimm")) {
                    xbase::Cursor& imm2 = w.cursor("hkimm");
                    const Value date = imm2.get("IM_NOMMELE");
                    if (!date.empty()) {
                        const std::string h = alltrim(imm2.get("IM_AGHEURE").str());
                        const int heure = h.size() >= 2 ? std::atoi(h.substr(0, 2).c_str()) : 0;
                        const int minute =
                            h.size() >= 2 ? std::atoi(h.substr(h.size() - 2).c_str()) : 0;
                        cmd.put("AT_DATIMAG", Value::dateTime(date.julian(),
                                                              (heure * 3600 + minute * 60) * 1000));
                    }
                }
                xbase::setOrder(ordreImm, "hkimm");
            }
            dest.put("IV_NOCMDE", Value::text(std::to_string(compteur)));
        }
        dest.put("AT_NOCMDE", Value::number(double(compteur), 15, 0));
        dest.put("AT_TYPDOC", Value::text("nominative"));
        dest.put("AT_USER", Value::text(user));
    }
    xbase::setOrder(ordreAvant, "FicDestMaileva");
}

bool VcxCmdMaileva::mtestparamtelvio() {
    Globals& g = globals();
    if (!g.goappli) return false;
    const std::string ini = g.grepdossier + "Telvio.ini";
    for (const char* cle : {"URL", "CleAppli", "CleSecrete", "Signature", "OAuth", "CallBack"})
        if (alltrim(g.goappli->pogestionini().getini("PARAM", cle, ini)).empty()) return false;
    if (on(g.gcsql)) {
        SqlVariables v;
        v.set("gcdossier", Value::text(g.gcdossier));
        v.set("gcfolio", Value::text(g.gcfolio));
        const int r = goSQL().sqlexecute(
            "SELECT pk_id FROM kCptTelvio WHERE Pk_Dossier = ?gcdossier AND Pk_Folio = ?gcfolio"
            " AND Pk_Archive = 0",
            "curcpttelvio", true, &v);
        if (r < 0) return false;
        xbase::Cursor* c = sqlCursors().find("curcpttelvio");
        const bool compte = c && c->recordCount() > 0;
        sqlCursors().close("curcpttelvio");
        return compte;
    }
    auto& w = xbase::workAreas();
    return w.used("kCptTelvio") && w.reccount("kCptTelvio") > 0;
}

}  // namespace zd
