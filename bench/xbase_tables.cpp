// Table engine throughput: building a 1,000,000-row table of 20 fields by
// appends, a full scan reading one field per row, and random gotos.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/xbase/table.h"

using namespace xbase;

namespace {

constexpr int64_t kRows = 1000000;

std::string& folder() {
    static std::string f = [] {
        char t[] = "/tmp/zdbenchXXXXXX";
        return std::string(::mkdtemp(t));
    }();
    return f;
}

std::vector<FieldDef> twentyFields() {
    std::vector<FieldDef> f;
    auto add = [&](std::string name, Type t, int w, int d = 0) {
        FieldDef x;
        x.name = std::move(name);
        x.type = t;
        x.width = w;
        x.decimals = d;
        f.push_back(x);
    };
    for (int i = 0; i < 10; ++i) add("TXT" + std::to_string(i), Type::Character, 12);
    for (int i = 0; i < 5; ++i) add("NUM" + std::to_string(i), Type::Numeric, 12, 2);
    for (int i = 0; i < 3; ++i) add("DAT" + std::to_string(i), Type::Date, 8);
    for (int i = 0; i < 2; ++i) add("LOG" + std::to_string(i), Type::Logical, 1);
    return f;
}

std::vector<Value> rowValues(int64_t i) {
    std::vector<Value> v;
    for (int k = 0; k < 10; ++k) v.push_back(Value::text("r" + std::to_string(i * 10 + k)));
    for (int k = 0; k < 5; ++k) v.push_back(Value::number(double(i) * 1.25 + k));
    for (int k = 0; k < 3; ++k) v.push_back(Value::date(2450000 + int32_t(i % 20000) + k));
    for (int k = 0; k < 2; ++k) v.push_back(Value::logical((i + k) % 2 == 0));
    return v;
}

std::string bigTable() {
    return folder() + "/big.dbf";
}

void BM_CreateAndAppend(benchmark::State& state) {
    for (auto _ : state) {
        Table::create(bigTable(), twentyFields());
        auto t = Table::open(bigTable(), true);
        for (int64_t i = 0; i < kRows; ++i) t->appendRecord(rowValues(i));
        t->close();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(bigTable())));
}
BENCHMARK(BM_CreateAndAppend)->Iterations(1)->Unit(benchmark::kMillisecond);

// Appends to the table opened shared, where each append takes the append
// lock and re-reads the header count.
void BM_SharedAppend(benchmark::State& state) {
    auto t = Table::open(bigTable(), false);
    int64_t i = 0;
    for (auto _ : state) t->appendRecord(rowValues(i++));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SharedAppend)->Iterations(20000);

void BM_FullScan(benchmark::State& state) {
    auto t = Table::open(bigTable(), state.range(0) != 0);
    int64_t rows = 0;
    for (auto _ : state) {
        size_t sum = 0;
        for (t->goTop(); !t->eof(); t->skip()) {
            sum += t->get(3).str().size();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(rows);
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(bigTable())));
}
BENCHMARK(BM_FullScan)->Arg(1)->Arg(0)->ArgName("exclusive")->Unit(benchmark::kMillisecond);

void BM_RandomGoto(benchmark::State& state) {
    auto t = Table::open(bigTable(), true);
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int64_t> pick(1, t->recordCount());
    for (auto _ : state) {
        t->go(pick(rng));
        benchmark::DoNotOptimize(t->get(12).num());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RandomGoto);

// Close and reopen of an unchanged table, as the intake does per listing.
void BM_Reopen(benchmark::State& state) {
    for (auto _ : state) {
        auto t = Table::open(bigTable(), false);
        benchmark::DoNotOptimize(t->get(0).str().size());
        t->close();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Reopen);

// The same on a small table with a memo field, reading a text field only.
void BM_ReopenWithMemo(benchmark::State& state) {
    std::string path = folder() + "/memo.dbf";
    FieldDef code{"CODE", Type::Character, 10};
    FieldDef notes{"NOTES", Type::Memo, 0};
    Table::create(path, {code, notes});
    {
        auto t = Table::open(path, true);
        for (int i = 0; i < 1000; ++i)
            t->appendRecord(
                {Value::text(std::to_string(i)), Value::text("note " + std::to_string(i), true)});
    }
    for (auto _ : state) {
        auto t = Table::open(path, false);
        benchmark::DoNotOptimize(t->get(0).str().size());
        t->close();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ReopenWithMemo);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
