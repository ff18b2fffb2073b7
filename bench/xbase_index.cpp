// Index costs: building a tag on a large table, random seeks, and the
// close-reopen-seek cycle of the intake and the preparation, which the tag
// cache must bring down to a few seeks' worth; USE + one SEEK in a fresh
// process on a large table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/xbase/index.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

using namespace xbase;

namespace {

struct BenchDir {
    std::string path;
    BenchDir() {
        char t[] = "/tmp/zdbenchixXXXXXX";
        path = ::mkdtemp(t);
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
};

BenchDir& dir() {
    static BenchDir d;
    return d;
}

std::string code(int64_t i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09lld", static_cast<long long>((i * 7919) % 1000003));
    return buf;
}

// A table of n rows: CODE C(10) in scrambled order, LIBELLE C(30).
std::string makeTable(const std::string& name, int64_t n) {
    std::string path = dir().path + "/" + name + ".dbf";
    Table::create(path, {{"CODE", Type::Character, 10}, {"LIBELLE", Type::Character, 30}});
    auto t = Table::open(path, true);
    for (int64_t i = 0; i < n; ++i)
        t->appendRecord({Value::text(code(i)), Value::text("Appartement " + code(i))});
    return path;
}

// On disk before any figure is taken: the sync of the index written first
// would otherwise wait for the table's own pages too.
const std::string& bigTable() {
    static std::string p = [] {
        std::string path = makeTable("big", 1000000);
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        return path;
    }();
    return p;
}

// The 1,000,000-row table with its tag written.
const std::string& bigIndexed() {
    static std::string p = [] {
        const std::string& path = bigTable();
        auto t = Table::open(path, true);
        auto ix = Indexes::openStructural(*t, path);
        if (ix->tagNumber("CODE") == 0) ix->createTag(TagSpec{"CODE", "code", "", false, false});
        return path;
    }();
    return p;
}

void BM_BuildTag_1M(benchmark::State& state) {
    const std::string& path = bigTable();
    auto t = Table::open(path, true);
    auto ix = Indexes::openStructural(*t, path);
    for (auto _ : state) ix->createTag(TagSpec{"CODE", "code", "", false, false});
    state.counters["rows"] = double(t->recordCount());
}
// Processor time of the whole process: the build runs on several threads.
BENCHMARK(BM_BuildTag_1M)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

// The yardstick of the build: a scan of the same table reading the key's field.
void BM_FullScan_1M(benchmark::State& state) {
    const std::string& path = bigTable();
    auto t = Table::open(path, true);
    const int field = t->fieldIndex("CODE");
    for (auto _ : state) {
        size_t bytes = 0;
        for (t->goTop(); !t->eof(); t->skip()) bytes += t->get(field).str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = double(t->recordCount());
}
BENCHMARK(BM_FullScan_1M)->Unit(benchmark::kMillisecond);

void BM_RandomSeeks_100k_On_1M(benchmark::State& state) {
    const std::string& path = bigIndexed();
    auto t = Table::open(path, true);
    auto ix = Indexes::openStructural(*t, path);
    ix->setOrder("code");
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int64_t> pick(0, 999999);
    int64_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) hits += ix->seek(Value::text(code(pick(rng))));
    }
    if (hits != 100000 * int64_t(state.iterations())) state.SkipWithError("a seek missed");
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_RandomSeeks_100k_On_1M)->Unit(benchmark::kMillisecond);

const std::string& mediumTable() {
    static std::string p = [] {
        std::string path = makeTable("medium", 100000);
        auto t = Table::open(path, true);
        auto ix = Indexes::openStructural(*t, path);
        ix->createTag(TagSpec{"CODE", "code", "", false, false});
        return path;
    }();
    return p;
}

// 10,000 seeks on an open 100,000-row table: the yardstick.
void BM_Seeks_10k_On_100k(benchmark::State& state) {
    const std::string& path = mediumTable();
    auto t = Table::open(path);
    auto ix = Indexes::openStructural(*t, path);
    ix->setOrder("code");
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> pick(0, 99999);
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(ix->seek(Value::text(code(pick(rng)))));
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Seeks_10k_On_100k)->Unit(benchmark::kMillisecond);

// 10,000 cycles of open, set order, seek, close on the same table.
void BM_ReopenSeek_10k_On_100k(benchmark::State& state) {
    const std::string& path = mediumTable();
    {  // first open reads the file; the cycles below find the cache
        auto t = Table::open(path);
        auto ix = Indexes::openStructural(*t, path);
    }
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> pick(0, 99999);
    uint64_t builds = indexTagBuilds();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            auto t = Table::open(path);
            auto ix = Indexes::openStructural(*t, path);
            ix->setOrder("code");
            benchmark::DoNotOptimize(ix->seek(Value::text(code(pick(rng)))));
            ix.reset();
            t->close();
        }
    }
    if (indexTagBuilds() != builds) state.SkipWithError("a reopen rebuilt a tag");
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ReopenSeek_10k_On_100k)->Unit(benchmark::kMillisecond);

