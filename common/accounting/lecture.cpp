// Reading one account's bank statement into the statement lines (rappba).
#include <fstream>

#include "common/accounting/rapprochement.h"
#include "common/accounting/champs.h"
#include "common/accounting/texte.h"
#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

using compta::alltrim;
using compta::egal;
using xbase::Value;
using namespace compta;

namespace {

const std::string& cp(std::string_view utf8) {
    return plat::text::cp(utf8);
}

}  // namespace

// The amount is handed over through _pNouveauMontant. On failure that field keeps its former
// value, so callers read it only after a true result.
bool rapprochement::_mconversionmontant(std::string_view montant) {
    const std::optional<Centimes> m = convertirMontantReleve(montant);
    if (!m) return false;
    _pNouveauMontant = *m;
    return true;
}

// Reads the statement of the account at row n in one pass over the file: it finds the account's
// first line, checks that it continues the last reconciliation, then replaces the account's lines
// in rappba. Each refusal shows its reason before returning false.
bool rapprochement::_mlecturefichier(std::string_view fichier, size_t n) {
    const std::string& titre = cp("Rapprochement bancaire");
    std::ifstream in(xbase::mapPath(fichier), std::ios::binary);
    if (!in) {
        refus(cp("Fichier de rapprochement inexistant ou bloqué"),
              cp("Recherche fichier de rapprochement AUTO"));
        return false;
    }
    // A reference, so the closing date and balance found below land in the account's own row.
    CompteRappro& compte = ligne(n);
    const std::string identite = compte.identite();
    auto montantIllisible = [&](const EnregistrementReleve& e) {
        refus(cp("Problème lors de la conversion du montant : ") + e.montant, titre);
        return false;
    };

    // The checks come before any change: a refused statement leaves the
    // statement lines as they were.
    std::string l;
    EnregistrementReleve e;
    bool trouve = false;
    // Lines of other accounts are passed over. The first one of this account must be its opening
    // balance, code "01"; the stream keeps its place, so the second loop goes on from the line
    // after it.
    while (!trouve && lireLigne(in, l)) {
        e = EnregistrementReleve::lire(l);
        trouve = e.identite() == identite;
    }
    if (!trouve) {
        refus(cp("Le relevé ne correspond pas au numéro de compte"), titre);
        return false;
    }
    if (e.code != "01") {
        refus(cp("Premier enregistrement incorrect"), titre);
        return false;
    }
    const Value debut = dateReleve(e.date);
    if (!_mconversionmontant(e.montant)) return montantIllisible(e);
    // Copied at once, because the next conversion overwrites _pNouveauMontant.
    const Centimes solde = _pNouveauMontant;
    // An impossible date never follows a reconciliation, even one that
    // has none yet.
    const Value attendue = dateDeTexte(compte.datedebut);
    if (debut.julian() == 0 || debut.julian() != attendue.julian()) {
        refus(cp("La date de relevé ne correspond pas (récupéré : ") + texteDate(debut) +
                  cp(", dernier : ") + compte.datedebut + ")",
              titre);
        return false;
    }
    // The statement must open on the balance the account's row holds, to the centime, so that
    // successive statements follow on without a gap.
    if (solde != compte.soldedebut) {
        refus(cp("Le solde ne correspond pas (récupéré : ") + solde.texte() + cp(", dernier : ") +
                  compte.soldedebut.texte() + ")",
              titre);
        return false;
    }

    effacerLignesDuCompte(compte.compte);
    while (lireLigne(in, l)) {
        e = EnregistrementReleve::lire(l);
        // Another account's line is skipped rather than ending the reading, so this account's
        // lines need not be contiguous.
        if (e.identite() != identite) continue;
        if (e.code == "04") {
            if (!_mconversionmontant(e.montant)) return montantIllisible(e);
            const Centimes m = _pNouveauMontant;
            const std::string piece =
                e.reference == "0000000" || e.operation == "03" ? std::string(7, ' ') : e.reference;
            // The sign chooses the column: -12.50 becomes debit 12.50 and credit 0, while 12.50
            // becomes credit 12.50 and debit 0.
            _majoutligne(e.date, piece, e.libelle, m < Centimes() ? -m : Centimes(),
                         m < Centimes() ? Centimes() : m, false, compte.compte);
        } else if (e.code == "07") {
            // If several closing lines come up, the last one gives the date and the balance.
            compte.datefin = texteDate(dateReleve(e.date));
            if (!_mconversionmontant(e.montant)) return montantIllisible(e);
            compte.soldefin = _pNouveauMontant;
        }
    }
    return true;
}

// Appends one statement line to rappba and, when gcsql is "O", to the database as well. The
// multi-account reading passes the bank identity; the single-account reading does without it.
void rapprochement::_majoutligne(std::string_view date, std::string_view piece,
                                 std::string_view libelle, Centimes debit, Centimes credit,
                                 bool pointe, std::string_view compte,
                                 std::optional<std::string_view> identite) {
    const Value jour = alltrim(date).empty() ? Value::date(0) : dateReleve(date);
    // A line with no date, label or account is dropped. An account alone is enough to keep it,
    // which lets the multi-account reading write a blank line for an account without movements.
    if (jour.julian() == 0 && alltrim(libelle).empty() && alltrim(compte).empty()) return;
    auto& w = xbase::workAreas();
    xbase::Cursor& ba = w.cursor("rappba");
    xbase::Table* t = w.table("rappba");
    ba.appendBlank();
    if (t) t->unlockRecord(ba.recno());
    ba.put("compte", Value::text(std::string(compte)));
    ba.put("date", jour);
    ba.put("piece", Value::text(std::string(piece)));
    ba.put("libelle", Value::text(std::string(libelle)));
    ba.put("debit", debit.nombre());
    ba.put("credit", credit.nombre());
    ba.put("pointe", Value::logical(pointe));
    // The 21 characters split into bank (5), branch (5) and account number (11). With another
    // length, the three fields are left unset.
    if (identite && identite->size() == 21) {
        poserSiPresent(ba, "Banque", Value::text(std::string(identite->substr(0, 5))));
        poserSiPresent(ba, "Guichet", Value::text(std::string(identite->substr(5, 5))));
        poserSiPresent(ba, "Cpte", Value::text(std::string(identite->substr(10, 11))));
    }
    if (globals().gRapproMulti) poserSiPresent(ba, "RMulti", Value::text("O"));
    // Given back again after the puts, so that the finished row stays unlocked.
    if (t) t->unlockRecord(ba.recno());
    if (globals().gcsql != "O") return;
    // The database row, whose identity the matching later updates it by.
    insererSql("rappba", ba);
}

}  // namespace zd
