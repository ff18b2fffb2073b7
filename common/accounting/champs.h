// Field access of the reconciliation's local tables and the SQL helpers
// its methods share: missing fields read as empty, dates of xBase and SQL
// rows alike, the dossier and folio markers.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "common/accounting/centimes.h"
#include "common/data/sqlvariables.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"
#include "platform/xbase/workarea.h"

namespace zd::compta {

inline xbase::WorkAreas& zones() {
    return xbase::workAreas();
}
inline bool ouvert(std::string_view alias) {
    return zones().areaOf(alias) != 0;
}
bool modeSql();

std::string texte(xbase::Cursor& c, std::string_view champ);
Centimes montant(xbase::Cursor& c, std::string_view champ);
// A date or a date-time of a local or a SQL row, as a date; null is the
// empty date.
xbase::Value date(xbase::Cursor& c, std::string_view champ);
// A whole number held as a number or as text; 0 when absent.
int64_t entier(xbase::Cursor& c, std::string_view champ);
bool logique(xbase::Cursor& c, std::string_view champ);
// Sets a field that older dossiers' tables may lack.
void poserSiPresent(xbase::Cursor& c, std::string_view champ, const xbase::Value& v);
// SEEK of cle in the table of alias (never soft), with SET EXACT as given
// for this seek only: off, a key shorter than the order's matches the keys
// it begins.
bool chercher(const xbase::Value& cle, std::string_view alias, bool exact);
// Puts values in the current row of a table and gives its lock back.
void liberer(std::string_view alias, xbase::Cursor& c);

SqlVariables dossierFolio();
// Runs a query of the dossier's live rows into a local cursor; false when
// it failed (the access object has shown why).
bool charger(const std::string& requete, const char* curseur, SqlVariables v = dossierFolio());

// The account's statement lines: every row of the account, in the local
// table and, in SQL mode, in the database.
void effacerLignesDuCompte(const std::string& compte);

// The account's row of rappbq made current; false when it has none.
bool trouverEtat(const std::string& compte);

// One record a line; the line end (LF or CR LF) is not part of it.
bool lireLigne(std::istream& in, std::string& ligne);

// Writes a local row back to its database row by its pk_id.
void ecrireSql(const char* table, xbase::Cursor& c);

// Inserts a new local row into its database table and gives the local row
// the new identity and the dossier's keys.
void insererSql(const char* table, xbase::Cursor& c);

// A stop box of the reconciliation.
void refus(const std::string& texte, const std::string& titre);
void information(const std::string& texte, const std::string& titre);

}  // namespace zd::compta