// The table's own share of a cycle: open and close without the index.
void BM_TableReopen_10k_On_100k(benchmark::State& state) {
    const std::string& path = mediumTable();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            auto t = Table::open(path);
            t->close();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_TableReopen_10k_On_100k)->Unit(benchmark::kMillisecond);

// 10,000 times per iteration: USE the table, SET ORDER, SEEK, USE.
void useSeekCycles(benchmark::State& state, const std::string& path) {
    WorkAreas& w = workAreas();
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> pick(0, 99999);
    uint64_t builds = indexTagBuilds();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            w.use(path);
            setOrder("code");
            benchmark::DoNotOptimize(seek(Value::text(code(pick(rng)))));
            w.close();
        }
    }
    if (indexTagBuilds() != builds) state.SkipWithError("a reopen rebuilt a tag");
}

// The same cycle as the treatments write it: USE (the structural index
// comes with the table), SET ORDER, SEEK, USE.
void BM_UseSeek_10k_On_100k(benchmark::State& state) {
    const std::string& path = mediumTable();
    WorkAreas& w = workAreas();
    w.use(path);
    w.close();
    useSeekCycles(state, path);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_UseSeek_10k_On_100k)->Unit(benchmark::kMillisecond);

// The same with two other tables open in other areas, as in the
// preparation: use() must tell the file is not already open here.
void BM_UseSeek_10k_On_100k_OthersOpen(benchmark::State& state) {
    const std::string& path = mediumTable();
    static const std::string a = makeTable("othera", 10), b = makeTable("otherb", 10);
    WorkAreas& w = workAreas();
    UseOptions in2, in3;
    in2.area = 2;
    in3.area = 3;
    w.use(a, in2);
    w.use(b, in3);
    w.select(1);
    w.use(path);
    w.close();
    useSeekCycles(state, path);
    w.closeAll();
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_UseSeek_10k_On_100k_OthersOpen)->Unit(benchmark::kMillisecond);

// In a process of its own (this program started again with --use-seek):
// USE, SET ORDER, SEEK, timed from the open to the answer; prints the time
// in microseconds and the process's peak memory in kB.
int useSeekChild(const char* path, const char* key) {
    auto start = std::chrono::steady_clock::now();
    auto t = Table::open(path);
    auto ix = Indexes::openStructural(*t, path);
    ix->setOrder("code");
    bool found = ix->seek(Value::text(key));
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
    // VmHWM: the peak of this program alone (getrusage keeps the parent's
    // across the exec).
    long peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) break;
        std::fclose(f);
    }
    std::printf("%d %.1f %ld\n", found ? 1 : 0, us, peak);
    return found ? 0 : 1;
}

struct FreshRun {
    bool found = false;
    double us = 0;
    long rssKb = 0;
};

FreshRun freshUseSeek(const std::string& path, const std::string& key) {
    int p[2];
    FreshRun r;
    if (::pipe(p) != 0) return r;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(p[1], 1);
        ::close(p[0]);
        ::execl("/proc/self/exe", "bench_xbase_index", "--use-seek", path.c_str(), key.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(p[1]);
    char buf[128] = {};
    ssize_t n = ::read(p[0], buf, sizeof buf - 1);
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    int found = 0;
    if (n > 0 && std::sscanf(buf, "%d %lf %ld", &found, &r.us, &r.rssKb) == 3) r.found = found;
    return r;
}

// USE + one SEEK in a fresh process: nothing cached from an earlier open,
// the process start not counted. Peak memory beside, for 100,000 and
// 1,000,000 rows: it must not grow with the table.
void freshUseSeekBench(benchmark::State& state, const std::string& path, int64_t rows) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int64_t> pick(0, rows - 1);
    long rss = 0;
    for (auto _ : state) {
        FreshRun r = freshUseSeek(path, code(pick(rng)));
        if (!r.found) {
            state.SkipWithError("the seek missed");
            break;
        }
        state.SetIterationTime(r.us / 1e6);
        rss = std::max(rss, r.rssKb);
    }
    state.counters["peak_kB"] = double(rss);
}

void BM_FreshUseSeek_1M(benchmark::State& state) {
    freshUseSeekBench(state, bigIndexed(), 1000000);
}
BENCHMARK(BM_FreshUseSeek_1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FreshUseSeek_100k(benchmark::State& state) {
    freshUseSeekBench(state, mediumTable(), 100000);
}
BENCHMARK(BM_FreshUseSeek_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--use-seek") == 0) return useSeekChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
