#include "export/pssel.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "export/contexte.h"
#include "export/frmsel.h"
#include "export/selection.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/format.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/kthermo.h"

namespace zd {

using plat::text::cp;
using xbase::Cursor;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

namespace {

std::string champ(Cursor& c, std::string_view nom) {
    int f = c.fieldIndex(nom);
    return f < 0 ? std::string() : texteValeur(c.get(f));
}

double nombre(const Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return v.num();
    if (v.isText()) return xbase::parseNumber(v.str()).value;
    return 0;
}

void poser(Cursor& c, int f, const Value& v) {
    if (f >= 0) c.put(f, xbase::conformValue(c.field(f), v));
}

void poserTexte(Cursor& c, int f, std::string_view s) {
    poser(c, f, Value::text(std::string(s)));
}

std::string padl0(std::string_view s, size_t n) {
    std::string t = alltrim(s);
    if (t.size() < n) t.insert(0, n - t.size(), '0');
    return t.substr(0, n);
}

bool estSource(const std::string& s, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (s == c) return true;
    return false;
}

// A key padded to the width of the alias's field, as the tags hold it.
std::string aLargeur(std::string_view alias, std::string_view champNom, std::string_view s) {
    Cursor& c = xbase::workAreas().cursor(alias);
    int f = c.fieldIndex(champNom);
    if (f < 0 || c.field(f).type != Type::Character) return std::string(s);
    return xbase::padRight(s, size_t(std::max(c.field(f).width, 0)));
}

// SQL rows of one table kept for the whole pass, by lot (or owner) number,
// dossier and folio.
struct CacheSql {
    bool charge = false;
    std::unordered_map<std::string, std::vector<Value>> lignes;
    std::vector<std::string> noms;

    const std::vector<Value>* trouver(const std::string& numero, const std::string& dossier) const {
        std::string d = dossier.size() > 3 ? dossier.substr(dossier.size() - 3) : dossier;
        std::string folio = dossier.substr(0, 1);
        auto it = lignes.find(alltrim(numero) + '\x1f' + d + '\x1f' + folio);
        return it == lignes.end() ? nullptr : &it->second;
    }
    Value get(const std::vector<Value>& r, std::string_view nom) const {
        for (size_t i = 0; i < noms.size(); ++i)
            if (plat::text::equalsNoCase(noms[i], nom)) return r[i];
        return {};
    }
};

class Description {
  public:
    Description() {
        Cursor& t = xbase::workAreas().cursor("tmpsel");
        for (const char* n : {"tr", "vendeur", "genre", "grlib", "prix", "mandat", "avancemnt"})
            f_[n] = t.fieldIndex(n);
        sql_ = globals().gcsqldorsemi != "N";
    }

    void passe() {
        auto& w = xbase::workAreas();
        Cursor& t = w.cursor("tmpsel");
        const int fSource = t.fieldIndex("source"), fMand = t.fieldIndex("mandataire"),
                  fNumk = t.fieldIndex("numk");
        // smn order: source + mandataire + numk, bytes compared unsigned.
        std::vector<std::pair<std::string, int64_t>> ordre;
        ordre.reserve(size_t(t.recordCount()));
        for (t.goTop(); !t.eof(); t.skip())
            ordre.emplace_back(
                texteValeur(t.get(fSource)) + texteValeur(t.get(fMand)) + texteValeur(t.get(fNumk)),
                t.recno());
        std::stable_sort(ordre.begin(), ordre.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [cle, recno] : ordre) {
            t.go(recno);
            std::string source = alltrim(texteValeur(t.get(fSource)));
            std::string dossier = alltrim(texteValeur(t.get(fMand)));
            std::string numero = alltrim(texteValeur(t.get(fNumk)));
            std::string groupe = source + dossier;
            if (groupe != groupe_ && groupe != echoue_) {
                fermerGroupe(source);
                bool ouvert = false;
                // A package table that cannot be opened is told once; its
                // rows stay empty and the selection goes on.
                if (!RecoveryUnit("pssel").run([&] { ouvert = ouvrirGroupe(source, dossier); }))
                    echoue_ = groupe;
                groupe_ = ouvert ? groupe : std::string("\x01");
            }
            if (groupe_ != groupe) continue;  // no folder: fields stay empty
            RecoveryUnit("pssel").run([&] { decrire(t, source, dossier, numero); });
        }
        fermerGroupe("");
        for (const char* a : {"jolot", "jolot2", "joprop"}) w.close(a);
    }

