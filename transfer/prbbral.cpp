#include "transfer/prbbral.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "export/convert.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

namespace fs = std::filesystem;
using xbase::Value;

std::string champ(const xbase::Cursor& c, std::string_view nom) {
    return alltrim(c.get(nom).str());
}

std::string cle(std::string_view nom) {
    return plat::text::upper(alltrim(nom));
}

const char* kTitre = "Rubriques Complémentaires";

std::map<std::string, std::string>& variablesTempo() {
    static std::map<std::string, std::string> v;
    return v;
}

// Host files whose name before the extension is the stem.
std::vector<fs::path> fichiersDuStem(const std::string& stemWindows) {
    std::vector<fs::path> out;
    const size_t cut = stemWindows.find_last_of('\\');
    const std::string dossier = stemWindows.substr(0, cut + 1);
    const std::string nom = cle(stemWindows.substr(cut + 1));
    auto hote = plat::winpath::mapper().tryToHost(dossier);
    if (!hote) return out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(*hote, ec)) {
        std::string base = e.path().filename().string();
        const size_t point = base.find('.');
        if (point != std::string::npos) base.resize(point);
        if (cle(base) == nom) out.push_back(e.path());
    }
    return out;
}

// Ten letters and digits from the clock, unique within the run.
std::string nomUnique() {
    static unsigned compteur = 0;
    static const char* chiffres = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned long long n =
        static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
    n = n * 131 + ++compteur;
    std::string s(10, '0');
    for (int i = 9; i >= 0; --i) {
        s[size_t(i)] = chiffres[n % 36];
        n /= 36;
    }
    return s;
}

std::vector<xbase::FieldDef> champsCopie() {
    using xbase::Type;
    return {{"BRAL_G", Type::Character, 1, 0},      {"LIBBRAL_G", Type::Character, 30, 0},
            {"BRAL_TR", Type::Character, 1, 0},     {"ORDRE", Type::Character, 3, 0},
            {"LIBBRAL_TR", Type::Character, 20, 0}, {"SOURCE", Type::Character, 30, 0},
            {"BRAL_CHP", Type::Character, 30, 0},   {"OVRIN_CHP", Type::Character, 100, 0},
            {"MODIFIABLE", Type::Logical, 1, 0},    {"TRANSFERER", Type::Logical, 1, 0},
            {"CONFIDENT", Type::Logical, 1, 0}};
}

xbase::Cursor& ouvrirTemporaire(const std::string& stem, const std::string& alias,
                                const std::vector<xbase::FieldDef>& champs) {
    xbase::Table::create(stem + ".dbf", champs);
    xbase::UseOptions o;
    o.alias = alias;
    o.area = xbase::kFreeArea;
    o.exclusive = true;
    xbase::workAreas().use(stem + ".dbf", o);
    return xbase::workAreas().cursor(alias);
}

void message(const std::string& texte, int code, const char* titre = kTitre) {
    plat::ui::messageBox(plat::text::cp(texte), code, plat::text::cp(titre));
}

}  // namespace

std::optional<std::string> erreurExpression(std::string_view texte, std::string_view controle) {
    if (alltrim(texte).empty()) return std::nullopt;
    try {
        for (const std::string& e : expressionsLues(controle, texte)) xbase::Expression::compile(e);
        return std::nullopt;
    } catch (const std::exception& e) {
        return plat::text::cp("L'expression « ") + alltrim(texte) +
               plat::text::cp(" » n'est pas valide, elle n'est pas enregistrée : ") +
               std::string(e.what());
    }
}

bool saisirExpression(xbase::Cursor& c, int64_t recno, std::string_view nom,
                      std::string_view texte) {
    c.go(recno);
    const std::string controle = c.fieldIndex("controle") >= 0 ? c.get("controle").str() : "";
    if (auto e = erreurExpression(texte, controle)) {
        plat::ui::messageBox(*e, 48, plat::text::cp("Expression incorrecte"));
        return false;
    }
    c.put(nom, Value::text(std::string(texte)));
    return true;
}

bool ligneTitre(std::string_view ordre) {
    return alltrim(ordre) == "001";
}

