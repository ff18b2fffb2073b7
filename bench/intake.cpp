// Intake of a source-001 package of N listings into a register: the first
// intake (every listing new) and a second over the unchanged source (every
// listing found by its key). Both must grow linearly with N.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/data/globals.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/tables.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"

namespace {

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

struct Installation {
    fs::path root;

    explicit Installation(int listings) {
        char tmpl[] = "/tmp/zd_bench_intake_XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "APP" / "DATA");
        fs::create_directories(root / "BRALUNE" / "DATA");
        plat::winpath::mapper().addRoot("B:", root.string());
        zd::globals().gcrepexec = "B:\\APP\\";
        zd::globals().glfiltreag = false;
        for (const char* t : {"plsbi", "ptr", "prp", "psr"}) {
            std::string p = (root / "APP" / "DATA" / (std::string(t) + ".dbf")).string();
            zd::createFromLayout(p, *zd::applicationLayout(t));
            if (std::string(t) == "plsbi") {
                xbase::UseOptions o;
                o.alias = "T";
                o.exclusive = true;
                xbase::workAreas().use(p, o);
                for (const zd::TagSpec& s : zd::applicationLayout(t)->tags)
                    xbase::indexOn({s.name, s.expression, "", false, false}, "T");
                xbase::workAreas().close("T");
            }
        }
        append("ptr", {{Value::text("V"), Value::text("Vente"), Value::text("001")},
                       {Value::text("L"), Value::text("Location"), Value::text("001")}});
        append("prp", {{Value::text("001"), Value::text("D"), Value::text(""), Value::logical(true),
                        Value::text("B:\\BRALUNE\\DATA\\")}});
        append("psr", {{Value::text("001"), Value::text("Bralune")}});
        std::string ebien = (root / "BRALUNE" / "DATA" / "ebien.dbf").string();
        xbase::Table::create(ebien, {{"TYPE_TRANS", Type::Character, 20, 0},
                                     {"MANDATAIRE", Type::Character, 6, 0},
                                     {"NUMERO", Type::Character, 8, 0},
                                     {"AVANCEMNT", Type::Character, 3, 0}});
        auto t = xbase::Table::open(ebien, true);
        for (int i = 0; i < listings; ++i) {
            t->appendRecord({Value::text(i % 3 ? "Vente" : "Location"), Value::text("000001"),
                             Value::text(std::to_string(100000 + i)),
                             Value::text(i % 17 ? "" : "RET")});
        }
        t->close();
        zd::gasources() = {"001"};
    }
    ~Installation() {
        xbase::workAreas().closeAll();
        fs::remove_all(root);
    }
    void append(const char* table, const std::vector<std::vector<Value>>& rows) {
        auto t = xbase::Table::open(
            (root / "APP" / "DATA" / (std::string(table) + ".dbf")).string(), true);
        for (const auto& r : rows) t->appendRecord(r);
        t->close();
    }
};

void BM_FirstIntake(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Installation inst(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        zd::pentree();
        state.PauseTiming();
        xbase::workAreas().closeAll();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FirstIntake)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_SecondIntake(benchmark::State& state) {
    Installation inst(static_cast<int>(state.range(0)));
    zd::pentree();
    for (auto _ : state) zd::pentree();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SecondIntake)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
