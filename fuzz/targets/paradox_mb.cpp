// The memo file (.mb) beside a sound Paradox table, damaged: every memo of
// the table read through it.
#include <filesystem>

#include "fuzz/fixtures.h"
#include "fuzz/support.h"
#include "platform/paradox/paradox.h"

ZD_FUZZ_TARGET(paradox_mb) {
    static const std::string table = [] {
        const std::string folder = zdfuzz::path("dulvaren");
        std::filesystem::create_directories(folder);
        zdfuzz::writeParadoxMemoTable(folder + "/notes.db");
        return folder + "/notes.db";
    }();
    zdfuzz::writeFile(table.substr(0, table.size() - 3) + ".mb", zdfuzz::bytes(data, size));
    try {
        auto c = plat::paradox::loadTable(table);
        for (c->goTop(); !c->eof(); c->skip()) (void)c->get(1);
    } catch (const xbase::Error&) {
    }
}
