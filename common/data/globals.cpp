#include "common/data/globals.h"

namespace zd {

Globals& globals() {
    static Globals g;
    return g;
}

}  // namespace zd
