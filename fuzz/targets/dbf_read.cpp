// A table file as another program (or a half copy) left it: open, every
// record, every field, the deleted flag.
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memo.h"
#include "platform/xbase/table.h"

ZD_FUZZ_TARGET(dbf_read) {
    static const std::string table = zdfuzz::path("lecture.dbf");
    static const bool memo = [] {
        // An empty memo file beside it, so that memo fields are read too.
        xbase::MemoFile::create(zdfuzz::path("lecture.fpt"), 64).close();
        return true;
    }();
    (void)memo;
    zdfuzz::writeFile(table, zdfuzz::bytes(data, size));
    try {
        auto t = xbase::Table::open(table, xbase::Table::OpenOptions{false, true, true});
        const int fields = static_cast<int>(t->fields().size());
        for (int64_t r = 1; r <= t->recordCount(); ++r) {
            t->go(r);
            (void)t->deleted();
            for (int f = 0; f < fields; ++f) {
                try {
                    (void)t->get(f);
                } catch (const xbase::Error&) {
                }
            }
        }
        t->close();
    } catch (const xbase::Error&) {
    }
    zdfuzz::forgetEngineState();
}
