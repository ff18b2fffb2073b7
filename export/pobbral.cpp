/*
 * Completes the rows of pobbral with the details of their listings, read from the tables of each
 * row's source, and then adds the transaction and source labels in a second pass. Analyse holds
 * the state of the first pass: it opens a group's tables when source or mandataire changes, and
 * keeps its in-memory indexes across groups. Each row is analysed in a recovery unit of its own
 * inside the unit of the whole pass. The second pass reads back the codes the first one wrote, so
 * the order of the two matters.
 */
#include "export/pobbral.h"

#include <QApplication>

#include <unordered_map>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "export/contexte.h"
#include "export/convert.h"
#include "export/photo_sources.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/kthermo.h"

namespace zd {

using plat::text::cp;
using xbase::Cursor;
using xbase::Value;

// An empty type counts as a sale. "location" is compared whole, so "Location saisonnière" fails
// that test and gets "S" from the search for "saison".
std::string transactionBralune(std::string_view typeTrans) {
    std::string t = lower(alltrim(typeTrans));
    if (t.empty() || t == "vente") return "V";
    if (t == "location") return "L";
    if (t.find("saison") != std::string::npos) return "S";
    return "?";
}

// Y is filed with A and Z with M. The codes are compared in upper case only. nullopt is not an
// error: lot() then looks the code up in pgrbral.
std::optional<std::pair<std::string, std::string>> genreLocation(std::string_view typeLoca) {
    std::string t = alltrim(typeLoca);
    if (t == "A" || t == "Y") return std::pair{std::string("A"), std::string("Appartement")};
    if (t == "M" || t == "Z") return std::pair{std::string("M"), std::string("Maison")};
    if (t == "C") return std::pair{std::string("C"), std::string("Commerce")};
    if (t == "I") return std::pair{std::string("I"), std::string("Immeuble")};
    if (t == "P") return std::pair{std::string("P"), cp("Propriété")};
    if (t == "S") return std::pair{std::string("S"), std::string("Stationnement")};
    if (t == "T") return std::pair{std::string("T"), std::string("Terrain")};
    return std::nullopt;
}

namespace {

// Built on first use, so setAttenteAnalyse can be called at any moment, even during static
// initialisation. It starts empty, which makes pobbral() use attenteParDefaut.
AttenteAnalyse& attenteStore() {
    static AttenteAnalyse a;
    return a;
}

// Returns null when the application is not a QApplication, since no widget can exist then.
// Otherwise the returned pointer owns the window, which disappears when the last copy is released.
std::shared_ptr<void> attenteParDefaut(const std::string& texte) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto* f = new FrmPatientez();
    f->lbl01()->setText(QString::fromStdString(plat::text::toUtf8(texte)));
    f->show();
    // The analysis runs without going back to the event loop, so the window gets its chance to be
    // painted here.
    QCoreApplication::processEvents();
    return std::shared_ptr<void>(f, [](void* p) { delete static_cast<FrmPatientez*>(p); });
}

bool estSource(const std::string& s, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (s == c) return true;
    return false;
}

// The last n characters: "A012" with 3 gives "012". A shorter text comes back whole.
std::string finDroite(const std::string& s, size_t n) {
    return s.size() > n ? s.substr(s.size() - n) : s;
}

// Writes a column of the current pobbral row, texts cut to the field.
void ecrire(Cursor& p, const char* name, const std::string& text) {
    int f = p.fieldIndex(name);
    // A column the table does not have is skipped silently, so a misspelt name shows up as a
    // column never filled, not as an error.
    if (f < 0) return;
    p.put(f, Value::text(xbase::padRight(text, size_t(p.field(f).width))));
}
void ecrire(Cursor& p, const char* name, double v) {
    int f = p.fieldIndex(name);
    if (f >= 0) p.put(f, Value::number(v));
}

std::string texte(Cursor& c, const char* name) {
    return texteCle(c.get(name));
}

double nombre(Cursor& c, const char* name) {
    Value v = c.get(name);
    if (v.isNull()) return 0;
    if (v.isNumber()) return v.num();
    return xbase::parseNumber(v.str()).value;
}

// A logical column; SQL storage may give a bit as a number.
bool vrai(const Value& v) {
    if (v.isNull()) return false;
    if (v.type() == xbase::Type::Logical) return v.boolean();
    if (v.isNumber()) return v.num() != 0;
    return false;
}

// The values of a row whose listing has no usable record. vendeur is false when the caller writes
// the seller itself, as lot() does when only the detail row is missing.
void introuvable(Cursor& p, bool vendeur) {
    ecrire(p, "avancemnt", "RET");
    ecrire(p, "genre", "?");
    ecrire(p, "grlib", "?");
    ecrire(p, "prix", 0.0);
    if (vendeur) ecrire(p, "vendeur", "?");
}

// Fills the current row of the cursor given to it and never moves that cursor; the caller does the
// walk. The object must live for the whole pass, because the open group and the indexes are kept
// in it.
class Analyse {
  public:
    explicit Analyse(Cursor& p) : p_(p) {}

