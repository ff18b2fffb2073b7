// Automatic matching of one account whose statement and ledger hold 1,000
// to 100,000 lines and entries, amounts repeating every 5,000: each pass
// must grow with the lines, not with lines times entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/accounting/rapprochement.h"
#include "common/data/globals.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

struct Dossier {
    fs::path root;
    explicit Dossier(int n) {
        char tmpl[] = "/tmp/zd_bench_rappro_XXXXXX";
        root = mkdtemp(tmpl);
        const std::string ba = (root / "rappba.dbf").string(), dt = (root / "rappdt.dbf").string();
        xbase::Table::create(ba, {{"COMPTE", Type::Character, 6},
                                  {"DATE", Type::Date, 8},
                                  {"PIECE", Type::Character, 7},
                                  {"DEBIT", Type::Numeric, 12, 2},
                                  {"CREDIT", Type::Numeric, 12, 2},
                                  {"POINTE", Type::Logical, 1}});
        xbase::Table::create(dt, {{"COMPTE", Type::Character, 6},
                                  {"PIECE", Type::Character, 10},
                                  {"DEBIT", Type::Numeric, 12, 2},
                                  {"CREDIT", Type::Numeric, 12, 2},
                                  {"SELECTION", Type::Logical, 1},
                                  {"REFERENCE", Type::Character, 10}});
        auto b = xbase::Table::open(ba, true);
        auto e = xbase::Table::open(dt, true);
        const int32_t jour = xbase::julianFromYmd(2024, 4, 1);
        for (int i = 0; i < n; ++i) {
            const double m = 1 + (i % 5000) * 0.37;
            const bool debit = i % 2 == 0;
            const std::string piece = "P" + std::to_string(i);
            b->appendRecord({Value::text("512000"), Value::date(jour + i % 30), Value::text(piece),
                             Value::number(debit ? m : 0, 12, 2), Value::number(debit ? 0 : m, 12, 2),
                             Value::logical(false)});
            e->appendRecord({Value::text("512000"), Value::text(i % 3 ? piece : "X"),
                             Value::number(debit ? 0 : m, 12, 2), Value::number(debit ? m : 0, 12, 2),
                             Value::logical(false), Value::text("")});
        }
        b->close();
        e->close();
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.exclusive = true;
        xbase::workAreas().use(ba, o);
        xbase::workAreas().use(dt, o);
    }
    ~Dossier() {
        xbase::workAreas().closeAll();
        fs::remove_all(root);
    }
    static void effacer(const char* alias, const char* champ) {
        xbase::Cursor& c = xbase::workAreas().cursor(alias);
        for (c.goTop(); !c.eof(); c.skip()) c.put(champ, Value::logical(false));
    }
};

void BM_RapprochementAuto(benchmark::State& state) {
    Dossier d(static_cast<int>(state.range(0)));
    zd::rapprochement r;
    zd::CompteRappro c;
    c.compte = "512000";
    r._pTableauDesComptes.push_back(c);
    for (auto _ : state) {
        state.PauseTiming();
        Dossier::effacer("rappba", "pointe");
        Dossier::effacer("rappdt", "selection");
        state.ResumeTiming();
        r._mrapprochementauto(2, "1", "2", "3");
        benchmark::DoNotOptimize(r.ligne(2).pointage);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RapprochementAuto)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
