#include "export/photo.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/sqlvariables.h"
#include "export/contexte.h"
#include "export/photo_sources.h"
#include "export/prtrlog.h"
#include "platform/image/image.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/format.h"
#include "platform/xbase/index.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/scope.h"

namespace zd {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

const std::vector<xbase::FieldDef>& champsPhotos() {
    static const std::vector<xbase::FieldDef> f = {
        {"SOURCE", Type::Character, 3, 0},  {"MANDATAIRE", Type::Character, 6, 0},
        {"NUMERO", Type::Character, 15, 0}, {"POS", Type::Character, 2, 0},
        {"PHOTO", Type::Character, 40, 0},  {"DEST", Type::Character, 30, 0},
        {"DT", Type::Date, 8, 0},           {"TAILLE", Type::Numeric, 10, 0},
        {"ENVOI", Type::Numeric, 1, 0},     {"CODEMAJ", Type::Character, 1, 0}};
    return f;
}

std::string colonneMode(int slot) {
    if (slot == 1) return "tr_able_br";
    if (slot >= 2 && slot <= 5) return "tr_able_a" + std::to_string(slot);
    return {};
}

bool nomFichierSur(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

std::optional<std::string> nomServeur(std::string_view adherent, std::string_view reference, int n,
                                      std::string* raison) {
    std::string ref = alltrim(reference);
    std::string dest =
        plat::text::upper(alltrim(adherent) + "@" + ref + "@" + std::to_string(n) + ".JPG");
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        if (raison) *raison = cp(why) + " (" + dest + ")";
        return std::nullopt;
    };
    if (ref.empty()) return refuse("référence du bien vide");
    if (dest.size() > kLargeurDest) return refuse("nom de fichier serveur trop long");
    if (!nomFichierSur(dest)) return refuse("nom de fichier serveur refusé");
    return dest;
}

std::string actionPhoto(double envoi, int pos) {
    if (envoi == 2) return pos == 1 ? "1" : "0";
    if (envoi == 3) return "1";
    return "0";
}

std::string codeMiseAJour(std::string_view action, const PhotoServeur* serveur, const Value& dt,
                          double taille) {
    if (action == "1") {
        if (!serveur) return "A";
        bool same = xbase::compare(serveur->dt, dt, true) == 0 && serveur->taille == taille;
        return same ? "-" : "M";
    }
    return serveur ? "D" : "-";
}

namespace {

const char* const kTmp = "tmpbrlph";

std::string texteN(int n) {
    return std::to_string(n);
}

std::string finDroite(const std::string& s, size_t n) {
    return s.size() > n ? s.substr(s.size() - n) : s;
}

bool estSource(const std::string& s, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (s == c) return true;
    return false;
}

std::string cheminTransfert() {
    return globals().gcrepexec + "transfert\\photo\\";
}

// Size and last-write date (local) of a file, by its directory entry.
bool lireEntree(const std::string& windows, Value& dt, double& taille) {
    struct stat st {};
    if (::stat(plat::winpath::toHost(windows).c_str(), &st) != 0) return false;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    dt = Value::dateYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    taille = static_cast<double>(st.st_size);
    return true;
}

bool fichierExiste(const std::string& windows) {
    std::error_code ec;
    auto host = plat::winpath::mapper().tryToHost(windows);
    return host && std::filesystem::is_regular_file(*host, ec);
}

// Visible rows (SET DELETED and the filter apply).
int64_t compter(xbase::Cursor& c) {
    int64_t n = 0;
    for (c.goTop(); !c.eof(); c.skip()) ++n;
    return n;
}

std::string champ(xbase::Cursor& c, const char* name) {
    return c.get(name).str();
}

}  // namespace

struct PreparationPhotos::Impl {
    const ContextePhotos& ctx;
    explicit Impl(const ContextePhotos& c) : ctx(c) {}

    std::string prefixe;  // listing prefix of the log
    std::string noms[11];
    IndexMemoire images;
    bool imagesLu = false;
    IndexMemoire velco;
    bool velcoLu = false;
    std::unordered_map<std::string, PhotoServeur> serveur;
    bool serveurLu = false;

