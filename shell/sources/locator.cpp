#include "shell/sources/locator.h"

#include <fstream>
#include <initializer_list>
#include <utility>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "shell/sources/liaison_tables.h"
#include "shell/sources/mem.h"

namespace zd {

namespace winpath = plat::winpath;
using plat::text::cp;

GlienelValues& glienelValues() {
    static GlienelValues values;
    return values;
}

namespace {

void loadText(const MemVariables& vars, const char* name, std::string& target) {
    if (auto v = vars.text(name)) target = *v;
}

void loadLogical(const MemVariables& vars, const char* name, bool& target) {
    if (auto v = vars.value(name); v && v->type() == xbase::Type::Logical) target = v->boolean();
}

std::string povrinIni() {
    return globals().gcrepexec + "povrin.ini";
}

// The first line as it was written, without its line end.
std::string firstLineAsRead(const std::string& windowsPath) {
    std::ifstream in(winpath::toHost(windowsPath), std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

// One line, CR LF, through a temporary file and a rename.
bool rememberFolder(const std::string& folder) {
    auto host = winpath::mapper().tryToHost(povrinIni());
    if (!host) return false;
    const std::string tmp = *host + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << folder << "\r\n";
        if (!out.flush()) return false;
    }
    return std::rename(tmp.c_str(), host->c_str()) == 0;
}

}  // namespace

bool glienel() {
    GlienelValues v;
    const std::string& mode = globals().gcmode;
    const char* memFile = nullptr;
    if ((mode == "002" || mode == "003") && winpath::fileExists("c:\\ovrin5\\ereph.mem"))
        memFile = "c:\\ovrin5\\ereph.mem";
    else if (mode == "001" && winpath::fileExists("c:\\bralune\\ereph.mem"))
        memFile = "c:\\bralune\\ereph.mem";
    if (memFile) {
        MemVariables vars = readMem(memFile);
        for (auto [name, target] : {std::pair{"rep_etat", &v.rep_etat},
                                    {"rep_data", &v.rep_data},
                                    {"rep_phot", &v.rep_phot},
                                    {"rep_doc", &v.rep_doc},
                                    {"rep_xls", &v.rep_xls},
                                    {"rep_pub", &v.rep_pub}})
            loadText(vars, name, *target);
    }

    if (liaison::gfind(v.rep_data, "ebien") && winpath::fileExists(povrinIni())) {
        v.rep_data = firstLineAsRead(povrinIni());
    }
    if (liaison::gfind(v.rep_data, "ebien")) {
        if (auto folder = liaison::askForFile(
                cp("Vous allez devoir préciser où se trouve EBIEN.DBF"), "dbf", "EBIEN.DBF")) {
            v.rep_data = *folder;
            rememberFolder(v.rep_data);
        }
    }
    if (liaison::gfind(v.rep_data, "ebien")) {
        liaison::errorBox(cp("Impossible de continuer sans préciser ou se trouve EBIEN.DBF") +
                              "\r" + cp("Il s'agit de la table des biens d'Ovrin.") + "\r" +
                              cp("Elle est normalement située dans le répertoire DATA de "
                                 "l'application Ovrin"),
                          true);
        glienelValues() = v;
        return false;
    }

    const std::string gwdoss = winpath::addBs(v.rep_data) + "gwdoss.mem";
    if (winpath::fileExists(gwdoss)) {
        MemVariables vars = readMem(gwdoss);
        for (auto [name, target] : {std::pair{"doss_nom", &v.doss_nom},
                                    {"doss_adr1", &v.doss_adr1},
                                    {"doss_adr2", &v.doss_adr2},
                                    {"doss_cpvil", &v.doss_cpvil},
                                    {"doss_tel", &v.doss_tel},
                                    {"doss_fax", &v.doss_fax},
                                    {"doss_contact", &v.doss_contact},
                                    {"doss_rcs", &v.doss_rcs},
                                    {"doss_code", &v.doss_code}})
            loadText(vars, name, *target);
    }
    const std::string eparam = winpath::addBs(v.rep_data) + "eparam.mem";
    if (winpath::fileExists(eparam)) {
        MemVariables vars = readMem(eparam);
        for (auto [name, target] : {std::pair{"par_notair", &v.par_notair},
                                    {"par_fronto", &v.par_fronto},
                                    {"par_mulman", &v.par_mulman},
                                    {"par_fnaim", &v.par_fnaim},
                                    {"par_commun", &v.par_commun},
                                    {"par_confid", &v.par_confid},
                                    {"par_photo", &v.par_photo},
                                    {"par_dev", &v.par_dev},
                                    {"par_rapp", &v.par_rapp},
                                    {"par_colman", &v.par_colman}})
            loadLogical(vars, name, *target);
        if (auto r = vars.value("par_revis"); r && r->isNumber()) v.par_revis = r->num();
    }
    glienelValues() = v;
    return true;
}

}  // namespace zd