std::string captionPrbbral() {
    return plat::text::cp("Paramétrage rubriques ") + alltrim(globals().gcpart);
}

std::string creation_tempo(std::string_view nom) {
    std::string dossier = globals().gcreptemp;
    if (!dossier.empty() && dossier.back() != '\\') dossier += '\\';
    std::string stem;
    do {
        stem = dossier + nomUnique().substr(2);
    } while (!fichiersDuStem(stem).empty());
    variablesTempo()[cle(nom)] = stem;
    return stem;
}

void suppression_tempo(std::string_view nom) {
    auto it = variablesTempo().find(cle(nom));
    if (it == variablesTempo().end()) return;
    std::error_code ec;
    for (const fs::path& p : fichiersDuStem(it->second)) {
        fs::remove(p, ec);
    }
    variablesTempo().erase(it);
}

std::string stemTempo(std::string_view nom) {
    auto it = variablesTempo().find(cle(nom));
    return it == variablesTempo().end() ? std::string() : it->second;
}

// ---- complementary rubric editor ---------------------------------------------

std::optional<std::string> PrbbralcompLogique::source(std::string_view bralTr) {
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    gsele("ptr", "code");
    if (!seekEgal("ptr", Value::text(alltrim(bralTr)))) return std::string();
    const std::string s = champ(xbase::workAreas().cursor("ptr"), "source");
    if (s != "001" && s != "002" && s != "005" && s != "006") return std::nullopt;
    gsele("psr", "code");
    if (!seekEgal("psr", Value::text(s))) return std::string();
    return champ(xbase::workAreas().cursor("psr"), "produit");
}

bool PrbbralcompLogique::choisie(const xbase::Cursor& c) const {
    const Globals& g = globals();
    const bool seloger = alltrim(g.gcseloger) == "O";
    const bool visu = alltrim(g.gcvisucompconf) == "O";
    if (seloger && visu) return true;
    if (!seloger && visu) return !c.get("confident").boolean();
    return c.get("modifiable").boolean();
}

PrbbralcompLogique::PrbbralcompLogique() {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved garde(w);
    gsele("ptr");
    gsele("psr");
    gsele("pgrbral");
    const std::string stemNoms = creation_tempo("gclstrubcomp");
    const std::string stemCopie = creation_tempo("gcdetrubcomp");
    try {
        // Labels of each portal genre and transaction, first row wins.
        std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> libelles;
        {
            xbase::Cursor& g = w.cursor("pgrbral");
            const int64_t r = g.recno();
            auto* ordre = g.ordering();
            g.setOrdering(nullptr);
            for (g.goTop(); !g.eof(); g.skip())
                libelles.emplace(std::make_pair(g.get("bral_g").str(), g.get("bral_tr").str()),
                                 std::make_pair(g.get("lib_g").str(), g.get("ovrin_tr").str()));
            g.setOrdering(ordre);
            if (r >= 1 && r <= g.recordCount()) g.go(r);
        }
        gsele("prbbralcomp");
        xbase::Cursor& t = w.cursor("prbbralcomp");
        auto* ordre = t.ordering();
        t.setOrdering(nullptr);
        std::set<std::string> noms;
        std::vector<Ligne> lus;
        for (t.goTop(); !t.eof(); t.skip()) {
            if (!choisie(t)) continue;
            Ligne l{t.recno(), {}};
            for (int i = 0; i < int(t.fields().size()); ++i) l.valeurs.push_back(t.get(i));
            lus.push_back(std::move(l));
            noms.insert(champ(t, "bral_chp"));
        }
        t.setOrdering(ordre);

        xbase::Cursor& tmprub =
            ouvrirTemporaire(stemNoms, kAliasNoms, {{"BRAL_CHP", xbase::Type::Character, 30, 0}});
        for (const std::string& n : noms) tmprub.appendRecord({Value::text(n)});
        xbase::Cursor& copie = ouvrirTemporaire(stemCopie, kAliasCopie, champsCopie());
        std::map<std::string, std::optional<std::string>> sources;
        for (Ligne& l : lus) {
            t.go(l.recno);
            const std::string tr = t.get("bral_tr").str();
            auto s = sources.find(tr);
            if (s == sources.end()) s = sources.emplace(tr, source(tr)).first;
            // Rows of other sources stay out of the copy, and so out of
            // the rows the save replaces.
            if (!s->second) continue;
            auto lib = libelles.find({t.get("bral_g").str(), tr});
            copie.appendRecord({t.get("bral_g"),
                                Value::text(lib != libelles.end() ? lib->second.first : ""),
                                t.get("bral_tr"), t.get("ordre"),
                                Value::text(lib != libelles.end() ? lib->second.second : ""),
                                Value::text(*s->second), t.get("bral_chp"), t.get("ovrin_chp"),
                                t.get("modifiable"), t.get("transferer"), t.get("confident")});
            charges_.push_back(std::move(l));
        }
    } catch (...) {
        fermerTemporaires();
        throw;
    }
    const auto n = noms();
    choisir(n.empty() ? std::string() : n.front());
}

