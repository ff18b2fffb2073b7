// Statements of several accounts: the mapping of bank identities to ledger
// accounts, the multi-account table, the lock of the pre-selection, and the
// chooser's lists.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/accounting/champs.h"
#include "common/accounting/rapprochement.h"
#include "common/accounting/texte.h"
#include "common/data/globals.h"
#include "common/data/sql.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/format.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/names.h"
#include "platform/xbase/order.h"

namespace zd {

using namespace compta;
using xbase::Value;

namespace {

const std::string& cp(std::string_view utf8) {
    return plat::text::cp(utf8);
}

// The workstation and its user, as the network names them.
std::string identificationReseau() {
    // The zeroed buffer and the byte held back keep the name terminated even when it is cut. A
    // failed call leaves the machine part empty.
    char machine[256] = {};
    if (::gethostname(machine, sizeof machine - 1) != 0) machine[0] = 0;
    std::string utilisateur;
    // getpwuid returns null when the user has no entry; the result is then the machine name and
    // the backslash alone.
    if (const passwd* pw = ::getpwuid(::getuid())) utilisateur = pw->pw_name;
    return std::string(machine) + "\\" + utilisateur;
}

// The bank reference of "J" and "P" with that identity.
struct Reference {
    // coderef leads from the reference to its journal in comjour, and so to the ledger account;
    // the other fields describe the bank account for the multi-account table.
    std::string coderef, banque, guichet, numcompte, domiciliation, clerib;
};

// The first row of a one-row query, closed at once; fn reads it.
template <class F>
bool premiereLigne(const std::string& requete, SqlVariables v, F fn) {
    // A failed query and an empty result both give false, and fn is not called. The cursor is
    // closed before returning, so fn must copy out what it needs.
    bool trouve = false;
    if (charger(requete, "rappcherche", std::move(v))) {
        xbase::Cursor& c = zones().cursor("rappcherche");
        c.goTop();
        if (!c.eof()) {
            fn(c);
            trouve = true;
        }
    }
    zones().close("rappcherche");
    return trouve;
}

// Finds the jrefbque row whose bank, branch and account number match the identity, or gives
// nothing.
std::optional<Reference> referenceDe(std::string_view identite) {
    // Padding to 21 characters keeps the substr calls within range: an identity shorter than 10
    // would otherwise make the last one throw.
    const std::string id = xbase::padRight(identite, 21);
    const std::string b = alltrim(id.substr(0, 5)), g = alltrim(id.substr(5, 5)),
                      n = alltrim(id.substr(10, 11));
    auto lire = [](xbase::Cursor& c) {
        return Reference{alltrim(texte(c, "coderef")),  texte(c, "codeetabl"),
                         texte(c, "codeguich"),         texte(c, "numcompt"),
                         alltrim(texte(c, "domiciliat")), texte(c, "numrib")};
    };
    std::optional<Reference> r;
    // In SQL mode the database alone answers; a local jrefbque is not tried when it finds nothing.
    // Should several rows match, the one with the lowest pk_id is taken.
    if (modeSql()) {
        SqlVariables v = dossierFolio();
        v.set("lcbanque", Value::text(b));
        v.set("lcguichet", Value::text(g));
        v.set("lcnumero", Value::text(n));
        premiereLigne(
            "SELECT * FROM jrefbque WHERE pk_archive = 0 AND pk_dossier = ?gcdossier AND pk_folio = "
            "?gcfolio AND RTRIM(codeetabl) = ?lcbanque AND RTRIM(codeguich) = ?lcguichet AND "
            "RTRIM(numcompt) = ?lcnumero ORDER BY pk_id",
            v, [&](xbase::Cursor& c) { r = lire(c); });
        return r;
    }
    if (!ouvert("jrefbque")) return r;
    xbase::Cursor& c = zones().cursor("jrefbque");
    // A plain walk with trimmed comparisons, so the result does not depend on the table having an
    // index on these fields.
    for (c.goTop(); !c.eof(); c.skip())
        if (alltrim(texte(c, "codeetabl")) == b && alltrim(texte(c, "codeguich")) == g &&
            alltrim(texte(c, "numcompt")) == n)
            return lire(c);
    return r;
}

// The bank account of the first journal of a bank reference.
std::string journalDe(const std::string& coderef) {
    // Stays empty when the reference has no journal, which callers take as no ledger account.
    std::string compte;
    if (modeSql()) {
        // The journals are few: read them all and take the first of the reference.
        if (charger("SELECT kjourn3, coderef FROM comjour WHERE pk_archive = 0 AND pk_dossier = "
                    "?gcdossier AND pk_folio = ?gcfolio ORDER BY pk_id",
                    "rappcherche")) {
            xbase::Cursor& c = zones().cursor("rappcherche");
            // Stops at the first journal of the reference that gives a non-blank account.
            for (c.goTop(); !c.eof() && compte.empty(); c.skip())
                if (alltrim(texte(c, "coderef")) == coderef) compte = alltrim(texte(c, "kjourn3"));
        }
        // The alias is shared with premiereLigne, so it is closed on each path before another
        // lookup can use it.
        zones().close("rappcherche");
        return compte;
    }
    if (!ouvert("comjour")) return compte;
    xbase::Cursor& c = zones().cursor("comjour");
    for (c.goTop(); !c.eof(); c.skip())
        if (alltrim(texte(c, "coderef")) == coderef) return alltrim(texte(c, "kjourn3"));
    return compte;
}

// What the multi-account table takes from a ledger account. solde is debit less credit: 500.00 in
// debit and 200.00 in credit give 300.00, and a negative figure is an account in credit.
struct CompteLivre {
    std::string ncompte, libelle;
    Centimes solde;
};

std::optional<CompteLivre> compteLivre(const std::string& compte) {
    std::optional<CompteLivre> r;
    auto lire = [](xbase::Cursor& c) {
        return CompteLivre{alltrim(texte(c, "ncompte")), texte(c, "libelle"),
                           montant(c, "gdebit") - montant(c, "gcredit")};
    };
    // Product "K" reads its accounts from the local comcompt even in SQL mode.
    if (modeSql() && produitRappro() != "K") {
        SqlVariables v = dossierFolio();
        // The query puts ncompte in capitals, so the account searched for has to be in capitals
        // too.
        v.set("lccompte", Value::text(xbase::upperAscii(compte)));
        premiereLigne(
            "SELECT ncompte, libelle, gdebit, gcredit FROM comcompt WHERE pk_archive = 0 AND "
            "pk_dossier = ?gcdossier AND pk_folio = ?gcfolio AND UPPER(RTRIM(LTRIM(ncompte))) = "
            "?lccompte ORDER BY pk_id",
            v, [&](xbase::Cursor& c) { r = lire(c); });
        return r;
    }
    if (!ouvert("comcompt")) return r;
    xbase::Cursor& c = zones().cursor("comcompt");
    for (c.goTop(); !c.eof(); c.skip())
        if (alltrim(texte(c, "ncompte")) == compte) return lire(c);
    return r;
}

// A row of an open host table whose three identity fields hold the bank
// identity's parts; false when none.
bool trouverIdentite(const char* alias, const char* fb, const char* fg, const char* fn,
                     std::string_view identite) {
    // A table that is not open counts as no match, which lets callers try another one.
    if (!ouvert(alias)) return false;
    const std::string id = xbase::padRight(identite, 21);
    xbase::Cursor& c = zones().cursor(alias);
    // On success the cursor stays on the matching row, and callers read its other fields from
    // there. Moving the cursor between the two would give them another account's data.
    for (c.goTop(); !c.eof(); c.skip())
        if (alltrim(texte(c, fb)) == alltrim(id.substr(0, 5)) &&
            alltrim(texte(c, fg)) == alltrim(id.substr(5, 5)) &&
            alltrim(texte(c, fn)) == alltrim(id.substr(10, 11)))
            return true;
    return false;
}

}  // namespace

// Closing the file also gives up the lock on it, so a pre-selection does not outlive its object.
rapprochement::~rapprochement() {
    if (_pVerrou >= 0) ::close(_pVerrou);
}

// The earliest and latest dates over the lines of the file, whatever their account or code. A file
// that cannot be opened gives the default bounds; reporting that is left to the caller.
rapprochement::Bornes rapprochement::_mdatesrappro(std::string_view fichier) {
    Bornes b;
    std::ifstream in(xbase::mapPath(fichier), std::ios::binary);
    if (!in) return b;
    std::string l;
    bool premier = true;
    while (lireLigne(in, l)) {
        const Value d = dateReleve(EnregistrementReleve::lire(l).date);
        // The first line sets both bounds. Without that, the default date would take part in the
        // comparison and could stay as the earliest.
        if (premier || d.julian() < b.premiere.julian()) b.premiere = d;
        if (premier || d.julian() > b.derniere.julian()) b.derniere = d;
        premier = false;
    }
    return b;
}

// Gives the ledger account of a bank identity, or an empty string when none is known. "K" reads it
// straight from the krefbque row; "J" and "P" go from the identity to the reference, then to the
// reference's journal.
std::string rapprochement::_mdonnecompte(std::string_view identite) {
    const std::string p = produitRappro();
    if (p == "K") {
        if (!trouverIdentite("krefbque", "codeetabl", "codeguich", "numcompt", identite)) return {};
        return alltrim(texte(zones().cursor("krefbque"), "Bq_Banque"));
    }
    if (p == "J" || p == "P") {
        const std::optional<Reference> r = referenceDe(identite);
        return r ? journalDe(r->coderef) : std::string();
    }
    return {};  // no bank identity is kept for the accounts of "PW"
}

// Enters an account in the multi-account table, or updates its closing figures when a previous
// block already entered it. Bank details come from the product's own tables, and dates and
// balances from rappbq when the account has a state there, else from the statement.
void rapprochement::_mcomptesmulti(std::string_view identiteDonnee, std::string_view compteDonne,
                                   std::string_view debut, Centimes soldeDebut,
                                   std::string_view fin, Centimes soldeFin) {
    const std::string p = produitRappro();
    const std::string compte = alltrim(compteDonne);
    std::string identite(identiteDonnee);
    plat::ui::Boxes& boites = plat::ui::boxes();
    // With no identity given, "K" rebuilds one from the krefbque row of the ledger account. The
    // parts are padded to 5, 5 and 11 so that later cuts at fixed positions fall in the right
    // place.
    if (p == "K" && alltrim(identite).empty()) {
        const char* titre = "RAPPROCHEMENT MULTI COMPTE";
        bool trouve = false;
        if (!compte.empty() && ouvert("krefbque")) {
            xbase::Cursor& k = zones().cursor("krefbque");
            for (k.goTop(); !k.eof() && !trouve; k.skip())
                if (alltrim(texte(k, "CptCpta")) == compte) {
                    identite = xbase::padRight(texte(k, "codeetabl"), 5) +
                               xbase::padRight(texte(k, "codeguich"), 5) +
                               xbase::padRight(texte(k, "numcompt"), 11);
                    trouve = true;
                }
        }
        if (!trouve)
            information(cp("AVERTISSEMENT : Recherche Des Comptes \rLe compte ") + compte +
                            cp(" n'est pas retrouvé sur les fiches copropriétés."),
                        titre);
        // Separate from the message above: the account can have a row whose bank fields are blank.
        // When there is no row, both messages appear.
        if (alltrim(identite).empty())
            information(cp("AVERTISSEMENT : Recherche Des Comptes \rLe RIB du compte ") + compte +
                            cp(" n'est pas retrouvé sur les fiches copropriétés."),
                        titre);
    }
    if (p == "K" && !alltrim(debut).empty() && alltrim(debut) != alltrim(kDateVide))
        boites.notice("Le : " + std::string(debut) + " - Compte = " + compte, 0);

    // A further block of an account already in the table.
    const std::string numero = alltrim(xbase::padRight(identite, 21).substr(10, 11));
    // Row 0 is a blank placeholder, so the accounts start at 1.
    for (size_t i = 1; i < _pTableauMulti.size(); ++i) {
        CompteRappro& r = _pTableauMulti[i];
        // With an identity, the account number alone decides; without one, the ledger account
        // does. Blank values never match, or unrelated blank rows would be merged.
        const bool meme = alltrim(identite).empty() ? !compte.empty() && alltrim(r.compte) == compte
                                                    : !numero.empty() && alltrim(r.numcompte) == numero;
        if (!meme) continue;
        r.datefin = std::string(fin);
        r.soldefin = soldeFin;
        // Opening balance and ticked sum stay as the first block set them: opening 100.00, ticked
        // 30.00 and closing 150.00 leave a difference of 20.00.
        r.difference = soldeFin - r.soldedebut - r.pointage;
        return;
    }

    CompteRappro r;
    std::string ledger;
    if (p == "K") {
        // The hkimm row comes first, and krefbque is consulted only when hkimm does not hold the
        // identity.
        if (trouverIdentite("hkimm", "im_codbanc", "im_codgui", "im_compte", identite)) {
            xbase::Cursor& h = zones().cursor("hkimm");
            r.compte = alltrim(texte(h, "Im_CptBque"));
            r.banque = texte(h, "im_codbanc");
            r.guichet = texte(h, "im_codgui");
            r.numcompte = texte(h, "im_compte");
            r.domiciliation = alltrim(texte(h, "im_dom"));
            r.clerib = texte(h, "im_rib");
        } else {
            if (!ouvert("krefbque")) {
                // Opened on demand, shared, in a free work area, and not closed here. If the
                // opening fails, the alias stays absent, the search below finds nothing and no row
                // is added.
                try {
                    xbase::UseOptions o;
                    o.alias = "krefbque";
                    o.area = xbase::kFreeArea;
                    o.exclusive = false;
                    zones().use(globals().gvekdata + "krefbque", o);
                } catch (const xbase::Error&) {
                }
            }
            if (!trouverIdentite("krefbque", "codeetabl", "codeguich", "numcompt", identite)) return;
            xbase::Cursor& k = zones().cursor("krefbque");
            r.compte = alltrim(texte(k, "CptCpta"));
            r.banque = texte(k, "codeetabl");
            r.guichet = texte(k, "codeguich");
            r.numcompte = texte(k, "numcompt");
            r.domiciliation = alltrim(texte(k, "domiciliat"));
            r.clerib = texte(k, "numrib");
        }
        // An account the ledger does not hold still gets its row, with no label and a default
        // balance.
        if (const auto c = compteLivre(r.compte)) {
            r.libelle = c->libelle;
            r.soldecompta = c->solde;
        }
    } else if (p == "J" || p == "P") {
        if (const std::optional<Reference> ref = referenceDe(identite)) {
            r.banque = ref->banque;
            r.guichet = ref->guichet;
            r.numcompte = ref->numcompte;
            r.domiciliation = ref->domiciliation;
            r.clerib = ref->clerib;
            const std::string journal = journalDe(ref->coderef);
            // Without a journal the row keeps an empty account; the bank details are entered all
            // the same, but the dates and balances below are skipped.
            if (!journal.empty())
                if (const auto c = compteLivre(journal)) {
                    r.compte = c->ncompte;
                    r.libelle = c->libelle;
                    r.soldecompta = c->solde;
                }
        }
    }

    if (!r.compte.empty()) {
        // trouverEtat leaves rappbq on the account's row, which the reads below depend on.
        if (trouverEtat(r.compte)) {
            xbase::Cursor& bq = zones().cursor("rappbq");
            const Value daterel = date(bq, "daterel");
            if (daterel.julian() != 0) {
                // A statement date is recorded, so the new period opens the day after it: 31 March
                // gives 1 April. The pointing reference starts empty.
                r.datedebut = texteDate(Value::date(daterel.julian() + 1));
                r.datefin = std::string(fin);
                r.reference.clear();
            } else {
                // No statement date yet: the dates and the reference stored with the
                // reconciliation under way are taken up again.
                r.datedebut = texteDate(date(bq, "datedebrel"));
                r.datefin = texteDate(date(bq, "datefinrel"));
                r.reference = texte(bq, "refpoint");
            }
            // The opening balance comes from the stored state, not from the statement being read;
            // the closing balance does come from the statement.
            r.soldedebut = montant(bq, "solde");
            r.soldefin = soldeFin;
            r.datereleve = texteDate(daterel);
            r.pointage = montant(bq, "pointage");
            r.solderapproche = montant(bq, "solderapp");
            r.difference = montant(bq, "difference");
        } else {
            // An account without a stored state takes the statement's own figures. Nothing is
            // ticked yet, so the difference is simply closing less opening: 100.00 to 150.00 gives
            // 50.00.
            r.datedebut = std::string(debut);
            r.datefin = std::string(fin);
            r.soldedebut = soldeDebut;
            r.soldefin = soldeFin;
            r.datereleve = std::string(debut);
            r.difference = soldeFin - soldeDebut;
        }
    }
    // Reached even with no ledger account found, so the bank account still appears in the table.
    _pTableauMulti.push_back(std::move(r));
}

namespace {

// The non-blank lines of a statement file; nothing when it cannot be opened.
std::optional<std::vector<EnregistrementReleve>> lignesReleve(std::string_view fichier) {
    // An unreadable file and an empty one stay distinct: the first gives nullopt, the second an
    // empty list.
    std::ifstream in(xbase::mapPath(fichier), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<EnregistrementReleve> lignes;
    for (std::string l; lireLigne(in, l);)
        if (!alltrim(l).empty()) lignes.push_back(EnregistrementReleve::lire(l));
    return lignes;
}

// A line of "K", kept aside until its account is shared out.
struct LigneK {
    std::string date, piece, libelle, compte, identite;
    Centimes debit, credit;
    bool pointe = false;
};

// The reading of a multi-account statement's lines, block of one bank
// identity after block, into the multi-account table and the work lines.
class LectureMulti {
  public:
    LectureMulti(rapprochement& r, const std::vector<EnregistrementReleve>& lignes,
                 const rapprochement::Bornes& bornes, const std::string& produit)
        : r_(r),
          lignes_(lignes),
          bornes_(bornes),
          p_(produit),
          k_(produit == "K"),
          titre_(cp("Rapprochement bancaire")),
          liste_(globals().gListeCompte) {}

    // The public steps run in this order. Erasing comes first because lireComptes may write new
    // lines directly; the sharing needs the lines lireComptes set aside; conclure reads the counts
    // gathered on the way.
    void effacerComptesRelus();
    void lireComptes();
    void partagerComptesK();
    std::string conclure();

  private:
    const std::string& compteDe(const std::string& identite);
    bool choisi(const std::string& compte) const;
    void probleme(const EnregistrementReleve& e, const char* quoi) const;
    void ajouter(LigneK l);
    void lireCompte(size_t debut, size_t fin, const std::string& identite,
                    const std::string& compte);
    Centimes soldeDeDebut(const EnregistrementReleve& e) const;
    void lireMouvement(const EnregistrementReleve& e, const std::string& identite,
                       const std::string& compte, bool& mouvements);
    void lireSoldeFin(const EnregistrementReleve& e, const std::string& identite,
                      const std::string& compte, Centimes soldeDebut, bool mouvements);
    bool prendreCompteK(const std::string& compte, const std::string& moi);
    void garderCompteK(const std::string& compte, size_t debut, size_t fin,
                       const std::vector<CompteRappro>& lus);

    rapprochement& r_;
    // Held by reference, like the bounds: the caller's list must outlive this object.
    const std::vector<EnregistrementReleve>& lignes_;
    const rapprochement::Bornes& bornes_;
    const std::string p_;
    const bool k_;
    // A copy of the host's list of chosen accounts, so the choice stays the same for the whole
    // reading.
    const std::string titre_, liste_;
    std::unordered_map<std::string, std::string> comptes_;  // bank identity -> ledger account
    // Filled for "K" only; the other products write their lines as they are read.
    std::vector<LigneK> lignesK_;
    int mouvementes_ = 0;      // accounts with movements
    bool sansCompte_ = false;  // an identity without ledger account
};

// Looks up each identity once and remembers the answer, an empty one included. The reference
// returned stays valid while further identities are added, since unordered_map does not move its
// elements.
const std::string& LectureMulti::compteDe(const std::string& identite) {
    auto it = comptes_.find(identite);
    if (it == comptes_.end())
        it = comptes_.emplace(identite, alltrim(r_._mdonnecompte(identite))).first;
    return it->second;
}

bool LectureMulti::choisi(const std::string& compte) const {
    // A blank list accepts any known account; otherwise the account must occur in the list's text.
    // An identity without ledger account is never chosen.
    return !compte.empty() && (alltrim(liste_).empty() || liste_.find(compte) != std::string::npos);
}

void LectureMulti::probleme(const EnregistrementReleve& e, const char* quoi) const {
    refus(cp("Compte : ") + e.identite() + "\r" + cp(quoi) + e.montant, titre_);
}

void LectureMulti::ajouter(LigneK l) {
    // The one place where "K" departs from the others: its lines wait in lignesK_ until
    // partagerComptesK knows whether this user may take the account.
    if (k_)
        lignesK_.push_back(std::move(l));
    else
        r_._majoutligne(l.date, l.piece, l.libelle, l.debit, l.credit, l.pointe, l.compte,
                        l.identite);
}

// The earlier lines of the accounts about to be read again ("K" clears an
// account only once its user takes it).
void LectureMulti::effacerComptesRelus() {
    if (k_ || !ouvert("rappba")) return;
    std::unordered_set<std::string> effaces;
    for (const EnregistrementReleve& e : lignes_) {
        // An account is cleared only if the file holds an opening balance for it.
        if (e.code != "01") continue;
        const std::string& c = compteDe(e.identite());
        // The set lets each account be cleared once, even when several identities or blocks lead
        // to it.
        if (choisi(c) && effaces.insert(c).second) effacerLignesDuCompte(c);
    }
}

void LectureMulti::lireComptes() {
    for (size_t i = 0; i < lignes_.size();) {
        const std::string identite = lignes_[i].identite();
        size_t fin = i;
        while (fin < lignes_.size() && lignes_[fin].identite() == identite) ++fin;
        const std::string compte = compteDe(identite);
        // Noted even though the block is then skipped, because conclure warns of it.
        if (compte.empty()) sansCompte_ = true;
        if (choisi(compte)) lireCompte(i, fin, identite, compte);
        i = fin;
    }
}

void LectureMulti::lireCompte(size_t debut, size_t fin, const std::string& identite,
                              const std::string& compte) {
    const Centimes soldeDebut = soldeDeDebut(lignes_[debut]);
    // Belongs to this block: lireMouvement sets it through the reference, and lireSoldeFin reads
    // it to know whether a blank line is needed. That works because the closing line follows the
    // movements.
    bool mouvements = false;
    for (size_t j = debut; j < fin; ++j) {
        const EnregistrementReleve& e = lignes_[j];
        if (e.code == "04")
            lireMouvement(e, identite, compte, mouvements);
        else if (e.code == "07")
            lireSoldeFin(e, identite, compte, soldeDebut, mouvements);
    }
}

// The opening balance when the block begins with it; 0 otherwise.
Centimes LectureMulti::soldeDeDebut(const EnregistrementReleve& e) const {
    if (e.code != "01") return Centimes();
    // An unreadable opening balance is reported and taken as 0, and the reading of the block goes
    // on.
    if (const auto m = convertirMontantReleve(e.montant)) return *m;
    probleme(e, "Problème lors de la conversion du Solde de Début : ");
    return Centimes();
}

void LectureMulti::lireMouvement(const EnregistrementReleve& e, const std::string& identite,
                                 const std::string& compte, bool& mouvements) {
    // Counted once per block, at its first movement line and before the amount is converted, so an
    // account whose amounts cannot be read still counts as having movements.
    if (!mouvements) ++mouvementes_;
    mouvements = true;
    const auto m = convertirMontantReleve(e.montant);
    // An unreadable amount drops its line: no other amount stands in.
    if (!m) {
        probleme(e, "Problème lors de la conversion du montant détaillé : ");
        return;
    }
    const std::string piece =
        e.reference == "0000000" || e.operation == "03" ? std::string(7, ' ') : e.reference;
    // As in the single-account reading, a negative amount goes to the debit without its sign and a
    // positive one to the credit. The line is not ticked.
    ajouter({e.date, piece, e.libelle, compte, identite, *m < Centimes() ? -*m : Centimes(),
             *m < Centimes() ? Centimes() : *m, false});
}

// The closing balance puts the account in the multi-account table; an
// account without movements still gets one ticked blank line.
void LectureMulti::lireSoldeFin(const EnregistrementReleve& e, const std::string& identite,
                                const std::string& compte, Centimes soldeDebut, bool mouvements) {
    const auto m = convertirMontantReleve(e.montant);
    // After the message the balance is taken as 0, so the account still enters the table.
    if (!m) probleme(e, "Problème lors de la conversion du Solde de FIN : ");
    const Centimes soldeFin = m ? *m : Centimes();
    // These are the bounds of the whole file, not of this block, so accounts new to the
    // reconciliation share the same period.
    const std::string debut = texteDate(bornes_.premiere), dernier = texteDate(bornes_.derniere);
    // The blank line carries the account, which keeps _majoutligne from dropping it and, for "K",
    // brings the account into the sharing.
    if (!mouvements) ajouter({"", "", "", compte, identite, Centimes(), Centimes(), true});
    plat::ui::boxes().notice("Le : " + debut + " - Compte = " + compte, 0);
    r_._mcomptesmulti(identite, compte, debut, soldeDebut, dernier, soldeFin);
}

// Each account of "K" goes to the first user who takes it.
void LectureMulti::partagerComptesK() {
    if (!k_) return;
    // The rows read so far are moved aside, and the table restarts with its placeholder.
    // garderCompteK then puts back the accounts this user obtains.
    const std::vector<CompteRappro> lus = std::move(r_._pTableauMulti);
    r_._pTableauMulti.assign(1, CompteRappro{});
    // Sorting by account brings together lines from separate blocks, which the loop below relies
    // on to find each account as one run. Within an account the lines go by date, and those of one
    // day keep the file's order.
    std::stable_sort(lignesK_.begin(), lignesK_.end(), [](const LigneK& a, const LigneK& b) {
        return a.compte != b.compte ? a.compte < b.compte
                                    : dateReleve(a.date).julian() < dateReleve(b.date).julian();
    });
    // Trimmed and in capitals, like the holder's name it is compared with, so blanks and letter
    // case do not make one user look like two.
    const std::string moi = xbase::upperAscii(alltrim(r_.identification));
    for (size_t i = 0; i < lignesK_.size();) {
        const std::string compte = lignesK_[i].compte;
        size_t fin = i;
        while (fin < lignesK_.size() && lignesK_[fin].compte == compte) ++fin;
        // An account held by someone else is left out altogether: neither its row nor its lines
        // are kept, and its existing lines are not erased.
        if (prendreCompteK(compte, moi)) garderCompteK(compte, i, fin, lus);
        i = fin;
    }
}

// Whether the account is free or already this user's; a free one is
// marked as this user's.
bool LectureMulti::prendreCompteK(const std::string& compte, const std::string& moi) {
    // Without rappbq no holder can be recorded, so the account is taken as free.
    if (!ouvert("rappbq")) return true;
    xbase::Cursor& bq = zones().cursor("rappbq");
    // An account with no state yet gets a row, so that there is somewhere to write its holder.
    if (!trouverEtat(compte)) {
        bq.appendBlank();
        bq.put("compte", Value::text(compte));
    }
    // A table without the RappUser field reads as empty, and its accounts are then free to anyone.
    const std::string detenteur = xbase::upperAscii(alltrim(texte(bq, "RappUser")));
    const bool libre = detenteur.empty() || detenteur == moi;
    if (libre) poserSiPresent(bq, "RappUser", Value::text(r_.identification));
    // The row is given back in both cases, taken or refused.
    liberer("rappbq", bq);
    return libre;
}

void LectureMulti::garderCompteK(const std::string& compte, size_t debut, size_t fin,
                                 const std::vector<CompteRappro>& lus) {
    // The earlier lines are erased only now that the account is this user's; doing it sooner would
    // erase the lines of another holder.
    if (ouvert("rappba")) effacerLignesDuCompte(compte);
    CompteRappro r;
    // Looks for the row lireSoldeFin had entered, starting after the placeholder. If the account
    // has none, a default row is added.
    for (size_t n = 1; n < lus.size(); ++n)
        if (alltrim(lus[n].compte) == compte) {
            r = lus[n];
            break;
        }
    r_._pTableauMulti.push_back(std::move(r));
    for (size_t j = debut; j < fin; ++j) {
        const LigneK& l = lignesK_[j];
        // A line with no reference, label or amount is not written. This removes the blank line of
        // an account without movements, which has done its work once the account has been shared
        // out.
        if (alltrim(l.piece).empty() && alltrim(l.libelle).empty() && l.debit == Centimes() &&
            l.credit == Centimes())
            continue;
        r_._majoutligne(l.date, l.piece, l.libelle, l.debit, l.credit, l.pointe, l.compte,
                        l.identite);
    }
}

// "O" with a message for several accounts with movements or one unknown,
// else the bank identity of the first line.
std::string LectureMulti::conclure() {
    // One account with movements at most, and no unknown identity, means the ordinary reading will
    // do. An empty file gives 21 blanks, the width of an identity.
    if (mouvementes_ <= 1 && !sansCompte_)
        return lignes_.empty() ? std::string(21, ' ') : lignes_.front().identite();
    std::string texteMessage =
        "Ce relevé contient " + std::to_string(mouvementes_) + " comptes bancaires mouvementés.";
    if (sansCompte_)
        texteMessage += std::string("\r") +
                        (p_ == "J"   ? "Il contient d'autres comptes bancaires qui ne sont pas répertoriés dans DORSEMI."
                         : p_ == "K" ? "Il contient d'autres comptes bancaires qui ne sont pas répertoriés dans QUILVANA."
                                     : "Il contient d'autres comptes bancaires qui ne sont pas répertoriés.");
    information(cp(texteMessage), titre_);
    // The sort starts after row 0, so the placeholder keeps its place. Accounts are compared as
    // text.
    std::stable_sort(
        r_._pTableauMulti.begin() + 1, r_._pTableauMulti.end(),
        [](const CompteRappro& a, const CompteRappro& b) { return a.compte < b.compte; });
    return "O";
}

}  // namespace

// Reads a whole statement file and tells the caller how to go on: "N" when it cannot be opened,
// "O" when it concerns several accounts or an unknown one, else the bank identity of its first
// line. The file is gone through twice, for the date bounds and then for the lines.
std::string rapprochement::_mlecturemulti(std::string_view fichier) {
    const std::string p = produitRappro();
    const Bornes bornes = _mdatesrappro(fichier);
    const auto lignes = lignesReleve(fichier);
    if (!lignes) {
        refus(cp("Fichier de rapprochement inexistant ou bloqué."), "");
        return "N";
    }
    // Drops the accounts of an earlier reading, after the file is known to be readable; a failed
    // opening leaves the table as it was.
    _pTableauMulti.assign(1, CompteRappro{});
    // A filter hides rows from an xBase table's walks, and the lines of rappba are about to be
    // erased and rewritten.
    if (ouvert("rappba")) zones().cursor("rappba").clearFilter();
    LectureMulti lecture(*this, *lignes, bornes, p);
    lecture.effacerComptesRelus();
    lecture.lireComptes();
    lecture.partagerComptesK();
    return lecture.conclure();
}

// Lets one user at a time pre-select within a dossier, through a lock on a file in its folder.
// Calling it again while the lock is held succeeds at once.
bool rapprochement::_mbloquerrapprochement() {
    if (_pVerrou >= 0) return true;
    const std::string chemin = xbase::mapPath(globals().grepdossier + "Rapprochement");
    // The file only carries the lock; its content is never read.
    int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    bool pris = false;
    if (fd >= 0) {
        try {
            // A lock held elsewhere and an error raised by the attempt end the same way: not
            // taken, and the user is asked to try again.
            pris = xbase::lock::tryLock(fd, 0, 0, xbase::lock::Mode::Write);
        } catch (const xbase::Error&) {
            pris = false;
        }
        // Without the lock the descriptor has no further use, and leaving it open would leak one
        // at each refused attempt.
        if (!pris) ::close(fd);
    }
    if (!pris) {
        refus(cp("Une présélection de rapprochement bancaire est déjà en cours par un autre "
                 "utilisateur - merci de bien vouloir renouveler votre demande dans quelques "
                 "instants."),
              "PRESELECTION DES RAPPROCHEMENTS");
        return false;
    }
    // The descriptor stays open as long as the lock is wanted; _mdebloquerrapprochement or the
    // destructor closes it.
    _pVerrou = fd;
    return true;
}

// Does nothing when no lock is held, so it can be called on any way out.
void rapprochement::_mdebloquerrapprochement() {
    if (_pVerrou < 0) return;
    // The handle is gone even when closing reports an error: keeping it
    // would close, later, whatever file reuses its number.
    const int fd = _pVerrou;
    _pVerrou = -1;
    // An interrupted close is not reported, since on Linux the descriptor is released all the
    // same.
    if (::close(fd) != 0 && errno != EINTR)
        refus(cp("Une erreur système est survenue, tous les utilisateurs de ce DOSSIER doivent "
                 "quitter Quilvana pour réactiver le rapprochement bancaire."),
              "Quilvana");
}

// True only when the account has a row in FichierSelection and that row is ticked. A missing
// table, or an error in setting the order, reads as not selected.
bool rapprochement::_mcompteselectionne(std::string_view compte) {
    if (!ouvert("FichierSelection")) return false;
    xbase::Cursor& c = zones().cursor("FichierSelection");
    try {
        xbase::setOrder("SCompte", "FichierSelection");
    } catch (const xbase::Error&) {
        return false;
    }
    // An exact search: otherwise "512" could stop on "5121" and return that account's tick.
    const bool trouve = chercher(Value::text(alltrim(compte)), "FichierSelection", true);
    return trouve && logique(c, "Selection");
}

// Prepares the chooser's two lists: the users attached to the current dossier and, for "K", the
// bank accounts of the managed buildings. An identification already set by the host is kept.
void rapprochement::Init() {
    const Globals& g = globals();
    if (identification.empty()) identification = identificationReseau();
    // Both lists open with a blank row 0, as the multi-account table does, so real choices start
    // at 1.
    _pTableauUser.assign(1, LigneDeux{"", ""});
    _pTableauCoproprietes.assign(1, LigneDeux{"", ""});
    if (ouvert("utilisateurs") && ouvert("utilisateurs_dossiers")) {
        xbase::Cursor& u = zones().cursor("utilisateurs");
        xbase::Cursor& ud = zones().cursor("utilisateurs_dossiers");
        // The host's tables: their order and place are given back.
        const std::string ordreU = xbase::orderName("utilisateurs");
        const std::string ordreUd = xbase::orderName("utilisateurs_dossiers");
        // Taken before the orders change, since the walk below moves both cursors.
        const int64_t placeU = u.recno(), placeUd = ud.recno();
        try {
            xbase::setOrder("NOM", "utilisateurs");
            xbase::setOrder("DOS", "utilisateurs_dossiers");
            for (u.goTop(); !u.eof(); u.skip()) {
                const int64_t id = entier(u, "U_Id");
                // The key is the number right-aligned on 10 characters, then the software and
                // dossier codes: user 42 gives eight blanks and "42" before the codes. A wrong
                // width would make the search miss.
                std::string cle = std::to_string(id);
                cle = std::string(cle.size() < 10 ? 10 - cle.size() : 0, ' ') + cle + g.glogiciel +
                      g.gcdossier;
                // Not exact, so the key may be shorter than the order's; one matching row is
                // enough to attach the user.
                const bool rattache = chercher(Value::text(cle), "utilisateurs_dossiers", false);
                if (rattache)
                    _pTableauUser.push_back(
                        {alltrim(texte(u, "U_Nom")) + " " + alltrim(texte(u, "U_Prenom")),
                         std::to_string(id)});
            }
        } catch (const xbase::Error&) {
        }
        // A separate block, so the orders and places are given back even when the walk above
        // stopped on an error. Users found before the error stay in the list.
        try {
            xbase::setOrder(ordreU, "utilisateurs");
            xbase::setOrder(ordreUd, "utilisateurs_dossiers");
            // A cursor that stood past the last record has a number beyond the count, and an
            // emptied table has no record to return to; neither is moved.
            if (placeU >= 1 && placeU <= zones().reccount("utilisateurs")) u.go(placeU);
            if (placeUd >= 1 && placeUd <= zones().reccount("utilisateurs_dossiers")) ud.go(placeUd);
        } catch (const xbase::Error&) {
        }
    }
    if (produitRappro() == "K" && ouvert("hkimm")) {
        std::set<std::string> vus;
        xbase::Cursor& h = zones().cursor("hkimm");
        for (h.goTop(); !h.eof(); h.skip()) {
            if (alltrim(texte(h, "Im_Geree")) != "O") continue;
            const std::string compte = alltrim(texte(h, "Im_CptBque"));
            // Several buildings may share a bank account; the first one enters it and the rest are
            // passed over.
            if (!vus.insert(compte).second) continue;
            const auto c = compteLivre(compte);
            // An account the ledger does not hold is still offered, with an empty label.
            _pTableauCoproprietes.push_back({compte, c ? rtrim(c->libelle) : std::string()});
        }
        // The blank row 0 is left out of the sort.
        std::stable_sort(_pTableauCoproprietes.begin() + 1, _pTableauCoproprietes.end());
    }
}

}  // namespace zd
