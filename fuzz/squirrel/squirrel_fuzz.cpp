// Compiles arbitrary bytes as a script and runs it when it compiles, with the
// standard error printers installed and a step budget, so endless loops end.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "squirrel/squirrel.h"
#include "squirrel/sq_test_hooks.h"

namespace {

constexpr int64_t kBudget = 20000;  // backward jumps and calls of one input

// Formats what is printed (so the printers' arguments are checked) and drops it.
void Discard(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  HSQUIRRELVM v = sq_open(1024);
  sqstd_seterrorhandlers(v);
  sq_setprintfunc(v, Discard);
  sq_test_setbudget(v, kBudget);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const SQChar*>(data), SQInteger(size), "fuzz.nut", SQTrue))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
    sq_pop(v, 1);
    sq_collectgarbage(v);
  }
  sq_close(v);
  return 0;
}