  private:
    void fermerGroupe(const std::string& nouvelle) {
        auto& w = xbase::workAreas();
        for (const char* a : {"ebien", "evb", "hklot", "hdemande"}) w.close(a);
        if (!sql_ || nouvelle == "006" || nouvelle.empty())
            for (const char* a : {"jolot", "jolot2", "joprop"}) {
                // The fetched SQL rows are ours, not the area's.
                w.close(a);
            }
        hklot_.clear();
    }

    // The rep of the first prp row whose key begins with prefix.
    std::optional<std::string> dossierPrp(const std::string& prefixe) {
        gsele("prp", "code");
        if (!seekPrefixe("prp", prefixe)) return std::nullopt;
        return alltrim(champ(xbase::workAreas().cursor("prp"), "rep"));
    }

    bool ouvrirGroupe(const std::string& source, const std::string& dossier) {
        auto& w = xbase::workAreas();
        if (estSource(source, {"001", "002", "003"})) {
            auto rep = dossierPrp(source + "D");
            if (!rep) return false;
            ouvrirSource(*rep, "ebien", "mandataire");
            ouvrirSource(*rep, "evb", "vbcodgenre");
        } else if (estSource(source, {"004", "005", "006"})) {
            auto rep = dossierPrp(source + "D" + dossier);
            if (!rep) return false;
            if (!sql_ || source == "006") {
                ouvrirSource(*rep, "jolot", "jolot");
                ouvrirSource(*rep, "jolot2", "jolot2");
                ouvrirSource(*rep, "joprop", "joprop");
            }
            gsele("pgrbral", "ov_g");
        } else if (source == "007") {
            if (w.areaOf("affaire") == 0) return false;
            if (!affaireIndexe_) indexerAffaire();
        } else if (source == "009") {
            gsele("bralvelc", "bien");
        } else if (source == "010") {
            auto rep = dossierPrp("010D" + dossier);
            if (!rep) return false;
            ouvrirSource(*rep, "hklot", "lt_lot");
            ouvrirSource(*rep, "hdemande", "_k_num");
            indexerHklot();
        }
        return true;
    }

    void decrire(Cursor& t, const std::string& source, const std::string& dossier,
                 const std::string& numero) {
        if (estSource(source, {"001", "002", "003"}))
            decrireOvrin(t, dossier, numero);
        else if (estSource(source, {"004", "005", "006"}))
            decrireLot(t, source, dossier, numero);
        else if (source == "007")
            decrireAffaire(t, dossier, numero);
        else if (source == "009")
            decrireVelcomira(t, numero);
        else if (source == "010")
            decrireLot010(t, numero);
    }

    void texteChamp(Cursor& t, const char* n, std::string_view s) { poserTexte(t, f_[n], s); }
    void prix(Cursor& t, double v) { poser(t, f_["prix"], Value::number(v, 13, 2)); }

    void introuvable(Cursor& t, bool vendeur = true) {
        texteChamp(t, "avancemnt", "RET");
        texteChamp(t, "genre", "?");
        texteChamp(t, "grlib", "?");
        prix(t, 0);
        if (vendeur) texteChamp(t, "vendeur", "?");
    }

