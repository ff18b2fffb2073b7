// Source 007 (the Dulvaren package, Paradox tables): the registration of
// its ODBC data source, and the connection steps the linking runs in its
// second pass (copies of the .db files, the container dulvaren.dbc, the
// eleven views, the agency number asked once through psparat).
//
// There is no Paradox ODBC driver here: the views are the copied files read
// through platform/paradox, and the registration writes its entries for the
// current user only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/store.h"

namespace zd {

inline constexpr const char* kParadoxDriver = "Microsoft Paradox Driver (*.db )";

// The system folder from the operating system's identification text:
// "WINNT\SYSTEM32", "WINDOWS\SYSTEM32" or "WINDOWS\SYSTEM".
std::string dulvarenSystemFolder(std::string_view osIdentification);

struct DulvarenOptions {
    std::string dataFolder;  // default gcrepexec + "dulvaren", no final backslash
    std::string name;        // default "dulvaren"
    std::string osIdentification = "Windows NT 10.0";
    // Whether the ODBC manager is installed; empty: the platform's answer.
    std::function<bool()> odbcInstalle;
};

// Registers, when missing, the data source over the copy folder and the
// user source "Paradox Files", both under HKEY_CURRENT_USER: no machine
// key and no other user's profile is written. Returns 0, or the first
// failing registry call's code (what it wrote before stays). Without an
// ODBC manager: "ODBC n'est pas installé" (OK, title "Zelbor Diffusion"),
// nothing written, -1.
long dulvaren(const DulvarenOptions& options = {},
              plat::registry::Store& store = plat::registry::store());

// The eleven tables, in the order of the container's views.
inline constexpr std::array<const char*, 11> kDulvarenViews = {
    "agence", "publicite", "images", "affaire", "affal", "affav",
    "affml",  "affmv",     "afftv",  "affdv",   "affdl"};

// psparat: "Paramétrage du numéro d'agence". The trimmed entry, at most six
// characters; empty when the user typed nothing or closed the window.
std::string psparat();

// The connection steps; true when the views are open and the agency number
// is known. Uses the prp row 007 D, gcrepexec, gcapp and gndoss007.
bool connexion007();

// The container's place: gcrepexec + "DATA\dulvaren.dbc".
std::string dulvarenContainer();

// godbc: adds to the database container (Windows form or host path) a
// remote view named table that selects every column of the table of that
// name over the named connection, replacing a view of that name; the
// status text "Connexion à " + table shows meanwhile. A container without
// that connection raises ShellError, one that cannot be opened
// xbase::Error, for the handler in force.
void godbc(std::string_view table, std::string_view connection,
           const std::string& container = dulvarenContainer());

}  // namespace zd
