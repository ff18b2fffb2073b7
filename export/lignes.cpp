#include "export/lignes.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "export/convert.h"
#include "export/photo_sources.h"
#include "export/prtrlog.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/resultat.h"
#include "shell/kit/scope.h"

namespace zd {

using plat::text::cp;
using xbase::Cursor;
using xbase::Type;
using xbase::Value;

namespace {

std::string dateJjMmAaaa(const Value& v) {
    if (v.julian() == 0) return {};
    return xbase::dayMonthYear(v.julian(), true);
}

std::string champ(Cursor& c, std::string_view name) {
    return texteValeur(c.get(name));
}

void finFichier(Cursor& c) {
    c.goBottom();
    if (!c.eof()) c.skip();
}

bool chercherPrefixe(std::string_view alias, const std::string& cle) {
    return seekPrefixe(alias, cle);
}

bool chercher(std::string_view alias, const Value& cle) {
    return seekEgal(alias, cle);
}

bool chercher(std::string_view alias, const std::string& cle) {
    return chercher(alias, Value::text(cle));
}

// The transaction letter of an ebien type_trans: V when empty or a sale,
// S, L; none for another type.
std::optional<std::string> transactionEbien(const std::string& typeTrans) {
    const std::string bas = lower(typeTrans);
    if (bas.empty() || bas.find("vente") != std::string::npos) return "V";
    if (bas.find("saison") != std::string::npos) return "S";
    if (bas.find("location") != std::string::npos) return "L";
    return std::nullopt;
}

// The first pgrbral row of a source genre for a transaction; recno 0 (and
// pg at its end) when there is none.
struct Genre {
    int64_t recno = 0;
    std::string bralG;
};
Genre chercherGenre(Cursor& pg, const std::string& genre, const std::string& transaction) {
    Genre found;
    int fG = pg.fieldIndex("ovrin_g"), fTr = pg.fieldIndex("bral_tr");
    for (pg.goTop(); !pg.eof(); pg.skip()) {
        if (rtrim(texteValeur(pg.get(fG))) == genre &&
            rtrim(texteValeur(pg.get(fTr))) == transaction) {
            found.recno = pg.recno();
            found.bralG = rtrim(champ(pg, "bral_g"));
            break;
        }
    }
    return found;
}

std::string padl0(std::string s, size_t n) {
    s = alltrim(s);
    if (s.size() < n) s.insert(0, n - s.size(), '0');
    return s.substr(0, n);
}

struct Rubrique {
    std::string ordre;
    std::string bralChp;
    std::string type;
    std::string controle;
    std::string champ;
    double longueur = 0;
    double dec = 0;
    bool obligat = false;
    std::optional<xbase::Expression> compilee;
    std::optional<ControlePrepare> controlePrepare;
};

struct Complementaire {
    std::string g, tr;
    std::string bralChp;
    std::string champ;
    bool confident = false;
    bool transferer = false;
};

struct Rejet {
    std::string raison;
    std::string log;  // the log line's text after the reference, when not " : PB " + raison
};

// An SQL cursor loaded once per run, with in-memory keys of the rows of
// each dossier so that a listing's search costs no scan.
struct CurseurSql {
    Cursor* cursor = nullptr;
    // A statement that failed has shown its message once: the run does not
    // ask again for every listing.
    Resultat chargement;
    std::unordered_map<std::string, std::unordered_map<std::string, int64_t>> premiers;
    std::unordered_map<std::string, std::unordered_map<std::string, int64_t>> derniers;
};

// The first record of each key of a cursor that a run searches for every
// listing, so that a search costs no scan: built again when the cursor, its
// record count or its file changed.
struct IndexMemoire {
    const Cursor* cursor = nullptr;
    int64_t count = -1;
    std::optional<xbase::FileStamp> stamp;
    std::unordered_map<std::string, int64_t> premiers;
};

std::string cleNombre(const Value& v) {
    double n = v.num();
    if (std::fabs(n) < 1e15 && n == std::trunc(n)) return std::to_string(static_cast<long long>(n));
    return xbase::fixedText(n, 10);
}

class Constructeur {
  public:
    Constructeur(int slot, const Raff& raff) : slot_(slot), raff_(raff), ctx_(v_) {}

    void run();