    void log(const std::string& line) const {
        if (ctx.prtrlog) ctx.prtrlog(line);
    }
    VuePreparation* vue() const { return ctx.vue; }
    void barre(double max, double cnt) const {
        if (!vue()) return;
        vue()->setcntmax(max);
        vue()->setcnt(cnt);
        vue()->affiche();
    }
    xbase::Cursor& tmp() { return xbase::workAreas().cursor(kTmp); }

    void lireVelco() {
        if (velcoLu) return;
        gsele("bralvelc");
        xbase::Cursor& c = xbase::workAreas().cursor("bralvelc");
        int f = c.fieldIndex("numero");
        velco.construire(c, [f](xbase::Cursor& r) { return numeroVelcomira(r.get(f)); });
        velcoLu = true;
    }
    bool allerVelco(const std::string& numero) {
        lireVelco();
        return velco.aller(xbase::workAreas().cursor("bralvelc"), alltrim(numero));
    }
    void lireServeur() {
        if (serveurLu) return;
        gsele("pbralph");
        xbase::Cursor& c = xbase::workAreas().cursor("pbralph");
        int fd = c.fieldIndex("dest"), fdt = c.fieldIndex("dt"), ft = c.fieldIndex("taille");
        for (c.goTop(); !c.eof(); c.skip())
            serveur.emplace(std::string(xbase::trimRight(c.get(fd).str())),
                            PhotoServeur{c.get(fdt), c.get(ft).num()});
        serveurLu = true;
    }

    // tmpbrlbi row of a listing (tag smn), positioned.
    bool allerLigne(const std::string& source, const std::string& mandataire,
                    const std::string& numero) {
        gsele("tmpbrlbi", "smn");
        xbase::Cursor& c = xbase::workAreas().cursor("tmpbrlbi");
        auto width = [&](const char* f) {
            int i = c.fieldIndex(f);
            return i < 0 ? size_t(0) : size_t(c.field(i).width);
        };
        std::string key = xbase::padRight(alltrim(source), width("source")) +
                          xbase::padRight(alltrim(mandataire), width("mandataire")) +
                          xbase::padRight(alltrim(numero), width("numero"));
        ExactScope exact(true);
        return xbase::seek(Value::text(key), "tmpbrlbi");
    }