    // num trimmed; brut as the register keeps it (lot numbers right-aligned).
    void ligne(const std::string& source, const std::string& mand, const std::string& num,
               const std::string& brut) {
        // Once per group; a group without a data folder looks again at each
        // row, a table that failed to open is not tried again.
        std::string groupe = source + "|" + mand;
        if (groupe != groupe_ || !dossier_) {
            groupe_ = groupe;
            dossier_ = ouvrir(source, mand);
        }
        // Without a data folder the row keeps the values it had; introuvable is not applied to it.
        if (!dossier_) return;
        if (estSource(source, {"001", "002", "003"}))
            bralune(mand, num);
        else if (estSource(source, {"004", "005", "006"}))
            lot(source, mand, brut);
        else if (source == "007")
            dulvaren(mand, num);
        else if (source == "009")
            velcomira(num);
    }

    // Static because it runs once the Analyse object is gone: the object's indexes hold record
    // numbers of these cursors and must not be used after the close. The tables fetched by SQL go
    // too, as they use the same aliases.
    static void fermer() {
        auto& w = xbase::workAreas();
        for (const char* a : {"ebien", "evb", "jolot", "jolot2", "joprop"}) w.close(a);
    }

  private:
    // Source 006 reads its tables from files even when gcsqldorsemi is "O".
    static bool sql(const std::string& source) {
        return globals().gcsqldorsemi == "O" && (source == "004" || source == "005");
    }

    // Opens the group's tables; false when its data folder is missing.
    bool ouvrir(const std::string& source, const std::string& mand) {
        auto& w = xbase::workAreas();
        w.close("ebien");
        w.close("evb");
        // The SQL tables and the file tables share three aliases. A group read in SQL keeps them,
        // so the rows fetched earlier serve again; another group closes them and resets sqlLu_,
        // which makes a later SQL group fetch and index them anew. Without the reset its indexes
        // would point into closed or different tables.
        if (!sql(source)) {
            w.close("jolot");
            w.close("jolot2");
            w.close("joprop");
            sqlLu_ = false;
        }
        // Each open is a statement of its own: after OK on a table that
        // failed, the others are opened and the rows use what is there.
        auto ouvrirUne = [](const std::string& rep, const char* table, const char* tag) {
            RecoveryUnit("pobbral").run([&] { ouvrirSource(rep, table, tag); });
        };
        if (estSource(source, {"001", "002", "003"})) {
            // These sources have one folder each, found from the source alone ("001D"), so the
            // mandataire plays no part here.
            auto rep = prpPremierDossier(source + "D");
            if (!rep) return false;
            ouvrirUne(*rep, "ebien", "mandataire");
            ouvrirUne(*rep, "evb", "vbcodgenre");
            return true;
        }
        if (estSource(source, {"004", "005", "006"})) {
            // The folder depends on the mandataire too: "004" and "A012" look for "004DA012". It
            // is required in SQL mode as well, although its path is not used there: without it the
            // group's rows are left alone.
            auto rep = prpDossier(source, "D", mand);
            if (!rep) return false;
            if (sql(source)) {
                chargerSql();
            } else {
                ouvrirUne(*rep, "jolot", "jolot");
                ouvrirUne(*rep, "jolot2", "jolot2");
                ouvrirUne(*rep, "joprop", "joprop");
            }
            return true;
        }
        // The other sources need no table opened here. A source that ligne() has no branch for
        // also gets true, and its rows then stay unchanged.
        return true;
    }

    static bool ouvert(const char* alias) { return xbase::workAreas().used(alias); }
    // A number searched in a table that may have failed to open.
    static bool chercher(const char* alias, const char* field, const std::string& num) {
        return ouvert(alias) && chercherNumero(alias, field, num);
    }

