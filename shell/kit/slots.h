// The portal slots of the accounts table ptrsfrt, for the selection window
// and the transfer screen alike: slot N (1-5) is the Nth record in physical
// order, records marked deleted hidden and not counted, inactive ones
// counted. A slot is offered when its record is active and named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

inline constexpr int kNbSlots = 5;

struct SlotPortail {
    int slot = 0;        // 1-5
    int64_t recno = 0;   // its physical record
    bool actif = false;  // actif is a true logical
    std::string nom;     // annonceur, trimmed
    bool offert() const { return actif && !nom.empty(); }
};

// The slots the table has, slot 1 first (at most five). The record pointer
// is left where it was.
std::vector<SlotPortail> slotsPortail(xbase::Cursor& ptrsfrt);

}  // namespace zd
