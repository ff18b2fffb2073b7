// Bank reconciliation of the maker's management products (class
// rapprochement): the reconciliation and ledger tables of the hosting
// product, the table of its bank accounts, and the reading of the bank's
// 120-character statement into the statement lines. The product letter
// (globals().glogiciel) chooses the ledger's layout: "J" Dorsemi ("L" is
// read as "J"), "K" Quilvana, "P" and "PW" Halvic.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/accounting/centimes.h"
#include "common/accounting/releve.h"
#include "platform/xbase/value.h"

namespace zd {

// One row of the account table: a bank account of the ledger, its bank
// identity and where its reconciliation stands. Dates are texts
// dd/mm/yyyy. Comments give the column numbers the hosting windows use.
struct CompteRappro {
    std::string compte;                  // 1 ledger account of the bank account
    std::string libelle;                 // 2
    std::string banque;                  // 3 bank code (5)
    std::string guichet;                 // 4 branch code (5)
    std::string numcompte;               // 5 account number at the bank (11)
    std::string domiciliation;           // 6
    std::string clerib;                  // 7 bank identity key
    std::string datedebut = kDateVide;   // 8 start of the statement to reconcile
    std::string datefin = kDateVide;     // 9 its end
    Centimes soldedebut;                 // 10 its opening balance
    Centimes soldefin;                   // 11 its closing balance
    std::string datereleve = kDateVide;  // 12 last validated statement
    Centimes soldereleve;                // 13 always 0
    Centimes soldecompta;                // 14 ledger balance: debits - credits
    std::string reference;               // 15 reconciliation reference
    Centimes pointage;                   // 16 ticked total
    Centimes solderapproche;             // 17 reconciled balance
    Centimes difference;                 // 18

    // Bank, branch and account number: 21 characters.
    std::string identite() const;
};

// Who holds a co-ownership bank account, and the product's users, for the
// account chooser.
using LigneDeux = std::array<std::string, 2>;

class rapprochement {
  public:
    rapprochement();
    ~rapprochement();
    rapprochement(const rapprochement&) = delete;
    rapprochement& operator=(const rapprochement&) = delete;

    // The account table of a single-account reconciliation; row 1 (index 0)
    // is always blank.
    std::vector<CompteRappro> _pTableauDesComptes;
    // The account table of a multi-account statement (same columns).
    std::vector<CompteRappro> _pTableauMulti;
    // The last amount converted from a statement.
    Centimes _pNouveauMontant;
    std::vector<LigneDeux> _pTableauUser;
    std::vector<LigneDeux> _pTableauCoproprietes;

    // How long the opening waits for a reconciliation table that another
    // workstation holds before asking whether to wait longer, and how often
    // it tries meanwhile.
    std::chrono::milliseconds attenteTables{std::chrono::seconds(60)};
    std::chrono::milliseconds essaiTables{std::chrono::milliseconds(100)};

    // Row n (1-based) of the account table.
    CompteRappro& ligne(size_t n) { return _pTableauDesComptes.at(n - 1); }

    // Opens the reconciliation and ledger tables; false only when the user
    // gave up waiting for a table.
    bool _mouverturetables();
    void _mfermeturetables();
    // Rebuilds the account table from the product's bank accounts.
    void _mselectioncomptes();
    // Row number (2 on) of the account in column 1, trailing blanks aside;
    // 0 when the table does not hold it.
    size_t _mrechercherapproche(std::string_view compte) const;

    // Statement amount: 13 digits and a sign-and-digit character. False
    // (amount unchanged) when it cannot be read.
    bool _mconversionmontant(std::string_view montant);
    // Reads the statement of the account of row `ligne` from the file into
    // rappba, after checking it follows the last reconciliation.
    bool _mlecturefichier(std::string_view fichier, size_t ligne);
    // Appends one statement line (date as DDMMYY) to rappba; identite is the
    // bank identity of the statement block being read, when the caller has
    // one.
    void _majoutligne(std::string_view date, std::string_view piece, std::string_view libelle,
                      Centimes debit, Centimes credit, bool pointe, std::string_view compte,
                      std::optional<std::string_view> identite = std::nullopt);