    static bool sqlLots(const std::string& source) {
        return globals().gcsqldorsemi == "O" && (source == "004" || source == "005");
    }
    static SqlVariables variablesLot(const std::string& mandataire, const std::string& numero) {
        std::string m = alltrim(mandataire);
        SqlVariables v;
        v.set("lcnumero", Value::text(alltrim(numero)));
        v.set("lnarchive", Value::number(0));
        v.set("lcdossier", Value::text(finDroite(m, 3)));
        v.set("lcfolio", Value::text(m.substr(0, 1)));
        return v;
    }
};

PreparationPhotos::PreparationPhotos(const ContextePhotos& ctx) : d_(new Impl(ctx)) {}
PreparationPhotos::~PreparationPhotos() {
    delete d_;
}

bool PreparationPhotos::affaire_tester_existence(const std::string& source,
                                                 const std::string& mandataire,
                                                 const std::string& numero) {
    auto& w = xbase::workAreas();
    const std::string& p = d_->prefixe;
    auto pasDeDossier = [&] {
        d_->log(p + cp(" : PB Répertoire données introuvable"));
        return false;
    };
    auto introuvable = [&] {
        d_->log(p + cp(" : PB Bien introuvable"));
        return false;
    };
    if (estSource(source, {"001", "002", "003"})) {
        auto rep = prpPremierDossier(source + "D");
        if (!rep) return pasDeDossier();
        ouvrirSource(*rep, "ebien", "mandataire");
        xbase::Cursor& e = w.cursor("ebien");
        std::string key = cleEbien(e, mandataire, numero);
        ExactScope inexact(false);
        bool found = xbase::seek(Value::text(key), "ebien") &&
                     alltrim(champ(e, "mandataire")) == alltrim(mandataire) &&
                     alltrim(champ(e, "numero")) == alltrim(numero);
        return found ? true : introuvable();
    }
    if (estSource(source, {"004", "005", "006"})) {
        auto rep = prpDossier(source, "D", mandataire);
        if (!rep) return pasDeDossier();
        if (Impl::sqlLots(source)) {
            SqlVariables v = Impl::variablesLot(mandataire, numero);
            goSQL().sqlexecute(
                "SELECT no_lot2 FROM jolot2 WHERE no_lot2 = ?lcnumero AND Pk_Archive = ?lnarchive "
                "AND Pk_Dossier = ?lcdossier AND Pk_Folio = ?lcfolio",
                "jolot2", true, &v);
            xbase::Cursor& c = w.cursor("jolot2");
            c.goTop();
            bool found = !c.eof();
            w.close("jolot2");
            return found ? true : introuvable();
        }
        ouvrirSource(*rep, "jolot2", "jolot2");
        return chercherNumero("jolot2", "no_lot2", numero) ? true : introuvable();
    }
    if (source == "007") {
        if (!prpPremierDossier("007D")) return pasDeDossier();
        xbase::Cursor& c = w.cursor("images");
        if (!d_->imagesLu) {
            int fa = c.fieldIndex("numeroagence"), fn = c.fieldIndex("numeroaffaire");
            d_->images.construire(c, [fa, fn](xbase::Cursor& r) {
                return std::to_string(entierCle(r.get(fa))) + "|" +
                       std::to_string(entierCle(r.get(fn)));
            });
            d_->imagesLu = true;
        }
        std::string key = std::to_string(entierCle(Value::text(mandataire))) + "|" +
                          std::to_string(entierCle(Value::text(numero)));
        return d_->images.aller(c, key) ? true : introuvable();
    }
    if (source == "009") return d_->allerVelco(numero) ? true : introuvable();
    return false;
}

std::string PreparationPhotos::photo_chemin_renvoyer(const std::string& source, int n) {
    auto& w = xbase::workAreas();
    std::string f = "photo" + texteN(n);
    Value v;
    if (estSource(source, {"001", "002", "003"}))
        v = w.cursor("ebien").get(f);
    else if (estSource(source, {"004", "005", "006"}))
        v = w.cursor("jolot2").get(f);
    else if (source == "007")
        v = w.cursor("images").get("image" + texteN(n));
    else if (source == "009")
        v = w.cursor("bralvelc").get(f);
    if (v.isNull() || !v.isText()) return {};
    return alltrim(v.str());
}

bool PreparationPhotos::photo_tester_existence(const std::string& dossier, const std::string& nom,
                                               int n) {
    std::string debut = "    photo " + texteN(n);
    std::string chemin = dossier + nom;
    bool ok = true;
    if (nom.empty()) {
        d_->log(debut + " : pas de photo");
        ok = false;
    }
    if (nom.empty() || !fichierExiste(chemin)) {
        d_->log(debut + " : fichier inexistant (file) " + chemin);
        ok = false;
    }
    if (chemin.find('~') != std::string::npos) {
        d_->log(debut + " : '~' " + chemin);
        ok = false;
    }
    return ok;
}

void PreparationPhotos::photo_remplir_temporaire(int n, const std::string& source,
                                                 const std::string& mandataire,
                                                 const std::string& numero,
                                                 const std::string& dossier, const std::string& nom,
                                                 double mode) {
    std::string debut = "    photo " + texteN(n);
    Value dt = Value::date(0);
    double taille = 0;
    lireEntree(dossier + nom, dt, taille);

    std::string reference;
    if (estSource(source, {"001", "002", "003"})) {
        xbase::Cursor& e = xbase::workAreas().cursor("ebien");
        if (globals().glfiltreag && d_->ctx.valRub)
            reference = d_->ctx.valRub("003");
        else
            reference = finDroite(champ(e, "mandataire"), 4) + champ(e, "numero");
    } else if (estSource(source, {"004", "005", "006"})) {
        reference = alltrim(mandataire) + alltrim(numero);
    } else if (source == "007") {
        reference = alltrim(numero);
    } else if (source == "009") {
        reference = alltrim(champ(xbase::workAreas().cursor("bralvelc"), "numero"));
    }
    std::string raison;
    auto dest = nomServeur(globals().gcbral_adh, reference, n, &raison);
    if (!dest) {
        d_->log(debut + " : " + raison);
        return;
    }
    // The stored name is read again when the file is made: a cut one
    // would name another file.
    if (nom.size() > kLargeurPhoto) {
        d_->log(debut + cp(" : nom de photo trop long (") + nom + ")");
        return;
    }
    // Modes outside 0-3 send nothing, and envoi stays within its digit.
    double envoi = (mode >= 0 && mode <= 3) ? mode : 0;
    bool exporte = d_->allerLigne(source, mandataire, numero);
    if (!exporte) envoi += 5;
    d_->tmp().appendRecord({Value::text(source), Value::text(mandataire), Value::text(numero),
                            Value::text(texteN(n)), Value::text(nom), Value::text(*dest), dt,
                            Value::number(taille), Value::number(envoi), Value::text(" ")});
    d_->log(debut + (exporte ? cp(" : photo OK") : cp(" : le bien n'est pas à transférer")));
}

void PreparationPhotos::photo_inventaire() {
    auto& w = xbase::workAreas();
    w.close(kTmp);
    std::string base = globals().gcrepexec + "data\\" + kTmp;
    std::error_code ec;
    std::filesystem::remove(plat::winpath::toHost(base + ".cdx"), ec);
    xbase::Table::create(base + ".dbf", champsPhotos());
    xbase::UseOptions o;
    o.alias = kTmp;
    o.exclusive = false;
    o.area = xbase::kFreeArea;
    w.use(base, o);

    std::string colonne = colonneMode(d_->ctx.slot);
    gsele("plsbi");
    xbase::Cursor& reg = w.cursor("plsbi");
    int64_t total = compter(reg);
    int64_t i = 0;
    for (reg.goTop(); !reg.eof(); reg.skip()) {
        ++i;
        d_->barre(4.0 * double(total), double(i));
        std::string source = alltrim(reg.get("source").str());
        std::string mandataire = reg.get("mandataire").str();
        std::string numero = reg.get("numero").str();
        double mode = colonne.empty() ? 0 : reg.get(colonne).num();
        d_->prefixe = source + "." + mandataire + "." + numero;
        RecoveryUnit unit("photo_inventaire");
        unit.run([&] {
            w.close("ebien");
            if (!Impl::sqlLots(source)) w.close("jolot2");
            if (!affaire_tester_existence(source, mandataire, numero)) return;
            auto photos = prpDossierPhotos(source);
            if (!photos) {
                d_->log(d_->prefixe + cp(" : PB Répertoire photo introuvable"));
                return;
            }
            std::vector<std::string> noms(11);
            if (Impl::sqlLots(source)) {
                SqlVariables v = Impl::variablesLot(mandataire, numero);
                goSQL().sqlexecute(
                    "SELECT photo1, photo2, photo3, photo4, photo5, photo6, photo7, photo8, "
                    "photo9, photo10 FROM jolot2 WHERE no_lot2 = ?lcnumero AND Pk_Archive = "
                    "?lnarchive AND Pk_Dossier = ?lcdossier AND Pk_Folio = ?lcfolio",
                    "jolot2", true, &v);
                ClosedAtEnd lot("jolot2");
                w.cursor("jolot2").goTop();
                for (int n = 1; n <= 10; ++n) noms[n] = photo_chemin_renvoyer(source, n);
            } else {
                for (int n = 1; n <= 10; ++n) noms[n] = photo_chemin_renvoyer(source, n);
            }
            d_->log(d_->prefixe);
            for (int n = 1; n <= 10; ++n)
                if (photo_tester_existence(*photos, noms[n], n))
                    photo_remplir_temporaire(n, source, mandataire, numero, *photos, noms[n], mode);
        });
        w.select("plsbi");
    }
    w.close("ebien");
    w.close("jolot2");
}

void PreparationPhotos::photo_action(std::string_view action) {
    xbase::Cursor& t = d_->tmp();
    d_->lireServeur();
    std::string dest(xbase::trimRight(t.get("dest").str()));
    auto it = d_->serveur.find(dest);
    const PhotoServeur* s = it == d_->serveur.end() ? nullptr : &it->second;
    std::string code = codeMiseAJour(action, s, t.get("dt"), t.get("taille").num());
    t.put("codemaj", Value::text(code));
    std::string texte;
    if (action == "1")
        texte = code == "A"   ? cp(" : 'photo 1', envoi création")
                : code == "M" ? cp(" : 'photo 1', envoi mise à jour")
                              : cp(" : 'photo 1', serveur ok");
    else
        texte = code == "D" ? cp(" : 'non ou sans photo', envoi suppression")
                            : cp(" : 'non ou sans photo', serveur ok");
    d_->log(champ(t, "source") + "." + champ(t, "mandataire") + "." + champ(t, "numero") + "." +
            champ(t, "pos") + texte);
}

void PreparationPhotos::photo_definir_action() {
    d_->log(
        cp("* Préparation des photos - détermination du type de mise à jour des photos sur "
           "le serveur"));
    d_->barre(100, 25);
    xbase::indexOn({"dest", "dest", ""}, kTmp);
    xbase::Cursor& t = d_->tmp();
    int64_t n = compter(t), i = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        ++i;
        d_->barre(4.0 * double(n), double(n + i));
        int pos = static_cast<int>(xbase::parseNumber(t.get("pos").str()).value);
        photo_action(actionPhoto(t.get("envoi").num(), pos));
    }
}

