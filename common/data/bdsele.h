// Table opening of the product line's common procedures: bdsele (select or
// open a table, optionally exclusively, and set its order), bdouvrir (the
// Quilvana product's known tables, code-page mark 437), the start-up
// opening ouverture_fichiers with its two error hooks, and the remembered
// record of a table.
//
// The run-time resumes after a failed open inside an error hook; here the
// open throws xbase::Error and the caller that expects a failure catches it
// and passes the number to its hook (testexcl, testuse), whose flag it tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zd {

// Selects tcalias when it is open (reopening it there with the clause when
// tcexcl is not empty), else opens tcrep + tcalias in a new work area; then
// sets the order tcordre when it is not empty. The table ends current.
// tcexcl: "" the default opening, "EXCL" exclusive use; other clauses are
// refused with xbase::Error (kInvalidArgument) rather than guessed at.
// Errors of the open go to the caller (xbase::Error, e.g. 1705).
void bdsele(std::string_view tcalias, std::string_view tcordre, std::string_view tcrep,
            std::string_view tcexcl = {});

// Whether bdouvrir knows this table (any letter case).
bool bdouvrirConnait(std::string_view tctable);
// Opens a known table of the Quilvana product from grepquilvana (menu from
// grepprg; comhisto with its three single-tag index files). A table whose
// header records a code page other than 437 gets the mark of 437.
void bdouvrir(std::string_view tctable);
// The byte of the code-page mark of code page 437 (xBase header offset 29).
inline constexpr unsigned char kMarqueCp437 = 0x01;

// Flags of the opening hooks (ll_use_exclu, erreur_fichier).
struct DrapeauxOuverture {
    bool ll_use_exclu = false;
    bool erreur_fichier = false;
};
DrapeauxOuverture& drapeauxOuverture();
// 1705 (held exclusively elsewhere) sets ll_use_exclu; other numbers pass.
void testexcl(int tn_erreur);
// Any error sets erreur_fichier.
void testuse();

// The Quilvana product's start-up opening; needs the host application
// object (globals().goappli), and does nothing without one.
void ouverture_fichiers();

// Selects the table and returns its current record number, 0 at end of file.
int64_t sauve_num_enreg(std::string_view tn_nom_table);
// Selects the table and goes to the record; 0 goes to the last record.
void recup_num_enreg(std::string_view tn_nom_table, int64_t tn_enreg_courant);

}  // namespace zd