    // Copies the account's unreconciled ledger movements dated up to `fin`
    // (from `debut`, unless it is the empty date) into rappdt, each once;
    // the number of entries added.
    int _mrechercheecritures(std::string_view compte, const xbase::Value& debut,
                             const xbase::Value& fin);

    // Ticks statement lines against entries of the account of row `ligne`,
    // criteria "PM", "P" and "M" in the passes their priorities ("1" to "3")
    // give.
    void _mrapprochementauto(size_t ligne, std::string_view prioritePM, std::string_view prioriteP,
                             std::string_view prioriteM);
    // The same over every account of a multi-account statement.
    void _mrapproautomulti(std::string_view prioritePM, std::string_view prioriteP,
                           std::string_view prioriteM);
    // Record number of an entry of the account by piece prefix, else by
    // amount (cote 1 debit, 2 credit, other: either); 0 when none.
    int64_t _mrecherchefiltre(std::string_view compte, std::string_view piece, Centimes montant,
                              int cote);
    // Credits minus debits of the account's ticked entries.
    Centimes mrecalculpointage(std::string_view compte);

    // Starts (or restarts) the reconciliation of the statement of row `ligne`.
    void _msauvegardecompte(std::string_view compte, size_t ligne);
    // Saves a reconciliation that stays in progress.
    void _menregistrerrapproche(size_t ligne, Centimes pointage, Centimes difference,
                                Centimes solderapp);
    // Validates it: the ticked movements are marked reconciled in the
    // ledger, the account's work rows go, and the account rolls forward.
    void _mrapprochementecritures(std::string_view reference, std::string_view compte,
                                  Centimes nouveauSolde);

    // Reads a statement of several accounts: "N" when the file cannot be
    // opened, "O" when it holds several accounts with movements or one
    // without ledger account, else the bank identity of its first line.
    std::string _mlecturemulti(std::string_view fichier);
    struct Bornes {
        xbase::Value premiere = xbase::Value::date(0);
        xbase::Value derniere = xbase::Value::date(0);
    };
    // Earliest and latest date of the file's lines (an impossible date is
    // the empty date and counts as the earliest).
    Bornes _mdatesrappro(std::string_view fichier);
    // The ledger account of a 21-character bank identity; blank when none.
    std::string _mdonnecompte(std::string_view identite);
    // Adds the account's row to the multi-account table, or updates it for
    // a further block of the same account.
    void _mcomptesmulti(std::string_view identite, std::string_view compte, std::string_view debut,
                        Centimes soldeDebut, std::string_view fin, Centimes soldeFin);
    // The dossier-wide lock of the pre-selection: an OS lock on the file
    // Rapprochement, held until released or until this process ends.
    bool _mbloquerrapprochement();
    void _mdebloquerrapprochement();
    // Whether the host's selection table marks the account.
    bool _mcompteselectionne(std::string_view compte);
    // Fills the chooser's users and co-ownership accounts.
    void Init();

    // The open lock file's handle, -1 when the lock is not held.
    int _pVerrou = -1;
    // Workstation and user, as the accounts taken by a user record them.
    std::string identification;

  private:
    bool ouvrirRapprochement(const char* table, const char* nom);
    void ouvrirRapprochementSql();
    void ouvrirLivres();
    void supprimerLignesVides();
    void etatRapprochement(CompteRappro& c, int64_t ligne) const;
    void passe(const std::string& critere, CompteRappro* ligne, bool multi);
    CompteRappro* ligneMulti(std::string_view compte);
};

// The product letter as the reconciliation branches on it ("L" is "J").
std::string produitRappro();

// The reconciliation object of the hosting reconciliation window
// (goMetierVekRapp), which that window creates; empty otherwise.
std::shared_ptr<rapprochement>& goMetierVekRapp();

}  // namespace zd