    // Each table fetched once for the whole analysis, searched in memory.
    void chargerSql() {
        if (sqlLu_) return;
        auto& w = xbase::workAreas();
        struct T {
            const char* table;
            const char* cle;
            IndexMemoire* index;
        } tables[] = {{"jolot", "no_lot", &lots_},
                      {"jolot2", "no_lot2", &details_},
                      {"joprop", "no_prop", &proprios_}};
        // Fetched once even when a statement fails: its rows are then
        // not found.
        sqlLu_ = true;
        for (const T& t : tables) {
            RecoveryUnit("pobbral").run([&] {
                goSQL().sqlexecute(
                    std::string("SELECT * FROM ") + t.table + " " + "WHERE Pk_Archive = 0", t.table,
                    true);
                Cursor& c = w.cursor(t.table);
                int fk = c.fieldIndex(t.cle), fd = c.fieldIndex("pk_dossier"),
                    ff = c.fieldIndex("pk_folio");
                // The key is dossier, folio and number, because one fetch holds the lots of
                // several dossiers and a number alone could match another one's. trouverSql has to
                // build the same text in the same order.
                t.index->construire(c, [=](Cursor& r) {
                    return texteCle(r.get(fd)) + "|" + texteCle(r.get(ff)) + "|" +
                           texteCle(r.get(fk));
                });
            });
        }
    }

    void bralune(const std::string& mand, const std::string& num) {
        auto& w = xbase::workAreas();
        if (!ouvert("ebien")) return;
        Cursor& e = w.cursor("ebien");
        ExactScope inexact(false);
        // The seek may stop at a longer number that begins with the one wanted, so both fields are
        // compared again. When they differ the row is left as it was, without the "?" values that
        // lot() and dulvaren() write.
        if (!xbase::seek(Value::text(cleEbien(e, mand, num)), "ebien") ||
            texte(e, "mandataire") != mand || texte(e, "numero") != num)
            return;
        ecrire(p_, "tr", transactionBralune(e.get("type_trans").str()));
        ecrire(p_, "cp", texte(e, "bien_cp"));
        ecrire(p_, "ville", texte(e, "bien_ville"));
        ecrire(p_, "type", texte(e, "type"));
        std::string genre = texte(e, "genre");
        ecrire(p_, "genre", genre);
        // An empty genre is not sought. The code itself is written in either case; only its label
        // falls back to "?".
        bool lib = !genre.empty() && chercher("evb", "vbcodgenre", genre);
        ecrire(p_, "grlib", lib ? texte(w.cursor("evb"), "vblibelle") : std::string("?"));
        ecrire(p_, "avancemnt", texte(e, "avancemnt"));
        ecrire(p_, "vendeur", plat::text::upper(texte(e, "nom")));
        ecrire(p_, "mandat", texte(e, "mandat"));
        ecrire(p_, "prix", nombre(e, "prix"));
    }

    // The mandataire carries both parts of the key, the dossier in its last three characters and
    // the folio in its first: "A012" with number "  57" gives "012|A|57".
    bool trouverSql(IndexMemoire& index, const char* alias, const std::string& mand,
                    const std::string& cle) {
        std::string key = finDroite(mand, 3) + "|" + mand.substr(0, 1) + "|" + alltrim(cle);
        return ouvert(alias) && index.aller(xbase::workAreas().cursor(alias), key);
    }