    void decrireOvrin(Cursor& t, const std::string& dossier, const std::string& numero) {
        auto& w = xbase::workAreas();
        if (!seekEgal("ebien", Value::text(aLargeur("ebien", "mandataire", dossier) + numero)))
            return;
        Cursor& eb = w.cursor("ebien");
        std::string tt = plat::text::lower(alltrim(champ(eb, "type_trans")));
        const char* tr = "?";
        if (tt.empty() || tt.find("vente") != std::string::npos)
            tr = "V";
        else if (tt.find("location") != std::string::npos && tt.find("saison") == std::string::npos)
            tr = "L";
        else if (tt.find("saison") != std::string::npos)
            tr = "S";
        texteChamp(t, "tr", tr);
        std::string genre = champ(eb, "genre");
        texteChamp(t, "genre", genre);
        if (seekEgal("evb", Value::text(rtrim(genre))))
            texteChamp(t, "grlib", champ(w.cursor("evb"), "vblibelle"));
        else
            texteChamp(t, "grlib", "?");
        texteChamp(t, "avancemnt", champ(eb, "avancemnt"));
        texteChamp(t, "vendeur", champ(eb, "nom"));
        texteChamp(t, "mandat", alltrim(champ(eb, "mandat")));
        prix(t, nombre(eb.get("prix")));
    }

    void chargerSql(CacheSql& cache, const char* table, const char* colonnes, const char* cle) {
        if (cache.charge) return;
        cache.charge = true;
        auto& w = xbase::workAreas();
        xbase::WorkAreas::Saved garde(w);
        std::string alias = table;
        // Fixed statement: no value of the data reaches its text.
        goSQL().sqlexecute(
            std::string("SELECT ") + colonnes + " FROM " + table + " WHERE pk_archive = 0", alias,
            true);
        if (w.areaOf(alias) == 0) return;
        Cursor& c = w.cursor(alias);
        for (const FieldDef& f : c.fields()) cache.noms.push_back(f.name);
        const int fCle = c.fieldIndex(cle), fD = c.fieldIndex("pk_dossier"),
                  fF = c.fieldIndex("pk_folio");
        for (c.goTop(); !c.eof(); c.skip()) {
            std::vector<Value> r;
            for (int i = 0; i < int(c.fields().size()); ++i) r.push_back(c.get(i));
            std::string k = alltrim(texteValeur(fCle >= 0 ? c.get(fCle) : Value())) + '\x1f' +
                            alltrim(texteValeur(fD >= 0 ? c.get(fD) : Value())) + '\x1f' +
                            alltrim(texteValeur(fF >= 0 ? c.get(fF) : Value()));
            cache.lignes.emplace(std::move(k), std::move(r));  // the first row wins
        }
        w.close(alias);
    }

    void decrireLot(Cursor& t, const std::string& source, const std::string& dossier,
                    const std::string& numero) {
        auto& w = xbase::workAreas();
        const bool sql = sql_ && source != "006";
        texteChamp(t, "tr", "L");  // found or not
        Value mandat, nosProp;
        if (sql) {
            chargerSql(jolot_, "jolot", "num_mandat, nos_prop, no_lot, pk_dossier, pk_folio",
                       "no_lot");
            const auto* r = jolot_.trouver(numero, dossier);
            if (!r) return introuvable(t);
            mandat = jolot_.get(*r, "num_mandat");
            nosProp = jolot_.get(*r, "nos_prop");
        } else {
            if (!seekEgal("jolot", Value::text(numero))) return introuvable(t);
            Cursor& lot = w.cursor("jolot");
            mandat = lot.get("num_mandat");
            nosProp = lot.get("nos_prop");
        }
        texteChamp(t, "mandat", alltrim(texteValeur(mandat)));
        // Lot detail.
        std::optional<Value> dispo, typeLoca, loyer;
        if (sql) {
            chargerSql(jolot2_, "jolot2", "dispo, type_loca, loyech, no_lot2, pk_dossier, pk_folio",
                       "no_lot2");
            if (const auto* r = jolot2_.trouver(numero, dossier)) {
                dispo = jolot2_.get(*r, "dispo");
                typeLoca = jolot2_.get(*r, "type_loca");
                loyer = jolot2_.get(*r, "loyech");
            }
        } else if (seekEgal("jolot2", Value::text(numero))) {
            Cursor& d = w.cursor("jolot2");
            dispo = d.get("dispo");
            typeLoca = d.get("type_loca");
            loyer = d.get("loyech");
        }
        if (!dispo) {
            introuvable(t, false);
        } else {
            bool disponible =
                dispo->type() == Type::Logical ? dispo->boolean() : nombre(*dispo) != 0;
            if (dispo->isNull()) disponible = false;
            texteChamp(t, "avancemnt", disponible ? "DIS" : "RET");
            prix(t, nombre(*loyer));
            genreLoca(t, rtrim(texteValeur(*typeLoca)));
        }
        // Owner, found or not the detail.
        std::string vendeur;
        if (sql) {
            chargerSql(joprop_, "joprop", "nom_prop, no_prop, pk_dossier, pk_folio", "no_prop");
            if (const auto* r = joprop_.trouver(texteValeur(nosProp), dossier))
                vendeur = texteValeur(joprop_.get(*r, "nom_prop"));
        } else if (!nosProp.isNull() && seekEgal("joprop", nosProp)) {
            vendeur = champ(w.cursor("joprop"), "nom_prop");
        }
        texteChamp(t, "vendeur", vendeur);
    }

