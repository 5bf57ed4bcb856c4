// Hooks only tests and fuzz targets use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "squirrel/squirrel.h"

// Gives every machine of `v`'s shared state a budget of `steps`: each backward
// jump and each script call spends one, and a new string or array one per 64
// bytes (so a doubling string or a huge array() ends as well). When it is spent,
// the instruction raises "instruction budget exhausted" (catchable, but every
// further step raises again). A negative budget (the default) is unlimited.
void sq_test_setbudget(HSQUIRRELVM v, int64_t steps);

// Lowers the longest string `v`'s shared state can make to `bytes` (at most
// INT32_MAX, the default): a longer one fails as an exhausted heap does, so
// the script sees "out of memory" without the memory being spent.
void sq_test_setmaxstring(HSQUIRRELVM v, size_t bytes);