    // Needs the number as stored, leading blanks included, for the file seeks; the SQL path trims
    // it itself. The lot gives the mandate, postcode and town, its detail row the type, price and
    // kind, and the owner row the seller.
    void lot(const std::string& source, const std::string& mand, const std::string& num) {
        auto& w = xbase::workAreas();
        bool enSql = sql(source);
        // Written before the search, so a lot that is not found still shows as a rental.
        ecrire(p_, "tr", "L");
        bool trouve =
            enSql ? trouverSql(lots_, "jolot", mand, num) : chercher("jolot", "no_lot", num);
        if (!trouve) {
            introuvable(p_, true);
            return;
        }
        Cursor& lot = w.cursor("jolot");
        ecrire(p_, "mandat", texte(lot, "num_mandat"));
        bool detail =
            enSql ? trouverSql(details_, "jolot2", mand, num) : chercher("jolot2", "no_lot2", num);
        if (detail) ecrire(p_, "type", texte(w.cursor("jolot2"), "type"));

        ContexteLigne valeurs;
        ContexteBien ctx(valeurs);
        const EntreeConvertisseur* pcbrcpvi = trouverConvertisseur("pcbrcpvi");
        // One converter is called twice on the same expression: argument 1 fills cp, argument 2
        // fills ville. With no converter or no result the column is written empty.
        for (int n : {1, 2}) {
            AppelConvertisseur a;
            a.propres = {Value::number(n)};
            a.expression = "jolot.adresse2,jolot.adresse3";
            std::optional<std::string> r = pcbrcpvi ? pcbrcpvi->fn(a, ctx) : std::nullopt;
            ecrire(p_, n == 1 ? "cp" : "ville", r.value_or(std::string()));
        }

        // A lot without its detail row is marked as withdrawn but keeps the mandate and address
        // already written, and its seller is still looked up below.
        if (!detail) {
            introuvable(p_, false);
        } else {
            Cursor& j2 = w.cursor("jolot2");
            ecrire(p_, "avancemnt", vrai(j2.get("dispo")) ? "DIS" : "RET");
            ecrire(p_, "prix", nombre(j2, "loyech"));
            std::string typeLoca = texte(j2, "type_loca");
            if (auto g = genreLocation(typeLoca)) {
                ecrire(p_, "genre", g->first);
                ecrire(p_, "grlib", g->second);
            } else {
                // Codes that genreLocation does not know are translated through pgrbral, which
                // must be in order ov_g for this seek. With no match, code and label both become
                // "?".
                gsele("pgrbral", "ov_g");
                bool mappe = !typeLoca.empty() && chercherNumero("pgrbral", "ovrin_g", typeLoca);
                Cursor& g2 = w.cursor("pgrbral");
                ecrire(p_, "genre", mappe ? texte(g2, "bral_g") : std::string("?"));
                ecrire(p_, "grlib", mappe ? texte(g2, "lib_g") : std::string("?"));
            }
        }
        // When no owner is found the seller is written empty here, not "?", so it differs from a
        // lot that is missing altogether.
        std::string proprio = texte(lot, "nos_prop");
        bool owner = enSql ? trouverSql(proprios_, "joprop", mand, proprio)
                           : !proprio.empty() && chercher("joprop", "no_prop", proprio);
        ecrire(p_, "vendeur",
               owner ? plat::text::upper(texte(w.cursor("joprop"), "nom_prop")) : std::string());
    }

    // Agency and listing numbers are compared as integers, so "0012" in pobbral finds 12 in
    // affaire. ouvrir opens nothing for this source: affaire is taken from the work areas as it
    // stands.
    void dulvaren(const std::string& mand, const std::string& num) {
        Cursor& a = xbase::workAreas().cursor("affaire");
        if (!affairesLu_) {
            int fa = a.fieldIndex("numeroagence"), fn = a.fieldIndex("numeroaffaire");
            affaires_.construire(a, [=](Cursor& r) {
                return std::to_string(entierCle(r.get(fa))) + "|" +
                       std::to_string(entierCle(r.get(fn)));
            });
            // Set only after the index is complete: if reading the table throws, the next row of
            // this source builds it again from the start. chargerSql does the opposite and sets
            // its flag first.
            affairesLu_ = true;
        }
        std::string key = std::to_string(entierCle(Value::text(mand))) + "|" +
                          std::to_string(entierCle(Value::text(num)));
        if (!affaires_.aller(a, key)) {
            introuvable(p_, true);
            return;
        }
        Value mandat = a.get("numeromandat");
        // The null test comes first because entierCle turns null into 0, which would show as
        // mandate "0".
        ecrire(p_, "mandat", mandat.isNull() ? std::string() : std::to_string(entierCle(mandat)));
        ecrire(p_, "cp", texte(a, "codepostal"));
        ecrire(p_, "ville", texte(a, "ville"));
        ecrire(p_, "avancemnt", "DIS");
        ecrire(p_, "prix", nombre(a, "prix"));
        ecrire(p_, "vendeur", plat::text::upper(texte(a, "nomproprietaire")));
        std::string type = texte(a, "type");
        // The codes of this source are matched in lower case only; others leave "?" as both code
        // and label.
        std::pair<std::string, std::string> g{"?", "?"};
        if (type == "a") g = {"A", "Appartement"};
        if (type == "m") g = {"M", "Maison"};
        if (type == "t") g = {"T", "Terrain"};
        if (type == "d") g = {"D", "Demeures & Chateaux"};
        ecrire(p_, "genre", g.first);
        ecrire(p_, "grlib", g.second);
        std::string code = texte(a, "codetransaction");
        std::pair<std::string, std::string> t{"?", "?"};
        if (code == "l") t = {"L", "Location"};
        if (code == "v") t = {"V", "Vente"};
        ecrire(p_, "tr", t.first);
        // The second pass replaces this label when ptr has a row for the code, so it lasts only
        // for a code ptr lacks.
        ecrire(p_, "trlib", t.second);
    }

