// The guarantee peak of one folder over a year whose ledger holds 10,000 to
// 1,000,000 movements on 2,000 owner and tenant accounts: the walk must
// grow with the movements, not with days times movements.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/accounting/pointe.h"
#include "common/data/globals.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

struct Dossier {
    fs::path root;
    explicit Dossier(int mouvements) {
        char tmpl[] = "/tmp/zd_bench_pointe_XXXXXX";
        root = mkdtemp(tmpl);
        std::ofstream(root / "Dorsemi.ini") << "[PARAM]\r\ngmpropri=41\r\ngmcptloc=411000\r\n";
        const std::string dbf = (root / "commouvt.dbf").string();
        xbase::Table::create(dbf, {{"COMPTE", Type::Character, 12},
                                   {"DATE2", Type::Date, 8},
                                   {"MONTANTD", Type::Numeric, 12, 2},
                                   {"MONTANTC", Type::Numeric, 12, 2}});
        auto t = xbase::Table::open(dbf, true);
        const int32_t debut = xbase::julianFromYmd(2024, 1, 1);
        for (int i = 0; i < mouvements; ++i) {
            const int compte = i % 2000;
            const std::string c = compte < 1000 ? "41" + std::to_string(1000 + compte)
                                                : "411000" + std::to_string(compte);
            const bool credit = i % 3 != 0;
            t->appendRecord({Value::text(c), Value::date(debut + (i * 7919) % 366),
                             Value::number(credit ? 0 : 40.5, 12, 2),
                             Value::number(credit ? 25.25 : 0, 12, 2)});
        }
        t->close();
    }
    ~Dossier() { fs::remove_all(root); }
};

void BM_PointeGerance(benchmark::State& state) {
    Dossier d(static_cast<int>(state.range(0)));
    zd::pointe p;
    const std::string folder = d.root.string() + "/";
    for (auto _ : state) {
        p.pointe_gerance(Value::dateYmd(2024, 1, 1), Value::dateYmd(2024, 12, 31), folder);
        benchmark::DoNotOptimize(xbase::workAreas().reccount(zd::kVekpointe));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    xbase::workAreas().closeAll();
}
BENCHMARK(BM_PointeGerance)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
