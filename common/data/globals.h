// The run's global state: settings, folders and shared objects, with the
// names the whole product line uses. One instance, read and written in place.
#pragma once

#include <string>

namespace zd {

struct Globals {
    // Product letter of the hosting program; this application is "D".
    std::string glogiciel = "D";
    // Access-rights switch: "O" checks rights per function.
    std::string gcacces = "N";
    // Settings file name, in the start folder.
    std::string gcinifile = "param.ini";
    // Start folder, Windows form with final backslash.
    std::string gcrepexec;
    // Reports folder (gcrepexec + "Etats\").
    std::string grepetat;
    // "O" when the Dorsemi product keeps its data in SQL Server.
    std::string gcsqldorsemi = "N";
    std::string gcsql = "N";
};

Globals& globals();

}  // namespace zd
