// The Velcomira package's text export as dropped in its folder: loaded into
// bralvelc, replacing the table's content.
#include <filesystem>

#include "fuzz/fixtures.h"
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "shell/sources/velcomira.h"

ZD_FUZZ_TARGET(velcomira) {
    const std::string& start = zdfuzz::startFolder();
    static const bool folder = std::filesystem::create_directories(start + "/VELCO");
    (void)folder;
    zdfuzz::writeFile(start + "/VELCO/bralune.txt", zdfuzz::bytes(data, size));
    try {
        zd::prdvelco("K:\\AGENCE\\VELCO\\bralune.txt");
    } catch (const xbase::Error&) {
    }
    zdfuzz::forgetEngineState();
}
