// A closed table keeps its lock for a moment (xbase::lingerTime()), and a
// reopen within it takes the file as it was: that moment is the same open
// to us. A test where another program acts on the files after our close
// waits it out first, as any real program acting afterwards does.
#pragma once

#include <thread>

#include "platform/xbase/fileio.h"

namespace zdtest {

inline void momentAfterClose() {
    std::this_thread::sleep_for(2 * xbase::lingerTime());
}

}  // namespace zdtest