void PreparationPhotos::balayage() {
    d_->barre(100, 50);
    auto& w = xbase::workAreas();
    xbase::Cursor& t = d_->tmp();
    std::unordered_set<std::string> ici;
    int fd = t.fieldIndex("dest");
    for (t.goTop(); !t.eof(); t.skip()) ici.insert(std::string(xbase::trimRight(t.get(fd).str())));

    gsele("pbralph");
    xbase::Cursor& s = w.cursor("pbralph");
    std::string compte = plat::text::upper(alltrim(globals().gcbral_adh)) + "@";
    // Field pairs copied by name.
    std::vector<std::pair<int, int>> paires;
    for (int i = 0; i < int(s.fields().size()); ++i) {
        int j = t.fieldIndex(s.field(i).name);
        if (j >= 0) paires.push_back({i, j});
    }
    int sd = s.fieldIndex("dest");
    int64_t n = compter(s), i = 0;
    for (s.goTop(); !s.eof(); s.skip()) {
        ++i;
        d_->barre(4.0 * double(n), double(2 * n + i));
        std::string dest(xbase::trimRight(s.get(sd).str()));
        if (dest.compare(0, compte.size(), compte) != 0 || ici.count(dest)) continue;
        std::vector<Value> row(t.fields().size());
        for (size_t k = 0; k < row.size(); ++k) row[k] = Value::blank(t.field(int(k)).type);
        for (auto [a, b] : paires) row[size_t(b)] = xbase::conformValue(t.field(b), s.get(a));
        row[size_t(t.fieldIndex("envoi"))] = Value::number(3);
        row[size_t(t.fieldIndex("codemaj"))] = Value::text("D");
        t.appendRecord(row);
        ici.insert(dest);
        d_->log(champ(t, "source") + "." + champ(t, "mandataire") + "." + champ(t, "numero") + "." +
                champ(t, "pos") + cp(" : 'serveur', envoi suppression"));
    }
}

