// A compound index beside a table: its tags opened with the table, each
// walked both ways and sought, then a change that writes its pages.
#include <filesystem>

#include "fuzz/fixtures.h"
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

// Reads in pieces of up to 4096 bytes until fread returns 0. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string slurp(const std::string& p) {
    std::string out;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

ZD_FUZZ_TARGET(cdx) {
    using zdfuzz::attempt;
    static const std::string table = zdfuzz::path("cles.dbf");
    static const std::string memo = zdfuzz::path("cles.fpt");
    static const std::string index = zdfuzz::path("cles.cdx");
    // Runs once, after the paths above that it uses are set. The bytes kept in memory let each
    // input start from the same table without building it again.
    static const std::pair<std::string, std::string> pristine = [] {
        zdfuzz::writeKeyTable(table);
        return std::make_pair(slurp(table), slurp(memo));
    }();
    // The table as it was made: the last input may have changed it.
    zdfuzz::writeFile(table, pristine.first);
    zdfuzz::writeFile(memo, pristine.second);
    // All three files are in place before use() opens the table.
    zdfuzz::writeFile(index, zdfuzz::bytes(data, size));
    attempt([&] {
        xbase::UseOptions o;
        o.alias = "cles";
        o.select = true;
        xbase::workAreas().use(table, o);
        xbase::Cursor& c = xbase::workAreas().cursor("cles");
        const int tags = xbase::tagCount("cles");
        // Orders count from 1. The cap of 8 bounds the work when an index claims a great many
        // tags.
        for (int n = 1; n <= tags && n <= 8; ++n) {
            attempt([&] {
                xbase::setOrder(n, "cles");
                int steps = 0;
                // Damaged page links can form a loop in which eof() is never reached; the step
                // limit ends the walk.
                for (c.goTop(); !c.eof() && steps < 200; c.skip(), ++steps) (void)c.get(0);
                steps = 0;
                for (c.goBottom(); !c.bof() && steps < 200; c.skip(-1), ++steps) (void)c.get(0);
            });
            // One attempt per key, so a seek that fails does not skip the next. The numeric key
            // below is tried on the same tags, whatever type their keys have.
            for (const char* key : {"C1", "C39", "", "ZZZZZZZZZ", "     0"})
                attempt([&] { xbase::seek(xbase::Value::text(key), "cles"); });
            attempt([&] { xbase::seek(xbase::Value::number(3), "cles"); });
        }
        attempt([&] {
            // With no tags, order 0 is set. Otherwise the first tag is active while record 5 gets
            // a new key and a blank record is appended and given one, so both an existing entry
            // and a new one change.
            xbase::setOrder(tags > 0 ? 1 : 0, "cles");
            c.go(5);
            c.put(0, xbase::Value::text("NOUVEAU"));
            c.appendBlank();
            c.put(0, xbase::Value::text("C0"));
            c.goTop();  // writes the record out
        });
        // Reached only if nothing escaped above; after an error, forgetEngineState() closes the
        // area instead.
        xbase::workAreas().close("cles");
    });
    zdfuzz::forgetEngineState();
}