    void genreLoca(Cursor& t, const std::string& code) {
        static const std::map<std::string, std::pair<const char*, const char*>> types = {
            {"A", {"A", "Appartement"}}, {"Y", {"A", "Appartement"}},   {"M", {"M", "Maison"}},
            {"Z", {"M", "Maison"}},      {"C", {"C", "Commerce"}},      {"I", {"I", "Immeuble"}},
            {"P", {"P", "Propriété"}},   {"S", {"S", "Stationnement"}}, {"T", {"T", "Terrain"}}};
        auto it = types.find(code);
        if (it != types.end()) {
            texteChamp(t, "genre", it->second.first);
            texteChamp(t, "grlib", cp(it->second.second));
            return;
        }
        auto& w = xbase::workAreas();
        if (!code.empty() && seekEgal("pgrbral", Value::text(code))) {
            Cursor& g = w.cursor("pgrbral");
            texteChamp(t, "genre", champ(g, "bral_g"));
            texteChamp(t, "grlib", champ(g, "lib_g"));
        } else {
            texteChamp(t, "genre", "?");
            texteChamp(t, "grlib", "?");
        }
    }

    // First affaire row per agency and listing number, built once: the
    // lookups stay linear in the register.
    void indexerAffaire() {
        affaireIndexe_ = true;
        Cursor& a = xbase::workAreas().cursor("affaire");
        const int fA = a.fieldIndex("numeroagence"), fN = a.fieldIndex("numeroaffaire");
        if (fA < 0 || fN < 0) return;
        for (a.goTop(); !a.eof(); a.skip()) {
            Value va = a.get(fA), vn = a.get(fN);
            if (va.isNull() || vn.isNull()) continue;
            affaires_.emplace(std::make_pair(nombre(va), nombre(vn)), a.recno());
        }
    }

    void decrireAffaire(Cursor& t, const std::string& dossier, const std::string& numero) {
        auto it = affaires_.find({std::trunc(xbase::parseNumber(dossier).value),
                                  std::trunc(xbase::parseNumber(numero).value)});
        if (it == affaires_.end()) return;  // left empty, as for the packages that say nothing
        Cursor& a = xbase::workAreas().cursor("affaire");
        a.go(it->second);
        std::string code = rtrim(champ(a, "codetransaction"));
        texteChamp(t, "tr", code == "l" ? "L" : code == "v" ? "V" : "?");
        std::string type = rtrim(champ(a, "type"));
        const char* g = "?";
        const char* lib = "?";
        if (type == "a") g = "A", lib = "Appartement";
        if (type == "m") g = "M", lib = "Maison";
        if (type == "t") g = "T", lib = "Terrain";
        if (type == "d") g = "D", lib = "Demeures et chateaux";
        texteChamp(t, "genre", g);
        texteChamp(t, "grlib", lib);
        texteChamp(t, "avancemnt", "DIS");
        Value nom = a.get("nomproprietaire");
        texteChamp(t, "vendeur",
                   nom.isNull() ? std::string() : plat::text::upper(alltrim(texteValeur(nom))));
        Value m = a.get("numeromandat");
        std::string mandat;
        if (!m.isNull()) {
            char b[32];
            std::snprintf(b, sizeof b, "%.0f", std::trunc(nombre(m)));
            mandat = b;
        }
        texteChamp(t, "mandat", mandat);
        prix(t, nombre(a.get("prix")));
    }

