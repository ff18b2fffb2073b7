// A Paradox table of the Dulvaren package, damaged or foreign: loaded and
// every value read.
#include "fuzz/support.h"
#include "platform/paradox/paradox.h"

ZD_FUZZ_TARGET(paradox_db) {
    static const std::string file = zdfuzz::path("affaire.db");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    try {
        auto c = plat::paradox::loadTable(file);
        const int fields = static_cast<int>(c->fields().size());
        for (c->goTop(); !c->eof(); c->skip())
            for (int f = 0; f < fields; ++f) (void)c->get(f);
    } catch (const xbase::Error&) {
    }
}
