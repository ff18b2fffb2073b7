// glienel: the older, stand-alone locator of the agency products' data
// folder (sources 001-003) with the agency's identity and option values.
// Nothing in the application runs it; the linking does this work.
#pragma once

#include <string>

namespace zd {

// The values glienel makes, with their defaults.
struct GlienelValues {
    // Folders.
    std::string rep_etat = "ETATS\\";
    std::string rep_data = "C:\\OVRIN5\\DATA\\";
    std::string rep_phot = "C:\\OVRIN5\\PHOTO\\";
    std::string rep_doc = "C:\\OVRIN5\\DOC\\";
    std::string rep_xls = "C:\\OVRIN5\\XLS\\";
    std::string rep_pub = "ETAPUB\\";
    // Agency identity.
    std::string doss_nom = "Cabinet Bralune";
    std::string doss_adr1 = " ", doss_adr2 = " ", doss_cpvil = " ", doss_tel = " ", doss_fax = " ",
                doss_contact = " ", doss_rcs = " ";
    std::string doss_code = "000001";
    // Options.
    bool par_notair = false, par_fronto = false, par_mulman = false, par_fnaim = false,
         par_commun = false, par_confid = false, par_photo = false, par_dev = false;
    double par_revis = 1.00;
    bool par_rapp = true, par_colman = true;
};

// The values of the last run of glienel.
GlienelValues& glienelValues();

// True when ebien can be opened shared in the data folder finally chosen;
// false after the stop message. A folder the user picks is remembered in
// povrin.ini of the start folder.
bool glienel();

}  // namespace zd
