// The run's global state: settings, folders and shared objects, with the
// names the whole product line uses. One instance, read and written in place.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
    // Interface library: picture folders, field style, rights and colours.
    std::string grepimage = "..\\..\\VekCommun\\Image\\";
    std::string gvekcommun;
    std::string gvekimage;
    std::string gstypechamp;
    std::string gsrepuser;
    std::string GcCodeGest;
    std::vector<std::pair<std::string, bool>> accesfonctions;  // function code, right
    std::string ginttextevi = "16777215";
    std::string gintfondvi = "16750899";
    std::string ginttextesaisi = "N";
    std::string gintfondsaisi = "16777215";
    std::string ginttexteinac = "7171437";
    std::string gintfondinac = "12566463";
    std::string gintcbotextevi = "16777215";
    std::string gintcbofondvi = "16750899";
    std::string gintcbotextesaisi = "0";
    std::string gintcbofondsaisi = "16777215";
    std::string gintcbotexteinac = "7171437";
    std::string gintcbofondinac = "12566463";
    std::string gintcouleurlignsel = "8421631";
    std::string ginttraitligncol = "3";
    std::string gintcouleurtexte = "16777215";
    std::string gintlignenonsel = "16777215";
    std::string ginttextenonsel = "0";
    std::string gintlabel = "0";
    std::string gintfondecran = "16777215";
    std::string gintecranfond;
    std::string gintfondonglet = "16777215";
    std::string gintfondbloc = "15329769";
};

Globals& globals();

}  // namespace zd