  private:
    void bien(Cursor& plsbi);
    std::optional<Rejet> etapes(bool xbaseStorage);
    std::optional<Rejet> sources001a003();
    std::optional<Rejet> sources004a006(bool xbaseStorage);
    std::optional<Rejet> source007();
    std::optional<Rejet> source009();
    std::optional<Rejet> source010();
    std::optional<Rejet> ptrControle(const std::string& code, const std::string& texteInconnu,
                                     const std::string& texteSource, bool point);
    std::optional<Rejet> dossierSource(const std::string& prefixe);
    std::optional<Rejet> genrePgrbral(const std::string& genre);
    std::optional<Rejet> rubriques();
    std::string valeurRubrique(Rubrique& r);
    std::string blocXml(const std::string& g, const std::string& tr);
    const std::vector<Rubrique>& rubriquesDe(const std::string& g, const std::string& tr);

    // SQL storage of sources 004-005.
    CurseurSql* curseurSql(const std::string& alias);
    bool chercherSql(const std::string& alias, const std::string& field, const std::string& value,
                     bool dernier = false);

    void journal(const std::string& suite) { prtrlog(reference_ + suite); }
    void accepter();

    int slot_;
    const Raff& raff_;
    ContexteLigne v_;
    ContexteBien ctx_;
    std::string reference_;
    std::string ordre003_;
    std::map<std::string, std::vector<Rubrique>> rubriques_;
    std::optional<std::vector<Complementaire>> complementaires_;
    std::map<std::string, CurseurSql> sql_;
    // The settings tables do not change during a preparation: what a
    // listing found there serves the next ones (folder by prefix, source
    // of a transaction, genre row by genre and transaction).
    std::unordered_map<std::string, std::optional<std::string>> dossiers_;
    std::unordered_map<std::string, std::optional<std::string>> transactions_;
    std::unordered_map<std::string, Genre> genres_;
    std::map<std::string, IndexMemoire> vues_;
    std::map<std::string, IndexMemoire> lots_;
    bool chercherVue(const std::string& alias, double agence, double affaire);
};

const std::vector<std::string>& tablesSourceXbase() {
    static const std::vector<std::string> t = {"jolot", "jolot2", "joprop", "joloc", "jocoloc"};
    return t;
}

void Constructeur::run() {
    auto& w = xbase::workAreas();
    Cursor& plsbi = w.cursor("plsbi");
    std::string col = colonneSlot(slot_);
    int fMode = plsbi.fieldIndex(col);
    if (fMode < 0) throw ShellError(xbase::kFieldNotFound, cp("Colonne absente de plsbi : ") + col);
    for (plsbi.goTop(); !plsbi.eof(); plsbi.skip()) {
        Value m = plsbi.get(fMode);
        double mode = m.isNumber() ? m.num() : 0;
        if (mode != 1 && mode != 2 && mode != 3) continue;
        bien(plsbi);
    }
    if (globals().gcsqldorsemi == "O")
        for (const char* a : {"jolot", "jolot2", "joloc", "joprop"}) gclose(a);
}

void Constructeur::bien(Cursor& plsbi) {
    Globals& g = globals();
    v_ = ContexteLigne{};
    std::string source = champ(plsbi, "source");
    std::string mandataire = champ(plsbi, "mandataire");
    v_.lcsource = alltrim(source);
    v_.lcdossier = alltrim(mandataire);
    for (const char* a : {"ebien", "ebien2"}) gclose(a);
    bool xbaseStorage = g.gcsqldorsemi == "N" || v_.lcsource == "006";
    if (xbaseStorage)
        for (auto& a : tablesSourceXbase()) gclose(a);
    for (const char* a : {"hklot", "hdemande", "hkimm"}) gclose(a);
    std::string numero = v_.lcsource == "010" ? champ(plsbi, "numk") : champ(plsbi, "numero");
    v_.lcnumero = alltrim(numero);
    reference_ = source + "." + mandataire + "." + numero;

    std::optional<Rejet> rejet;
    bool fini = RecoveryUnit("trtprepa").run([&] { rejet = etapes(xbaseStorage); });
    if (!fini) rejet = Rejet{cp("Erreur pendant la préparation du bien."), {}};
    if (rejet) {
        v_.lcmess = rejet->raison;
        rejete(v_.lcmess, raff_);
        journal(rejet->log.empty() ? " : PB " + v_.lcmess : rejet->log);
        return;
    }
    if (v_.llok) {
        accepter();
    } else {
        rejete(v_.lcmess, raff_);
        journal(" : PB champs obligatoires ; " + v_.lcmess);
    }
}

std::optional<Rejet> Constructeur::etapes(bool xbaseStorage) {
    // The number and the dossier later name photo files and folders.
    if (!referenceSure(v_.lcnumero) || !referenceSure(v_.lcdossier))
        return Rejet{cp("Référence du bien invalide."), {}};
    std::optional<Rejet> r;
    const std::string& s = v_.lcsource;
    if (s == "001" || s == "002" || s == "003")
        r = sources001a003();
    else if (s == "004" || s == "005" || s == "006")
        r = sources004a006(xbaseStorage);
    else if (s == "007")
        r = source007();
    else if (s == "009")
        r = source009();
    else if (s == "010")
        r = source010();
    else
        r = Rejet{cp("Source '") + s + cp("' non gérée."), {}};
    if (r) return r;
    return rubriques();
}

std::optional<Rejet> Constructeur::dossierSource(const std::string& prefixe) {
    auto it = dossiers_.find(prefixe);
    if (it == dossiers_.end()) {
        it = dossiers_.emplace(prefixe, prpRep(prefixe)).first;
    }
    if (!it->second) return Rejet{cp("Répertoire de la source non trouvé."), {}};
    v_.lcRep = *it->second;
    return std::nullopt;
}

// The source that feeds a transaction type in ptr: nullopt when the type
// has no row, an empty text when its row names none.
const std::optional<std::string>& sourceTransaction(
    std::unordered_map<std::string, std::optional<std::string>>& cache, const std::string& code) {
    auto it = cache.find(code);
    if (it == cache.end()) {
        gsele("ptr", "code");
        std::optional<std::string> src;
        if (chercher("ptr", code)) src = rtrim(champ(xbase::workAreas().cursor("ptr"), "source"));
        it = cache.emplace(code, src).first;
    }
    return it->second;
}

std::optional<Rejet> Constructeur::ptrControle(const std::string& code,
                                               const std::string& texteInconnu,
                                               const std::string& texteSource, bool point) {
    std::string fin = point ? "." : "";
    const auto& src = sourceTransaction(transactions_, code);
    if (!src)
        return Rejet{cp("Type de transaction '") + texteInconnu + cp("' non gérée") + fin, {}};
    if (src->empty() || *src != v_.lcsource)
        return Rejet{
            cp("Type de transaction '") + texteSource + cp("' non gérée pour cette source") + fin,
            {}};
    return std::nullopt;
}

std::optional<Rejet> Constructeur::genrePgrbral(const std::string& genre) {
    gsele("pgrbral");
    Cursor& pg = xbase::workAreas().cursor("pgrbral");
    std::string cle = xbase::orderName("pgrbral") + '\x1f' + genre + '\x1f' + v_.lctrbral;
    auto it = genres_.find(cle);
    if (it == genres_.end()) it = genres_.emplace(cle, chercherGenre(pg, genre, v_.lctrbral)).first;
    if (it->second.recno == 0) {
        finFichier(pg);
        return Rejet{
            cp("Genre non géré pour ce type de transaction (") + genre + v_.lctrbral + ").", {}};
    }
    pg.go(it->second.recno);
    v_.lcgrbral = it->second.bralG;
    return std::nullopt;
}

std::optional<Rejet> Constructeur::sources001a003() {
    if (auto r = dossierSource(v_.lcsource + "D")) return r;
    ouvrirSource(v_.lcRep, "ebien", "mandataire");
    Cursor& eb = xbase::workAreas().cursor("ebien");
    if (!chercher("ebien", cleEbien(eb, v_.lcdossier, v_.lcnumero)))
        return Rejet{cp("Affaire ") + v_.lcdossier + v_.lcnumero + cp(" non trouvée."),
                     cp(" : PB Affaire Ovrin non trouvée")};
    std::string tt = alltrim(champ(eb, "type_trans"));
    auto transaction = transactionEbien(tt);
    if (!transaction) return Rejet{cp("Type de transaction '") + tt + cp("' inconnu."), {}};
    v_.lctrbral = *transaction;
    if (auto r = ptrControle(v_.lctrbral, v_.lctrbral, tt, true)) return r;
    ouvrirSource(v_.lcRep, "ebien2", "code2");
    Cursor& eb2 = xbase::workAreas().cursor("ebien2");
    chercher("ebien2", cleEbien(eb2, v_.lcdossier, v_.lcnumero));
    return genrePgrbral(rtrim(champ(eb, "genre")));
}

// The live rows of a dossier table under its own alias; sqlexecute has told
// the user when it failed.
Resultat chargerSql(const std::string& alias) {
    const std::string requete = "SELECT * FROM " + alias + " WHERE Pk_Archive = 0";
    if (goSQL().sqlexecute(requete, alias, true) >= 0 && xbase::workAreas().areaOf(alias) != 0)
        return {};
    return Resultat::echec(plat::Error(plat::kUnnumbered, requete, alias));
}

CurseurSql* Constructeur::curseurSql(const std::string& alias) {
    auto& w = xbase::workAreas();
    CurseurSql& e = sql_[alias];
    if (w.areaOf(alias) != 0 && &w.cursor(alias) == e.cursor) return &e;
    if (!e.chargement) return nullptr;
    // First use in the run, or the cursor was closed or replaced by a
    // listing of the table storage: load it again.
    e = CurseurSql{};
    e.chargement = chargerSql(alias);
    if (!e.chargement) return nullptr;
    e.cursor = &w.cursor(alias);
    return &e;
}

bool Constructeur::chercherSql(const std::string& alias, const std::string& field,
                               const std::string& value, bool dernier) {
    CurseurSql* e = curseurSql(alias);
    if (!e) return false;
    Cursor& c = *e->cursor;
    auto& index = (dernier ? e->derniers : e->premiers)[lower(field)];
    if (index.empty() && c.recordCount() > 0) {
        int fD = c.fieldIndex("pk_dossier"), fF = c.fieldIndex("pk_folio"),
            fK = c.fieldIndex(field);
        if (fK < 0)
            throw ShellError(xbase::kFieldNotFound, cp("Champ absent de ") + alias + " : " + field);
        for (c.goTop(); !c.eof(); c.skip()) {
            std::string k = (fD >= 0 ? rtrim(texteValeur(c.get(fD))) : std::string()) + '\x1f' +
                            (fF >= 0 ? rtrim(texteValeur(c.get(fF))) : std::string()) + '\x1f' +
                            rtrim(texteValeur(c.get(fK)));
            if (dernier)
                index[k] = c.recno();
            else
                index.emplace(k, c.recno());
        }
    }
    const std::string& d = v_.lcdossier;
    std::string k = (d.size() >= 3 ? d.substr(d.size() - 3) : d) + '\x1f' + d.substr(0, 1) +
                    '\x1f' + rtrim(value);
    auto it = index.find(k);
    if (it == index.end()) {
        finFichier(c);
        return false;
    }
    c.go(it->second);
    return true;
}

std::optional<Rejet> Constructeur::sources004a006(bool xbaseStorage) {
    v_.lctrbral = "L";
    const auto& src = sourceTransaction(transactions_, "L");
    if (!src) return Rejet{cp("Type de transaction 'Location' non géré."), {}};
    if (src->empty() || *src != v_.lcsource)
        return Rejet{cp("Type de transaction '") + "L" + cp("' non gérée pour la source."), {}};
    if (auto r = dossierSource(v_.lcsource + "D" + v_.lcdossier)) return r;
    auto& w = xbase::workAreas();
    const Rejet lot{cp("Lot non trouvé."), {}};

    if (xbaseStorage) {
        ouvrirSource(v_.lcRep, "jolot", "jolot");
        if (!chercher("jolot", v_.lcnumero)) return lot;
    } else if (!chercherSql("jolot", "no_lot", v_.lcnumero)) {
        return lot;
    }
    Cursor& jolot = w.cursor("jolot");
    Value locataire = jolot.get("nos_locact");
    bool sansLocataire = locataire.isNull() || alltrim(texteValeur(locataire)).empty();
    if (xbaseStorage) {
        if (!sansLocataire) {
            ouvrirSource(v_.lcRep, "joloc", "joloc");
            chercher("joloc", locataire);
        } else {
            ouvrirSource(v_.lcRep, "joloc");
            xbase::setOrder("jolotl", "joloc", true);
            chercher("joloc", jolot.get("no_lot"));
        }
    } else if (!sansLocataire) {
        chercherSql("joloc", "no_loc", texteValeur(locataire));
    } else if (CurseurSql* e = curseurSql("joloc")) {
        // The latest lease of the lot: its last row in the server's order.
        if (e->cursor->fieldIndex("no_lot") >= 0)
            chercherSql("joloc", "no_lot", texteValeur(jolot.get("no_lot")), true);
        else
            finFichier(*e->cursor);
    }
    gsele("pgrbral", "ov_g");
    if (xbaseStorage) {
        ouvrirSource(v_.lcRep, "jolot2", "jolot2");
        if (!chercher("jolot2", v_.lcnumero)) return lot;
    } else if (!chercherSql("jolot2", "no_lot2", v_.lcnumero)) {
        return lot;
    }
    std::string tl = rtrim(champ(w.cursor("jolot2"), "type_loca"));
    if (tl == "A" || tl == "Y") {
        v_.lcgrbral = "A";
    } else if (tl == "M" || tl == "Z") {
        v_.lcgrbral = "M";
    } else if (tl == "C" || tl == "I" || tl == "P" || tl == "S" || tl == "T") {
        v_.lcgrbral = tl;
    } else {
        if (!chercher("pgrbral", tl)) return Rejet{cp("Genre '") + tl + cp("' non géré."), {}};
        v_.lcgrbral = rtrim(champ(w.cursor("pgrbral"), "bral_g"));
    }
    Value prop = w.cursor("jolot").get("nos_prop");
    const Rejet proprietaire{cp("Propriétaire non trouvé."), {}};
    if (xbaseStorage) {
        ouvrirSource(v_.lcRep, "joprop", "joprop");
        if (!chercher("joprop", prop)) return proprietaire;
    } else if (!chercherSql("joprop", "no_prop", texteValeur(prop))) {
        return proprietaire;
    }
    return std::nullopt;
}

// First row of a view whose agency and listing numbers are these; the view
// is left at its end when there is none.
bool Constructeur::chercherVue(const std::string& alias, double agence, double affaire) {
    auto& w = xbase::workAreas();
    if (w.areaOf(alias) == 0) return false;
    Cursor& c = w.cursor(alias);
    int fA = c.fieldIndex("numeroagence"), fN = c.fieldIndex("numeroaffaire");
    if (fA < 0 || fN < 0) return false;
    IndexMemoire& ix = vues_[lower(alias)];
    if (ix.cursor != &c || ix.count != c.recordCount()) {
        ix = IndexMemoire{};
        ix.cursor = &c;
        ix.count = c.recordCount();
        for (c.goTop(); !c.eof(); c.skip()) {
            Value a = c.get(fA), n = c.get(fN);
            if (a.isNull() || n.isNull() || !a.isNumber() || !n.isNumber()) continue;
            ix.premiers.emplace(cleNombre(a) + '|' + cleNombre(n), c.recno());
        }
    }
    auto it = ix.premiers.find(cleNombre(Value::number(agence)) + '|' +
                               cleNombre(Value::number(affaire)));
    if (it == ix.premiers.end()) {
        finFichier(c);
        return false;
    }
    c.go(it->second);
    return true;
}

std::optional<Rejet> Constructeur::source007() {
    if (auto r = dossierSource("007D")) return r;
    double agence = std::trunc(xbase::parseNumber(v_.lcdossier).value);
    double affaire = std::trunc(xbase::parseNumber(v_.lcnumero).value);
    const Rejet absent{cp("Affaire ") + v_.lcdossier + v_.lcnumero + cp(" non trouvée."),
                       cp(" : PB Affaire non trouvée")};
    if (!chercherVue("affaire", agence, affaire)) return absent;
    Cursor& aff = xbase::workAreas().cursor("affaire");
    std::string code = rtrim(xbase::upperText(champ(aff, "codetransaction")));
    std::string vue = "aff" + rtrim(champ(aff, "type")) + rtrim(champ(aff, "codetransaction"));
    if (!chercherVue(vue, agence, affaire)) return absent;
    chercherVue("publicite", agence, affaire);
    chercherVue("images", agence, affaire);
    if (code != "L" && code != "V")
        return Rejet{cp("Type de transaction '") + code + cp("' inconnu."), {}};
    v_.lctrbral = code;
    if (auto r = ptrControle(code, code, code, true)) return r;
    return genrePgrbral(rtrim(xbase::upperText(champ(aff, "type"))));
}

std::optional<Rejet> Constructeur::source009() {
    gsele("bralvelc", "bien");
    if (!chercher("bralvelc", v_.lcnumero))
        return Rejet{cp("Affaire Velcomira ") + v_.lcnumero + cp(" non trouvée"), {}};
    Cursor& b = xbase::workAreas().cursor("bralvelc");
    std::string tr = alltrim(champ(b, "velco_tr"));
    if (tr.empty() || tr == "v" || tr == "V")
        v_.lctrbral = "V";
    else if (tr == "l" || tr == "L")
        v_.lctrbral = "L";
    else
        return Rejet{cp("Type de transaction '") + tr + cp("'inconnue."), {}};
    if (auto r = ptrControle(v_.lctrbral, v_.lctrbral, v_.lctrbral, false)) return r;
    return genrePgrbral(rtrim(champ(b, "velco_g")));
}

std::optional<Rejet> Constructeur::source010() {
    v_.lctrbral = "A";
    const auto& src = sourceTransaction(transactions_, "A");
    if (!src) return Rejet{cp("Type de transaction 'Vente VEK' non géré."), {}};
    if (src->empty() || *src != v_.lcsource)
        return Rejet{cp("Type de transaction '") + "A" + cp("' non gérée pour la source."), {}};
    if (auto r = dossierSource("010D" + v_.lcdossier)) return r;
    auto& w = xbase::workAreas();
    ouvrirSource(v_.lcRep, "hklot", "lt_lot");
    Cursor& lot = w.cursor("hklot");
    // The composed key has no tag: the walk in the tag's order is done once
    // per file and run, the table being reopened for each listing all the same.
    xbase::Table* t = w.table("hklot");
    IndexMemoire& ix = lots_[t ? t->path() : std::string()];
    std::optional<xbase::FileStamp> stamp;
    if (t) stamp = t->stamp();
    if (!t || ix.cursor == nullptr || ix.stamp != stamp || ix.count != lot.recordCount()) {
        ix = IndexMemoire{};
        ix.cursor = &lot;
        ix.stamp = stamp;
        ix.count = lot.recordCount();
        int fI = lot.fieldIndex("lt_imm"), fL = lot.fieldIndex("lt_local"),
            fN = lot.fieldIndex("lt_lot");
        for (lot.goTop(); !lot.eof(); lot.skip())
            ix.premiers.emplace(padl0(texteValeur(lot.get(fI)), 6) +
                                    padl0(texteValeur(lot.get(fL)), 5) +
                                    padl0(texteValeur(lot.get(fN)), 4),
                                lot.recno());
    }
    bool trouve = false;
    if (auto it = ix.premiers.find(v_.lcnumero); it != ix.premiers.end()) {
        lot.go(it->second);
        trouve = true;
    } else {
        finFichier(lot);
    }
    if (!trouve) return Rejet{cp("Lot non trouvé."), {}};
    ouvrirSource(v_.lcRep, "hdemande", "_k_num");
    if (!chercher("hdemande", lot.get("lt_cop"))) return Rejet{cp("Propriétaire non trouvé."), {}};
    ouvrirSource(v_.lcRep, "hkimm", "num");
    if (!chercher("hkimm", lot.get("lt_imm"))) return Rejet{cp("Copropriété non trouvée."), {}};
    v_.lcgrbral = " ";
    return std::nullopt;
}

const std::vector<Rubrique>& Constructeur::rubriquesDe(const std::string& g,
                                                       const std::string& tr) {
    std::string cle = g + '\x1f' + tr;
    auto it = rubriques_.find(cle);
    if (it != rubriques_.end()) return it->second;
    // The rubric table does not change during a preparation: its rows of a
    // genre and transaction are read once.
    std::vector<Rubrique> out;
    gsele("prbbral", "gr_ordre");
    if (chercherPrefixe("prbbral", g + tr)) {
        Cursor& p = xbase::workAreas().cursor("prbbral");
        int fG = p.fieldIndex("bral_g"), fTr = p.fieldIndex("bral_tr");
        std::string gt = rtrim(g), trt = rtrim(tr);
        for (; !p.eof(); p.skip()) {
            if (rtrim(texteValeur(p.get(fG))) != gt || rtrim(texteValeur(p.get(fTr))) != trt) break;
            Rubrique r;
            r.ordre = rtrim(champ(p, "ordre"));
            r.bralChp = alltrim(champ(p, "bral_chp"));
            r.type = alltrim(champ(p, "type"));
            r.controle = alltrim(champ(p, "controle"));
            r.champ = alltrim(champ(p, "ovrin_chp"));
            r.longueur = p.get("longueur").num();
            r.dec = p.get("dec").num();
            r.obligat = rtrim(champ(p, "obligat")) == "O";
            out.push_back(std::move(r));
        }
    }
    return rubriques_.emplace(cle, std::move(out)).first->second;
}

std::optional<Rejet> Constructeur::rubriques() {
    auto& rubs = const_cast<std::vector<Rubrique>&>(rubriquesDe(v_.lcgrbral, v_.lctrbral));
    if (rubs.empty())
        return Rejet{cp("Rubriques introuvables (Genre = ") + v_.lcgrbral +
                         " ; Transaction = " + v_.lctrbral + ").",
                     {}};
    Globals& g = globals();
    bool reference =
        !g.glfiltreag && (v_.lcsource == "001" || v_.lcsource == "002" || v_.lcsource == "003");
    v_.lcligne.reserve(1024);
    for (Rubrique& r : rubs) {
        v_.lccontrole = r.controle;
        v_.lcchamp = r.champ;
        v_.lctype = r.type;
        v_.lnLong = r.longueur;
        v_.lnDec = r.dec;
        v_.lcTxtValeur.clear();
        if (reference && r.ordre == "003") v_.lcchamp = "right(ebien.mandataire,4)+ebien.numero";
        RecoveryUnit("trtprepa").run([&] { v_.lcTxtValeur = valeurRubrique(r); });
        if (r.obligat) {
            bool manque = false;
            if (r.type == "C")
                manque = alltrim(v_.lcTxtValeur).empty();
            else if (r.type == "N" || r.type == "F")
                manque = xbase::parseNumber(v_.lcTxtValeur).value == 0;
            if (manque) {
                v_.llok = false;
                v_.lcmess += r.bralChp + ". ";
            }
        }
        if (!v_.lcligne.empty()) v_.lcligne += '|';
        v_.lcligne += '"';
        v_.lcligne += v_.lcTxtValeur;
        v_.lcligne += '"';
    }
    return std::nullopt;
}

std::string Constructeur::valeurRubrique(Rubrique& r) {
    if (v_.lcchamp.empty()) return {};
    if (!r.controle.empty()) {
        if (!r.controlePrepare) r.controlePrepare = preparerControle(r.controle, true);
        auto out =
            executerControle(*r.controlePrepare, v_.lcchamp, r.type, r.longueur, r.dec, ctx_);
        return out ? *out : std::string();
    }
    if (v_.lcchamp == "XML") return blocXml(v_.lcgrbral, v_.lctrbral);
    Value val;
    if (v_.lcchamp == r.champ) {
        if (!r.compilee) r.compilee = xbase::expressionCache().get(r.champ);
        val = r.compilee->evaluate(ctx_);
    } else {
        val = ctx_.evaluer(v_.lcchamp);
    }
    return formaterRubrique(val, r.type, r.longueur, r.dec);
}

std::string Constructeur::blocXml(const std::string& g, const std::string& tr) {
    if (!complementaires_) {
        complementaires_.emplace();
        gsele("prbbralcomp");
        xbase::setOrder(0, "prbbralcomp");
        Cursor& c = xbase::workAreas().cursor("prbbralcomp");
        for (c.goTop(); !c.eof(); c.skip()) {
            Complementaire k;
            k.g = rtrim(champ(c, "bral_g"));
            k.tr = rtrim(champ(c, "bral_tr"));
            k.bralChp = champ(c, "bral_chp");
            k.champ = alltrim(champ(c, "ovrin_chp"));
            Value conf = c.get("confident"), trans = c.get("transferer");
            k.confident = conf.type() == Type::Logical && conf.boolean();
            k.transferer = trans.type() == Type::Logical && trans.boolean();
            complementaires_->push_back(std::move(k));
        }
    }
    bool seloger = globals().gcseloger == "O";
    std::string gt = rtrim(g), trt = rtrim(tr);
    std::string out;
    for (const Complementaire& k : *complementaires_) {
        if (k.g != gt || k.tr != trt || k.champ.empty()) continue;
        if (!((k.confident && seloger) || (k.transferer && !k.confident))) continue;
        std::string valeur;
        try {
            valeur = valeurComplementaire(ctx_.evaluer(k.champ));
        } catch (const std::exception&) {
            // An expression that cannot be evaluated gives nothing here.
        }
        out += elementComplementaire(k.bralChp, valeur);
    }
    return out;
}

void Constructeur::accepter() {
    v_.lcligne += '|';
    Cursor& t = xbase::workAreas().cursor("tmpbrlbi");
    std::vector<Value> row;
    row.reserve(t.fields().size());
    for (const auto& f : t.fields()) {
        std::string n = lower(f.name);
        if (n == "source")
            row.push_back(Value::text(v_.lcsource));
        else if (n == "mandataire")
            row.push_back(Value::text(v_.lcdossier));
        else if (n == "numero")
            row.push_back(Value::text(v_.lcnumero));
        else if (n == "ligne")
            row.push_back(Value::text(v_.lcligne, true));
        else if (n == "photo")
            row.push_back(Value::logical(false));
        else
            row.push_back(Value::blank(f.type, f.width, f.decimals));
    }
    t.appendRecord(row);
    ++etatRun().gnNbValides;
    journal(" : OK");
    if (raff_) raff_();
}

}  // namespace

std::string colonneSlot(int slot) {
    switch (slot) {
        case 1:
            return "tr_able_br";
        case 2:
            return "tr_able_a2";
        case 3:
            return "tr_able_a3";
        case 4:
            return "tr_able_a4";
        case 5:
            return "tr_able_a5";
        default:
            return {};
    }
}

void trtprepa(int slot, const Raff& raff) {
    CallLevel level(slot == 1 ? "trtprepa" : "trtprepa" + std::to_string(slot));
    oublierCheminsSource();
    // The converters, and so the whole walk, compare texts exactly; the
    // prefix searches say so themselves.
    ExactScope exact(true);
    Constructeur(slot, raff).run();
}

std::string ValRub(std::string_view rubrique) {
    auto& w = xbase::workAreas();
    CallLevel level("ValRub");
    Cursor& plsbi = w.cursor("plsbi");
    ContexteLigne v;
    v.lcsource = alltrim(champ(plsbi, "source"));
    v.lcdossier = alltrim(champ(plsbi, "mandataire"));
    v.lcnumero = alltrim(champ(plsbi, "numero"));
    if (v.lcsource != "001" && v.lcsource != "002" && v.lcsource != "003") return {};
    Cursor& eb = w.cursor("ebien");
    auto transaction = transactionEbien(alltrim(champ(eb, "type_trans")));
    if (!transaction) return {};
    v.lctrbral = *transaction;
    gsele("pgrbral");
    const Genre genre = chercherGenre(w.cursor("pgrbral"), rtrim(champ(eb, "genre")), v.lctrbral);
    if (genre.recno == 0) return {};
    v.lcgrbral = genre.bralG;
    if (v.lcgrbral.empty()) return {};

    // prbbral is put back as the caller had it.
    std::string out;
    {
        AreaScope prbbral("prbbral");
        gsele("prbbral", "gr_ordre");
        Cursor& p = w.cursor("prbbral");
        if (seekPrefixe("prbbral", v.lcgrbral + v.lctrbral + std::string(rubrique))) {
            std::string controle = alltrim(champ(p, "controle"));
            std::string expr = alltrim(champ(p, "ovrin_chp"));
            std::string type = alltrim(champ(p, "type"));
            double longueur = p.get("longueur").num(), dec = p.get("dec").num();
            if (!globals().glfiltreag && rtrim(champ(p, "ordre")) == "003")
                expr = "right(ebien.mandataire,4)+ebien.numero";
            ContexteBien ctx(v);
            v.lccontrole = controle, v.lcchamp = expr, v.lctype = type;
            v.lnLong = longueur, v.lnDec = dec;
            if (!controle.empty() && !expr.empty()) {
                auto r = executerControle(controle, expr, type, longueur, dec, ctx, false);
                out = r ? *r : std::string();
            } else if (!expr.empty()) {
                Value val = ctx.evaluer(expr);
                out = formaterRubrique(val, type, longueur, dec);
                if ((type == "C" || type == "M") && longueur >= 0 &&
                    out.size() > static_cast<size_t>(longueur))
                    out.resize(static_cast<size_t>(longueur));
            }
        }
    }
    return out;
}

std::string formaterRubrique(const Value& v, std::string_view type, double longueur,
                             double decimales) {
    if (v.isNull()) return {};
    if (type == "C" || type == "M") return alltrim(texteValeur(v));
    if (type == "N" || type == "F") {
        if (!v.isNumber())
            throw xbase::Error(xbase::kTypeMismatch, "Operator/operand type mismatch.");
        return nombreRubrique(v.num(), longueur, type == "F" ? decimales : 0);
    }
    if (type == "D") {
        if (v.type() != Type::Date && v.type() != Type::DateTime)
            throw xbase::Error(xbase::kTypeMismatch, "Operator/operand type mismatch.");
        return dateJjMmAaaa(v);
    }
    return {};
}

std::string valeurComplementaire(const Value& v) {
    std::string s;
    if (v.isNull()) return s;
    switch (v.type()) {
        case Type::Character:
        case Type::Memo:
            s = alltrim(v.str());
            break;
        case Type::Numeric:
        case Type::Integer:
        case Type::Double:
            s = alltrim(xbase::strNumber(v.num(), 10, 0));
            break;
        case Type::Float:
            s = alltrim(xbase::strNumber(v.num(), 10, 2));
            break;
        case Type::Date:
            s = dateJjMmAaaa(v);
            break;
        default:
            return s;
    }
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '|')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string elementComplementaire(std::string_view bralChp, std::string_view valeur) {
    if (valeur.empty()) return {};
    std::string tag = lower(alltrim(bralChp));
    for (char& c : tag)
        if (c == ' ') c = '_';
    return "<" + tag + ">" + alltrim(valeur) + "</" + tag + ">";
}

bool referenceSure(std::string_view s) {
    return s.find('/') == std::string_view::npos && s.find('\\') == std::string_view::npos &&
           s.find("..") == std::string_view::npos;
}

}  // namespace zd
