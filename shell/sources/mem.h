// Saved-variables files: the procedure files below read them too (cochiffr),
// so the reader lives there.
#pragma once

#include "common/data/mem.h"
