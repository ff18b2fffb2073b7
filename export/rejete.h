// Rejected listings of a preparation: one row of pobbral per listing the
// line builder could not export, with its reason.
#pragma once

#include <functional>
#include <string>

namespace zd {

// Progress refresh of the preparation window (raff); may be empty.
using Raff = std::function<void()>;

// Appends a pobbral row (opened through gsele) keyed on the current plsbi
// row, with the reason lcmess in manque; raises gnNbNonValides and calls
// raff. For source 010 the row carries numk, the register's number of
// those listings.
void rejete(const std::string& lcmess, const Raff& raff);

}  // namespace zd
