// A saved-variables file (.mem) of a package: every variable read.
#include "fuzz/support.h"
#include "shell/sources/mem.h"

ZD_FUZZ_TARGET(mem) {
    static const std::string file = zdfuzz::path("ereph.mem");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    zd::MemVariables v = zd::readMemHost(file);
    for (const char* name : {"REP_DATA", "rep_phot", "DATEMAJ", "PAR_REVIS", "DOSSIER_PRINCIPAL"}) {
        (void)v.text(name);
        if (auto x = v.value(name)) (void)x->str();
    }
}
