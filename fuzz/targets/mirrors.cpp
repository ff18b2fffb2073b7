// The text mirrors ptr.ini and prp.ini as found in the start folder: read
// into their tables, then written back.
#include "fuzz/fixtures.h"
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "shell/sources/miroirs.h"

ZD_FUZZ_TARGET(mirrors) {
    const std::string& start = zdfuzz::startFolder();
    const std::string_view in = zdfuzz::bytes(data, size);
    zdfuzz::writeFile(start + "/ptr.ini", in);
    zdfuzz::writeFile(start + "/prp.ini", in);
    try {
        zd::ptrrd();
        zd::prprd();
        zd::ptrwr();
        zd::prpwr();
    } catch (const xbase::Error&) {
    }
    zdfuzz::forgetEngineState();
}