void PreparationPhotos::fichiers() {
    d_->log(cp("* Préparation des photos - créations des fichiers de mise à jour des photo"));
    d_->barre(100, 75);
    auto& w = xbase::workAreas();
    plat::winpath::makeFolder(cheminTransfert());
    xbase::setOrder("dest", kTmp);
    xbase::Cursor& t = d_->tmp();
    int64_t n = compter(t), i = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        ++i;
        d_->barre(4.0 * double(n), double(3 * n + i));
        std::string code = alltrim(champ(t, "codemaj"));
        if (code != "A" && code != "M" && code != "D") continue;
        std::string source = alltrim(champ(t, "source"));
        std::string mandataire = champ(t, "mandataire"), numero = champ(t, "numero");
        std::string debut =
            champ(t, "source") + "." + mandataire + "." + numero + "." + champ(t, "pos");
        RecoveryUnit unit("photo_traitement");
        unit.run([&] {
            auto photos = prpDossierPhotos(source);
            if (!photos) return;
            std::string dest = plat::text::upper(alltrim(champ(t, "dest")));
            if (d_->vue()) d_->vue()->lblValRefBien(dest);
            // Names from the server table are checked as well: none may
            // lead out of the folder.
            if (!nomFichierSur(dest)) {
                d_->log(debut + cp(" : nom de fichier serveur refusé (") + dest + ")");
                return;
            }
            std::string cible = cheminTransfert() + dest;
            std::string hote = plat::winpath::toHost(cible);
            std::string texte;
            if (code == "D") {
                texte = cp(" : fichier vide");
                std::ofstream(hote, std::ios::binary | std::ios::trunc);
            } else {
                std::string nom = alltrim(champ(t, "photo"));
                std::string fichier;
                if (source == "009") {
                    int pos = static_cast<int>(xbase::parseNumber(champ(t, "pos")).value);
                    if (!d_->allerVelco(numero)) return;
                    fichier = *photos + photo_chemin_renvoyer("009", pos);
                } else {
                    fichier = *photos + nom;
                }
                if (plat::text::upper(finDroite(nom, 3)) == "JPG") {
                    texte = cp(" : copie fichier");
                    // A failed copy is for the error handler; OK writes the line.
                    RecoveryUnit copie("photo_traitement");
                    copie.run([&] { plat::image::copyFile(plat::winpath::toHost(fichier), hote); });
                } else {
                    texte = cp(" : fichier converti JPG");
                    try {
                        plat::image::convertToJpeg(plat::winpath::toHost(fichier), hote);
                    } catch (const plat::image::ImageError&) {
                        // Told below as a file not made.
                    }
                }
                if (fichierExiste(cible) && d_->allerLigne(source, mandataire, numero))
                    w.cursor("tmpbrlbi").put("photo", Value::logical(true));
            }
            bool ok = fichierExiste(cible);
            d_->log(debut + texte + (ok ? " -> OK" : cp(" -> erreur création fichier")));
        });
    }
}