    void decrireVelcomira(Cursor& t, const std::string& numero) {
        if (!seekEgal("bralvelc", Value::text(numero))) return;
        Cursor& b = xbase::workAreas().cursor("bralvelc");
        std::string tr = plat::text::upper(rtrim(champ(b, "velco_tr")));
        texteChamp(t, "tr", tr);
        std::string g = plat::text::upper(rtrim(champ(b, "velco_g")));
        const char* lib = "?";
        if (g == "A")
            lib = "Appartement";
        else if (g == "M")
            lib = "Maison";
        else if (g == "T")
            lib = "Terrain";
        else if (g == "I")
            lib = "Immeuble";
        else
            g = "?";
        texteChamp(t, "genre", g);
        texteChamp(t, "grlib", lib);
        texteChamp(t, "avancemnt", "DIS");
        texteChamp(t, "vendeur", plat::text::upper(alltrim(champ(b, "vendeur"))));
        texteChamp(t, "mandat", "");
        prix(t, nombre(b.get(tr == "V" ? "prix" : "loyer")));
    }

    void indexerHklot() {
        Cursor& h = xbase::workAreas().cursor("hklot");
        const int fI = h.fieldIndex("lt_imm"), fL = h.fieldIndex("lt_local"),
                  fT = h.fieldIndex("lt_lot");
        if (fI < 0 || fL < 0 || fT < 0) return;
        // The order of tag lt_lot, in which the table is opened: the first
        // row of a key in that order is the one found.
        for (h.goTop(); !h.eof(); h.skip()) {
            std::string k = padl0(texteValeur(h.get(fI)), 6) + padl0(texteValeur(h.get(fL)), 5) +
                            padl0(texteValeur(h.get(fT)), 4);
            hklot_.emplace(std::move(k), h.recno());
        }
    }

    void decrireLot010(Cursor& t, const std::string& numero) {
        auto it = hklot_.find(numero);
        if (it == hklot_.end()) {
            introuvable(t);
        } else {
            Cursor& h = xbase::workAreas().cursor("hklot");
            h.go(it->second);
            texteChamp(t, "avancemnt", "DIS");
            texteChamp(t, "genre", "?");
            Value cop = h.get("lt_cop");
            std::string vendeur;
            if (!cop.isNull() && seekEgal("hdemande", cop))
                vendeur = champ(xbase::workAreas().cursor("hdemande"), "de_nom");
            texteChamp(t, "vendeur", vendeur);
        }
        texteChamp(t, "tr", "V");
    }

