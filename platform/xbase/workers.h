// A few threads for the one-off passes of large tag builds (sorting the
// keys, laying out the pages). Work is cut into parts whose bounds never
// depend on how many threads run them, so the result is the same bytes
// whatever the machine.
#pragma once

#include <cstddef>
#include <functional>

namespace xbase {

// Threads for a pass over items entries: 1 below the size where threads
// pay (100,000 by default), else the processor count, at most 8.
unsigned workersFor(size_t items);

// Runs part(0) .. part(parts - 1), on up to threads threads (the caller's
// among them). The first exception a part throws is rethrown once every
// thread has stopped.
void runParts(size_t parts, unsigned threads, const std::function<void(size_t)>& part);

// Asks the system to back the 2 MB-aligned middle of a buffer about to be
// written for the first time with large pages: one fault per 2 MB instead
// of one per 4 KB, which is most of the cost of filling a fresh buffer of
// several megabytes. A hint only; nothing changes where it is refused.
void preferLargePages(const void* p, size_t bytes);

// Tests: at most maxThreads threads, and from minItems on (0 restores the
// defaults).
void setBuildWorkers(unsigned maxThreads, size_t minItems);

}  // namespace xbase