    // num is already the short form of the number, so the index files each row of bralvelc under
    // numeroVelcomira of its own: "VE123" is found by "123". A number not found leaves the row
    // unchanged.
    void velcomira(const std::string& num) {
        auto& w = xbase::workAreas();
        gsele("bralvelc");
        Cursor& v = w.cursor("bralvelc");
        if (!velcoLu_) {
            int f = v.fieldIndex("numero");
            velco_.construire(v, [f](Cursor& r) { return numeroVelcomira(r.get(f)); });
            velcoLu_ = true;
        }
        if (!velco_.aller(v, num)) return;
        ecrire(p_, "tr", plat::text::upper(texte(v, "velco_tr")));
        std::string g = plat::text::upper(texte(v, "velco_g"));
        std::pair<std::string, std::string> genre{"?", "?"};
        if (g == "A") genre = {"A", "Appartement"};
        if (g == "M") genre = {"M", "Maison"};
        if (g == "T") genre = {"T", "Terrain"};
        if (g == "I") genre = {"I", "Immeuble"};
        ecrire(p_, "genre", genre.first);
        ecrire(p_, "grlib", genre.second);
        ecrire(p_, "avancemnt", "DIS");
        ecrire(p_, "vendeur", plat::text::upper(texte(v, "vendeur")));
        // Written empty on purpose of the column's state: a mandate left in the row from before
        // does not survive.
        ecrire(p_, "mandat", "");
        ecrire(p_, "prix", nombre(v, "prix"));
    }

    Cursor& p_;
    // No "source|mandataire" text can equal this, as even two empty parts give "|", so the first
    // row always opens its group.
    std::string groupe_ = "\x01";
    bool dossier_ = false;
    bool sqlLu_ = false;
    IndexMemoire lots_, details_, proprios_;
    bool affairesLu_ = false;
    IndexMemoire affaires_;
    // A flag of its own, since testing the index for emptiness would read an empty table again at
    // each row.
    bool velcoLu_ = false;
    IndexMemoire velco_;
};

// Labels by code, the last row of a code winning as with one update per row.
std::unordered_map<std::string, std::string> libelles(const char* table, const char* code,
                                                      const char* libelle) {
    gsele(table);
    Cursor& c = xbase::workAreas().cursor(table);
    std::unordered_map<std::string, std::string> out;
    for (c.goTop(); !c.eof(); c.skip()) out[texte(c, code)] = texte(c, libelle);
    return out;
}

}  // namespace

// An empty function brings the default window back. The setting lasts for later runs until it is
// replaced.
void setAttenteAnalyse(AttenteAnalyse attente) {
    attenteStore() = std::move(attente);
}

void pobbral() {
    CallLevel level("pobbral");
    const std::string texteAttente = cp("Analyse des biens rejetés...");
    // Held in a local to the end of the function, so the wait display covers both passes and also
    // goes away if an exception leaves it.
    std::shared_ptr<void> attente =
        attenteStore() ? attenteStore()(texteAttente) : attenteParDefaut(texteAttente);
    auto& w = xbase::workAreas();

    RecoveryUnit etape("pobbral");
    etape.run([&] {
        // The order of the walk sets the cost: tables are reopened at each change of source or
        // mandataire, so rows of one group should follow one another.
        gsele("pobbral", "smn");
        Cursor& p = w.cursor("pobbral");
        Analyse analyse(p);
        for (p.goTop(); !p.eof(); p.skip()) {
            std::string source = texte(p, "source"), mand = texte(p, "mandataire"),
                        num = texte(p, "numero");
            // Only the right side is trimmed: "   57" stays so in brut and becomes "57" in num.
            std::string brut(xbase::trimRight(p.get("numero").str()));
            // A unit per row, so an error in one listing is handled at that listing and not by the
            // unit around the whole loop.
            RecoveryUnit unit("pobbral");
            unit.run([&] { analyse.ligne(source, mand, num, brut); });
        }
    });
    Analyse::fermer();

    etape.run([&] {
        auto tr = libelles("ptr", "code", "libelle");
        auto sr = libelles("psr", "code", "produit");
        gsele("pobbral");
        Cursor& p = w.cursor("pobbral");
        for (p.goTop(); !p.eof(); p.skip()) {
            // A code without a row in ptr or psr leaves the label already in the row. Both sides
            // of the comparison go through texte(), so padding does not matter.
            if (auto it = tr.find(texte(p, "tr")); it != tr.end()) ecrire(p, "trlib", it->second);
            if (auto it = sr.find(texte(p, "source")); it != sr.end())
                ecrire(p, "srlib", it->second);
        }
    });
}

}  // namespace zd
