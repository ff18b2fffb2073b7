// A report layout completed with its printer settings before a PDF is
// made of it: read, given what its page lacks and written back.
#include "common/connectors/pdf.h"
#include "fuzz/support.h"
#include "platform/report/layout.h"
#include "platform/winpath/winpath.h"

ZD_FUZZ_TARGET(layout_printer) {
    static const std::string fichier = zdfuzz::path("etat.json");
    zdfuzz::writeFile(fichier, zdfuzz::bytes(data, size));
    auto windows = plat::winpath::fromHost(fichier);
    if (!windows) return;
    try {
        zd::completerImprimante(*windows);
    } catch (const plat::report::ReportError&) {
    }
}
