// ALLTRIM and RTRIM: the procedure files below the kit use them too.
#pragma once

#include "common/data/texte.h"