PrbbralcompLogique::~PrbbralcompLogique() {
    if (!termine_) fermerTemporaires();
}

void PrbbralcompLogique::fermerTemporaires() {
    xbase::workAreas().close(kAliasNoms);
    xbase::workAreas().close(kAliasCopie);
    suppression_tempo("gclstrubcomp");
    suppression_tempo("gcdetrubcomp");
}

xbase::Cursor& PrbbralcompLogique::copie() const {
    return xbase::workAreas().cursor(kAliasCopie);
}

std::string PrbbralcompLogique::caption() const {
    return plat::text::cp("Paramétrage rubriques Complémentaires ") + alltrim(globals().gcpart);
}

std::vector<std::string> PrbbralcompLogique::noms() const {
    xbase::Cursor& t = xbase::workAreas().cursor(kAliasNoms);
    std::set<std::string> s;
    for (t.goTop(); !t.eof(); t.skip()) s.insert(champ(t, "bral_chp"));
    return {s.begin(), s.end()};
}

void PrbbralcompLogique::choisir(std::string_view nom) {
    choisi_ = alltrim(nom);
    const std::string n = choisi_;
    copie().setFilter([n](xbase::Cursor& c) { return alltrim(c.get("bral_chp").str()) == n; });
    copie().goTop();
}

bool PrbbralcompLogique::creer(std::string_view saisi) {
    const std::string nom = alltrim(saisi);
    if (nom.empty()) {
        message("Le nom de la rubrique ne doit pas être vide", 48);
        return false;
    }
    bool existe = false;
    {
        xbase::WorkAreas::Saved garde(xbase::workAreas());
        gsele("prbbralcomp");
        xbase::Cursor& t = xbase::workAreas().cursor("prbbralcomp");
        const int64_t r = t.recno();
        auto* ordre = t.ordering();
        t.setOrdering(nullptr);
        for (t.goTop(); !t.eof() && !existe; t.skip())
            existe = cle(t.get("bral_chp").str()) == cle(nom);
        t.setOrdering(ordre);
        if (r >= 1 && r <= t.recordCount()) t.go(r);
    }
    for (const std::string& n : noms()) existe = existe || cle(n) == cle(nom);
    if (existe) {
        message("Il existe déjà une rubrique complémentaire ayant ce nom.", 48);
        return false;
    }
    {
        xbase::WorkAreas::Saved garde(xbase::workAreas());
        gsele("pgrbral");
        xbase::Cursor& g = xbase::workAreas().cursor("pgrbral");
        const std::string ordrePrec = xbase::orderName("pgrbral");
        xbase::setOrder("ov_g", "pgrbral");
        xbase::Cursor& c = copie();
        c.clearFilter();
        std::map<std::string, std::optional<std::string>> sources;
        for (g.goTop(); !g.eof(); g.skip()) {
            const std::string tr = g.get("bral_tr").str();
            auto s = sources.find(tr);
            if (s == sources.end()) s = sources.emplace(tr, source(tr)).first;
            if (!s->second) continue;
            c.appendRecord({g.get("bral_g"), Value::text(g.get("lib_g").str()), g.get("bral_tr"),
                            Value::text(""), Value::text(g.get("ovrin_tr").str()),
                            Value::text(*s->second), Value::text(nom), Value::text(""),
                            Value::logical(true), Value::logical(true), Value::logical(false)});
        }
        if (ordrePrec.empty())
            g.setOrdering(nullptr);
        else
            xbase::setOrder(ordrePrec, "pgrbral");
    }
    xbase::workAreas().cursor(kAliasNoms).appendRecord({Value::text(nom)});
    choisir(nom);
    return true;
}

