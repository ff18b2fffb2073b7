// The portal accounts table ptrsfrt: slots are the first five records in
// physical order, an account is usable with a server and an account name,
// and the FTP password is kept sealed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret/securestring.h"
#include "platform/xbase/cursor.h"
#include "shell/kit/slots.h"

namespace zd {

inline constexpr const char* kAliasComptes = "PTRSFRT";

// The open accounts table (alias ptrsfrt); xbase::Error when it is not open.
xbase::Cursor& comptes();

// One entry of a portal list: the trimmed name, the slot (1-5) and the
// record it came from.
struct EntreePortail {
    std::string nom;
    int slot = 0;
    int64_t recno = 0;
};

// The offered slots (slotsPortail), slot 1 first. The record pointer is
// left where it was.
std::vector<EntreePortail> portailsOfferts(xbase::Cursor& c);

// Goes to the record of a slot (1-5); false, pointer unchanged, when the
// table has no such record.
bool allerSlot(xbase::Cursor& c, int slot);

// glannexiste: some record, any position, is active with a non-blank site
// and compte. The record pointer is left where it was.
bool glannexiste(xbase::Cursor& c);

// The clear password of the current record, whether stored sealed or
// clear. plat::secret::SecretError when a sealed value cannot be opened.
plat::secret::SecureString passeEnClair(const xbase::Cursor& c);

// Stores the sealed form of clear in the current record. A field too narrow
// for the sealed form is refused (std::length_error) and the record keeps
// its value: a cut sealed value could never be opened again.
void ecrirePasse(xbase::Cursor& c, std::string_view clear);

// Seals the current record's password when it is still stored clear; every
// save of an account calls it. A field too narrow for the sealed form keeps
// the clear value (a cut sealed value could never be opened); false then.
bool scellerSiClair(xbase::Cursor& c);

// Account values the transfer uses, from the current record.
struct CompteFtp {
    std::string adherent;  // trimmed
    bool pemrolan = false;
    std::string site;    // trimmed; may carry ":port"
    std::string compte;  // trimmed
    bool passif = false;
};
CompteFtp compteCourant(const xbase::Cursor& c);

}  // namespace zd
