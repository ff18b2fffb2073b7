// A drive map (lecteurs.ini) as the user wrote it: read, then Windows paths
// of the data mapped through it.
#include "fuzz/support.h"
#include "platform/winpath/winpath.h"

ZD_FUZZ_TARGET(drivemap) {
    static const std::string file = zdfuzz::path("lecteurs.ini");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    try {
        plat::winpath::Mapper m;
        m.loadMapFile(file);
        for (const char* p : {"C:\\BRALUNE\\DATA\\EBIEN.DBF", "\\\\SERVEUR\\partage\\a\\..\\b.txt",
                              "Z:\\tmp", "D:\\..\\..\\etc\\passwd", "relatif\\fichier.dbf"}) {
            try {
                (void)m.toHost(p);
            } catch (const plat::winpath::PathError&) {
            }
            (void)m.tryToHost(p);
        }
    } catch (const plat::winpath::PathError&) {
    }
}
