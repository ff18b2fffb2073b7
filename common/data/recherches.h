// Small lookups in the tables of the management products (Quilvana "K",
// Dorsemi "J"): a statement to SQL Server through goSQL when their data are
// there (gcsql "O"), a seek in the local table otherwise. Values reach the
// statements as bound parameters.
#pragma once

#include <string>
#include <string_view>

#include "common/data/sqlvariables.h"
#include "platform/xbase/value.h"

namespace zd {

// Sort key of the current jorubriq row's category: sort code 1 + gmdate1 as
// yyyymmdd + sort code 2, an empty or missing code counting as "9".
std::string donner_triencais();

// Every account of the table (collective in characters 1-6, individual in
// 7-12 of compte) exists in the chart of accounts; the first missing one is
// shown ("Dorsemi") and gives false.
bool test_existence_compte(std::string_view tc_nomtable);

// Short form of the civility code, or empty; vfiche is selected afterwards.
std::string kseekciv(std::string_view valeur, std::string_view vfiche);
// Short (1) or long (2) form of a civility number, from civilite of
// grepquilvana.
std::string p01_tabciv(double tncivilite, int tnabreg = 2);

// The lots of the co-owner named by the current row of vfiche (qp_imm,
// qp_cop), as one text; vfiche is selected afterwards.
std::string knumlots(std::string_view vfiche);  // every lot, each followed by a blank
std::string knumlota(std::string_view vfiche);  // not left before qp_date, " - " between
std::string knumlotr(std::string_view vfiche);  // not left before qp_dat1
std::string knumlotv(std::string_view vfiche);  // never left: local + lot, label

// The caller's variable named var receives the value.
void kaffectetat(SqlVariables& portee, std::string_view var, xbase::Value valeur);
// Loads the saved variables of the file cochiffr (current folder) into the
// run's variables, then var receives "chiffr" + valeur.
void cochiffr(SqlVariables& portee, std::string_view var, std::string_view valeur);

// Completes the four-digit dates of the ledger movements (commouvt) that
// lack one: a year below "70" is 20yy, any other 19yy. A row whose text is
// no date ends the walk, since it would be found again and again.
void maj_date2000();

}  // namespace zd