bool PrbbralcompLogique::supprimer() {
    if (choisi_.empty()) return false;
    const int r = plat::ui::messageBox(
        plat::text::cp("Voulez-vous supprimer la rubrique complémentaire '") + choisi_ + "'?",
        4 + 48 + 256, plat::text::cp("Suppression rubrique"));
    if (r != plat::ui::Yes) return false;
    xbase::Cursor& c = copie();
    c.clearFilter();
    for (c.goTop(); !c.eof(); c.skip())
        if (champ(c, "bral_chp") == choisi_) c.remove();
    xbase::Cursor& t = xbase::workAreas().cursor(kAliasNoms);
    for (t.goTop(); !t.eof(); t.skip())
        if (champ(t, "bral_chp") == choisi_) t.remove();
    const auto n = noms();
    choisir(n.empty() ? std::string() : n.front());
    return true;
}

bool PrbbralcompLogique::ok() {
    xbase::WorkAreas& w = xbase::workAreas();
    std::string dbf;
    {
        xbase::WorkAreas::Saved garde(w);
        gsele("prbbralcomp");
        dbf = w.dbf("prbbralcomp");
    }
    w.close("prbbralcomp");
    xbase::UseOptions o;
    o.alias = "prbbralcomp";
    o.area = xbase::kFreeArea;
    o.exclusive = true;
    try {
        w.use(dbf, o);
    } catch (const xbase::Error&) {
        message(
            "La table des rubriques complémentaires est ouverte sur un autre poste : les "
            "modifications ne peuvent pas être enregistrées pour le moment. Fermez-la sur "
            "l'autre poste puis cliquez de nouveau sur \"Ok\".",
            48);
        return false;
    }
    xbase::Cursor& t = w.cursor("prbbralcomp");
    // The rows to replace must be the ones the copy was made from.
    for (const Ligne& l : charges_) {
        bool pareil = l.recno <= t.recordCount();
        if (pareil) {
            t.go(l.recno);
            pareil = !t.deleted() && t.fields().size() == l.valeurs.size();
            for (size_t i = 0; pareil && i < l.valeurs.size(); ++i)
                pareil = t.get(int(i)).str() == l.valeurs[i].str() &&
                         t.get(int(i)).boolean() == l.valeurs[i].boolean();
        }
        if (!pareil) {
            w.close("prbbralcomp");
            message(
                "La table des rubriques complémentaires a été modifiée depuis l'ouverture de "
                "cet écran : les modifications ne sont pas enregistrées.",
                48);
            return false;
        }
    }
    // New rows first, then the old ones out: a failure half-way leaves
    // rows twice, never none.
    xbase::Cursor& c = copie();
    c.clearFilter();
    std::vector<std::vector<Value>> nouvelles;
    for (c.goTop(); !c.eof(); c.skip()) {
        if (c.deleted()) continue;
        std::vector<Value> v;
        for (const auto& f : t.fields()) {
            const int i = c.fieldIndex(f.name);
            v.push_back(i >= 0 ? c.get(i) : Value::null());
        }
        nouvelles.push_back(std::move(v));
    }
    for (auto& v : nouvelles) {
        t.appendBlank();
        for (size_t i = 0; i < v.size(); ++i)
            if (!v[i].isNull()) t.put(int(i), v[i]);
    }
    for (const Ligne& l : charges_) {
        t.go(l.recno);
        t.remove();
    }
    w.table("prbbralcomp")->pack();
    w.close("prbbralcomp");
    fermerTemporaires();
    termine_ = true;
    return true;
}

void PrbbralcompLogique::annuler() {
    fermerTemporaires();
    termine_ = true;
}

}  // namespace zd
