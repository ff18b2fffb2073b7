/*
 * Splits large jobs over a few threads. workersFor() turns an item count into a thread count,
 * which a caller can hand to runParts(); that shares out numbered parts through one atomic
 * counter, with the calling thread working too. The two limits are atomics that setBuildWorkers()
 * can change.
 */
#include "platform/xbase/workers.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace xbase {

namespace {

constexpr unsigned kMaxWorkers = 8;
constexpr size_t kMinItems = 100000;

std::atomic<unsigned> gMaxWorkers{kMaxWorkers};
std::atomic<size_t> gMinItems{kMinItems};

}  // namespace

unsigned workersFor(size_t items) {
    if (items < gMinItems.load()) return 1;
    // hardware_concurrency() may return 0 when the count is unknown.
    unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cpus, gMaxWorkers.load());
}

void runParts(size_t parts, unsigned threads, const std::function<void(size_t)>& part) {
    if (threads <= 1 || parts <= 1) {
        for (size_t i = 0; i < parts; ++i) part(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < parts;) {
            try {
                part(i);
            } catch (...) {
                std::lock_guard<std::mutex> g(failureLock);
                if (!failure) failure = std::current_exception();
                next.store(parts);  // the others stop at their next part
            }
        }
    };
    std::vector<std::thread> pool;
    // The caller is one of the workers: 8 threads for 3 parts start only 2 more.
    const size_t extra = std::min<size_t>(threads, parts) - 1;
    pool.reserve(extra);
    for (size_t t = 0; t < extra; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the rest runs on fewer
        }
    }
    work();
    // The threads use this function's locals by reference, so they must end before it returns.
    // After the joins failure needs no lock.
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

void preferLargePages(const void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    // Only whole large pages are advised: 5 MiB starting at 1 MiB gives the range from 2 to 6 MiB.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void setBuildWorkers(unsigned maxThreads, size_t minItems) {
    // Zero restores the default for either limit.
    gMaxWorkers = maxThreads ? maxThreads : kMaxWorkers;
    gMinItems = minItems ? minItems : kMinItems;
}

}  // namespace xbase