void photo_traitement(const ContextePhotos& appel) {
    CallLevel level("photo_traitement");
    ContextePhotos ctx = appel;
    if (ctx.slot == 0) ctx.slot = etatRun().gnNocolplsbi;
    if (!ctx.prtrlog) ctx.prtrlog = [](const std::string& s) { prtrlog(s); };
    if (ctx.vue) {
        ctx.vue->lblTraitement(cp("Traitement en cours : Préparation des photos..."));
        ctx.vue->lblBien(cp("Photo : "));
        ctx.vue->setcntmax(100);
        ctx.vue->setcnt(0);
        ctx.vue->affiche();
    }
    auto log = [&](const std::string& s) {
        if (ctx.prtrlog) ctx.prtrlog(s);
    };
    log("");
    log("*");
    log(cp("* Préparation des photos"));
    log("*");
    log(cp("* Préparation des photos - inventaire des photos associées aux biens"));
    // Without a slot there is no mode to read: every photo of the account
    // would be ordered deleted.
    if (colonneMode(ctx.slot).empty()) {
        log(cp("* Préparation des photos - annonceur inconnu, aucune photo préparée"));
        return;
    }
    xbase::WorkAreas::Saved saved(xbase::workAreas());
    PreparationPhotos p(ctx);
    RecoveryUnit unit("photo_traitement");
    if (!unit.run([&] { p.photo_inventaire(); })) return;
    if (!unit.run([&] { p.photo_definir_action(); })) return;
    if (!unit.run([&] { p.balayage(); })) return;
    unit.run([&] { p.fichiers(); });
    if (ctx.vue) {
        ctx.vue->setcntmax(100);
        ctx.vue->setcnt(100);
        ctx.vue->affiche();
    }
}

}  // namespace zd
