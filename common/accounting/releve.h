// The bank's account statement file, 120-character records (CFONB 120), as
// the reconciliation reads it: the record's columns, its signed amounts in
// hundredths and its DDMMYY dates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/accounting/centimes.h"
#include "platform/xbase/value.h"

namespace zd {

// The empty date as the account table writes it.
inline constexpr const char* kDateVide = "  /  /    ";

// "01" previous balance, "04" movement, "07" new balance; other codes are
// not read.
struct EnregistrementReleve {
    std::string code;       // columns 1-2
    std::string banque;     // 3-7
    std::string guichet;    // 12-16
    std::string compte;     // 22-32
    std::string operation;  // 33-34 interbank operation code ("04")
    std::string date;       // 35-40 DDMMYY
    std::string libelle;    // 49-78 ("04")
    std::string reference;  // 82-88 ("04")
    std::string montant;    // 91-104

    // A line of the file; a short line reads as padded with blanks.
    static EnregistrementReleve lire(std::string_view ligne);
    // Bank code, branch code and account number: 21 characters.
    std::string identite() const { return banque + guichet + compte; }
};

// The 14 amount characters: digits and a final sign-and-digit character
// ("{" "A"-"I" positive, "}" "J"-"R" negative, "+" "-", a digit, and the
// code-page variants "," 0xE9 and 0x8A 0xE8). nullopt when the text is
// no such amount.
std::optional<Centimes> convertirMontantReleve(std::string_view montant);

// DDMMYY in the years 2000-2099; an impossible date (or a text that is no
// date) gives the empty date.
xbase::Value dateReleve(std::string_view ddmmyy);

// dd/mm/yyyy of the account table; the empty date as kDateVide.
std::string texteDate(const xbase::Value& date);
// The date of an account-table text dd/mm/yyyy; empty when it is none.
xbase::Value dateDeTexte(std::string_view texte);

}  // namespace zd
