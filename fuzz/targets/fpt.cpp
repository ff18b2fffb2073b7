// A memo file as found beside a table: its header, every block a pointer
// could name, and texts written over the entries found.
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memo.h"

ZD_FUZZ_TARGET(fpt) {
    static const std::string file = zdfuzz::path("notes.fpt");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    try {
        auto m = xbase::MemoFile::open(file, xbase::MemoFile::Kind::Fpt, true);
        const uint32_t blocks =
            m.blockSize() ? uint32_t(std::min<size_t>(size / m.blockSize() + 2, 256)) : 2;
        std::vector<uint32_t> found;
        for (uint32_t b = 0; b < blocks; ++b) {
            try {
                (void)m.read(b);
                found.push_back(b);
            } catch (const xbase::Error&) {
            }
        }
        // Pointers beyond the file, as a damaged table gives them.
        for (uint32_t b : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
            try {
                (void)m.read(b);
            } catch (const xbase::Error&) {
            }
        }
        for (size_t i = 0; i < found.size() && i < 4; ++i) {
            try {
                m.write(found[i], std::string(i * 100 + 1, 'w'));
            } catch (const xbase::Error&) {
            }
        }
        m.close();
    } catch (const xbase::Error&) {
    }
    try {
        auto d = xbase::MemoFile::open(file, xbase::MemoFile::Kind::Dbt, false);
        for (uint32_t b = 0; b < 8; ++b) {
            try {
                (void)d.read(b);
            } catch (const xbase::Error&) {
            }
        }
    } catch (const xbase::Error&) {
    }
}