    std::map<std::string, int> f_;
    bool sql_ = false;
    std::string groupe_ = "\x01";
    std::string echoue_ = "\x01";  // the group whose tables failed to open
    CacheSql jolot_, jolot2_, joprop_;
    bool affaireIndexe_ = false;
    std::map<std::pair<double, double>, int64_t> affaires_;
    std::unordered_map<std::string, int64_t> hklot_;
};

std::string stemAleatoire() {
    static std::mt19937_64 gen{std::random_device{}()};
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    for (int i = 0; i < 8; ++i) s += alphabet[gen() % 36];
    return s;
}

std::string hote(const std::string& windows) {
    return xbase::mapPath(windows);
}

void effacer(const std::string& host) {
    std::error_code ec;
    if (host.empty()) return;
    std::filesystem::remove(host, ec);
}

std::string remplacerExtension(const std::string& p, const char* ext) {
    return std::filesystem::path(p).replace_extension(ext).string();
}

}  // namespace

const std::vector<FieldDef>& champsSelection() {
    static const std::vector<FieldDef> c = {
        {"SRLIB", Type::Character, 20, 0},    {"TR", Type::Character, 1, 0},
        {"TRLIB", Type::Character, 40, 0},    {"VENDEUR", Type::Character, 25, 0},
        {"GENRE", Type::Character, 1, 0},     {"GRLIB", Type::Character, 40, 0},
        {"PRIX", Type::Numeric, 13, 2},       {"MANDAT", Type::Character, 10, 0},
        {"AVANCEMNT", Type::Character, 3, 0}, {"TR_BRAL", Type::Character, 25, 0},
        {"TR_BRAL2", Type::Character, 25, 0}, {"TR_BRAL3", Type::Character, 25, 0},
        {"TR_BRAL4", Type::Character, 25, 0}, {"TR_BRAL5", Type::Character, 25, 0}};
    return c;
}

std::string gtmp(const std::string& dossier) {
    for (;;) {
        std::string s = stemAleatoire();
        std::error_code ec;
        if (!std::filesystem::exists(hote(dossier + s + ".dbf"), ec)) return s;
    }
}

std::string gtmprep() {
    std::string d = globals().gsys2023;
    if (d.empty()) d = globals().gcreptemp;
    if (!d.empty() && d.back() != '\\') d += '\\';
    return d;
}

namespace {

void construire(const std::string& dossier, FichiersSel& f) {
    auto& w = xbase::workAreas();
    w.close("tmpsel");
    w.close("tmpstru");
    gsele("plsbi");
    Cursor& plsbi = w.cursor("plsbi");

    // The structure list, kept in its own table as the run-time does.
    const std::string stru = dossier + gtmp(dossier) + ".dbf";
    xbase::Table::create(stru, {{"FIELD_NAME", Type::Character, 10, 0},
                                {"FIELD_TYPE", Type::Character, 1, 0},
                                {"FIELD_LEN", Type::Numeric, 3, 0},
                                {"FIELD_DEC", Type::Numeric, 3, 0}});
    f.tmpstru = hote(stru);
    xbase::UseOptions o;
    o.alias = "tmpstru";
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    w.use(stru, o);
    Cursor& s = w.cursor("tmpstru");
    std::vector<FieldDef> champs = plsbi.fields();
    for (const FieldDef& d : champsSelection()) champs.push_back(d);
    for (const FieldDef& d : champs)
        s.appendRecord({Value::text(d.name), Value::text(std::string(1, char(d.type))),
                        Value::number(d.width, 3, 0), Value::number(d.decimals, 3, 0)});

    const std::string sel = dossier + gtmp(dossier) + ".dbf";
    xbase::Table::create(sel, champs);
    f.tmpsel = hote(sel);
    f.nomTmpsel = sel;
    // The rows are described in memory and the file written once at the
    // end (ecrireTmpsel): no record rewritten for each field set.
    auto mem = std::make_shared<xbase::MemCursor>(champs);
    xbase::setOrder("", "plsbi");
    xbase::appendFrom(*mem, plsbi);
    w.useCursor(mem, "tmpsel");
    Cursor& t = *mem;
    const int fSource = t.fieldIndex("source"), fNumero = t.fieldIndex("numero"),
              fNumk = t.fieldIndex("numk");
    for (t.goTop(); !t.eof(); t.skip())
        if (alltrim(texteValeur(t.get(fSource))) != "010") poser(t, fNumk, t.get(fNumero));
}

// The work table's mode field and mode label field of each slot (-1 when
// the table lacks it).
struct ChampsModes {
    int mode[kEmplacements];
    int libelle[kEmplacements];
    explicit ChampsModes(const Cursor& t) {
        static const char* const modes[] = {"tr_able_br", "tr_able_a2", "tr_able_a3", "tr_able_a4",
                                            "tr_able_a5"};
        for (int i = 0; i < kEmplacements; ++i) {
            mode[i] = t.fieldIndex(modes[i]);
            libelle[i] = t.fieldIndex(champLibelle(i));
        }
    }
};

}  // namespace

FichiersSel construireTmpsel(const std::string& dossier) {
    FichiersSel f;
    try {
        construire(dossier, f);
    } catch (...) {
        effacerTmpsel(f);
        throw;
    }
    return f;
}

void decrireBiens() {
    Description d;
    d.passe();
}

void poserLibelles() {
    auto& w = xbase::workAreas();
    std::map<std::string, std::string> trs, srs;
    gsele("ptr");
    Cursor& ptr = w.cursor("ptr");
    for (ptr.goTop(); !ptr.eof(); ptr.skip()) {
        std::string code = alltrim(champ(ptr, "code"));
        if (!code.empty()) trs[code] = alltrim(champ(ptr, "libelle"));
    }
    gsele("psr");
    Cursor& psr = w.cursor("psr");
    for (psr.goTop(); !psr.eof(); psr.skip()) {
        std::string code = alltrim(champ(psr, "code"));
        if (!code.empty()) srs[code] = alltrim(champ(psr, "produit"));
    }
    Cursor& t = w.cursor("tmpsel");
    const ChampsModes champs(t);
    const int* fMode = champs.mode;
    const int* fLib = champs.libelle;
    const int fTr = t.fieldIndex("tr"), fTrlib = t.fieldIndex("trlib"),
              fSource = t.fieldIndex("source"), fSrlib = t.fieldIndex("srlib");
    for (t.goTop(); !t.eof(); t.skip()) {
        for (int i = 0; i < kEmplacements; ++i)
            if (fMode[i] >= 0) {
                Value m = t.get(fMode[i]);
                poserTexte(t, fLib[i], m.isNull() ? std::string() : libelleMode(nombre(m)));
            }
        auto tr = trs.find(rtrim(texteValeur(t.get(fTr))));
        if (tr != trs.end()) poserTexte(t, fTrlib, tr->second);
        auto sr = srs.find(rtrim(texteValeur(t.get(fSource))));
        if (sr != srs.end()) poserTexte(t, fSrlib, sr->second);
    }
}

void ecrireTmpsel(const FichiersSel& f) {
    auto& w = xbase::workAreas();
    std::shared_ptr<Cursor> lignes = w.area("tmpsel")->cursor;
    auto* mem = dynamic_cast<xbase::MemCursor*>(lignes.get());
    if (!mem) return;  // already written
    w.close("tmpsel");
    xbase::UseOptions o;
    o.alias = "tmpsel";
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    o.select = true;
    xbase::WorkArea& zone = w.use(f.nomTmpsel, o);
    Cursor& t = w.cursor("tmpsel");
    // Nothing but this program opens the work table, so its tags stay in
    // memory: no index file rewritten at each of the twenty tags.
    zone.indexes = xbase::Indexes::inMemory(t, "TMPSEL");
    for (int64_t r = 1; r <= mem->recordCount(); ++r) t.appendRecord(mem->row(r));
    lignes.reset();
    xbase::indexOn({"smn", "source+mandataire+numk", "", false, false}, "tmpsel");
    for (const char* n :
         {"numero", "mandataire", "vendeur",   "grlib",     "prix",      "mandat",   "avancemnt",
          "trlib",  "srlib",      "tr_bral",   "tr_bral2",  "tr_bral3",  "tr_bral4", "tr_bral5",
          "genre",  "tr_able_k",  "tr_able_f", "tr_able_m", "tr_able_s", "tr_able_i"}) {
        if (t.fieldIndex(n) < 0) continue;
        xbase::indexOn({n, n, "", false, false}, "tmpsel");
    }
    xbase::setOrder("smn", "tmpsel");
    t.goTop();
}

void ecrireSelection() {
    auto& w = xbase::workAreas();
    Cursor& t = w.cursor("tmpsel");
    t.clearFilter();
    gsele("plsbi");
    Cursor& r = w.cursor("plsbi");
    const ChampsModes champs(t);
    const int* fMode = champs.mode;
    const int* fLib = champs.libelle;
    // Register field -> work-table field.
    std::vector<std::pair<int, int>> copie;
    for (int i = 0; i < int(r.fields().size()); ++i) {
        int j = t.fieldIndex(r.field(i).name);
        if (j >= 0) copie.emplace_back(i, j);
    }
    const int fSource = t.fieldIndex("source"), fMand = t.fieldIndex("mandataire"),
              fNumero = t.fieldIndex("numero"), fNumk = t.fieldIndex("numk");
    for (t.goTop(); !t.eof(); t.skip()) {
        for (int i = 0; i < kEmplacements; ++i) {
            if (fMode[i] < 0 || fLib[i] < 0) continue;
            auto m = modeDuLibelle(texteValeur(t.get(fLib[i])));
            if (m && (t.get(fMode[i]).isNull() || nombre(t.get(fMode[i])) != *m))
                poser(t, fMode[i], Value::number(*m));
        }
        std::string source = texteValeur(t.get(fSource));
        const bool k = alltrim(source) == "010";
        xbase::setOrder(k ? "smnk" : "smn", "plsbi");
        std::string cle =
            source + texteValeur(t.get(fMand)) + texteValeur(t.get(k ? fNumk : fNumero));
        if (!seekEgal("plsbi", Value::text(cle))) continue;  // gone since: choice dropped
        // One listing per unit: a row another workstation holds locked is
        // told, and the choices of the others are still written.
        RecoveryUnit("pssel").run([&] {
            for (auto [i, j] : copie) {
                Value v = t.get(j);
                Value old = r.get(i);
                if (v.type() == old.type() && v.isNull() == old.isNull() && !v.isNull() &&
                    xbase::compare(v, old, true) == 0 && (!v.isText() || v.str() == old.str()))
                    continue;
                r.put(i, xbase::conformValue(r.field(i), v));
            }
            r.skip(0);  // written now, inside the unit
        });
    }
}

void effacerTmpsel(const FichiersSel& f) {
    auto& w = xbase::workAreas();
    w.close("tmpsel");
    w.close("tmpstru");
    effacer(f.tmpsel);
    effacer(remplacerExtension(f.tmpsel, ".cdx"));
    effacer(remplacerExtension(f.tmpsel, ".CDX"));
    effacer(f.tmpstru);
}

void pssel(const PsselHooks& hooks) {
    std::unique_ptr<FrmPatientez> patientez;
    auto attente = [&](const std::string& texte) {
        if (hooks.attente) return hooks.attente(texte);
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        patientez = std::make_unique<FrmPatientez>();
        patientez->lbl01()->setText(QString::fromStdString(plat::text::toUtf8(texte)));
        patientez->show();
        QCoreApplication::processEvents();
    };
    auto finAttente = [&] {
        if (hooks.finAttente) hooks.finAttente();
        patientez.reset();
    };
    attente(cp("Lecture de la sélection"));
    if (!globals().glannexiste) {
        plat::ui::messageBox(cp("Les données enregistrées sur les annonceurs, ne permettent pas de "
                                "réaliser une sélection, vous devez compléter votre paramétrage"),
                             int(plat::ui::Icon::Stop));
        finAttente();
        return;
    }
    FichiersSel fichiers;
    // The temporary files go whatever happens after their creation.
    struct Nettoyage {
        FichiersSel& f;
        ~Nettoyage() {
            try {
                effacerTmpsel(f);
            } catch (...) {
            }
        }
    } nettoyage{fichiers};
    const std::string dossier = hooks.dossier.empty() ? gtmprep() : hooks.dossier;
    fichiers = construireTmpsel(dossier);
    decrireBiens();
    poserLibelles();
    ecrireTmpsel(fichiers);
    finAttente();
    xbase::workAreas().select("tmpsel");
    xbase::setOrder("smn", "tmpsel");
    xbase::workAreas().cursor("tmpsel").goTop();
    if (hooks.fenetre)
        hooks.fenetre();
    else
        executerFrmSel();
    attente(cp("Sauvegarde de la sélection"));
    ecrireSelection();
    effacerTmpsel(fichiers);
    finAttente();
}

}  // namespace zd
