// Times six scripts on the script machine: recursion, an integer loop, table
// inserts and reads, string concatenation, small-function calls, a float loop.
#include <benchmark/benchmark.h>

#include <cstring>

#include "squirrel/squirrel.h"

namespace {

const char* const kFib =
    "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }\n"
    "return fib(27)\n";

const char* const kIntLoop =
    "local s = 0\n"
    "for (local i = 0; i < 10000000; i++) s += i & 7\n"
    "return s\n";

const char* const kTable =
    "local t = {}\n"
    "for (local i = 0; i < 1000000; i++) t[i] <- i\n"
    "local s = 0\n"
    "for (local i = 0; i < 1000000; i++) s += t[i]\n"
    "return s\n";

const char* const kStrings =
    "local n = 0\n"
    "local s = \"\"\n"
    "for (local i = 0; i < 100000; i++) {\n"
    "  s = \"item\" + i + \":\" + (i * 0.5)\n"
    "  n += s.len()\n"
    "}\n"
    "return n\n";

const char* const kCalls =
    "function add(a, b) { return a + b }\n"
    "local s = 0\n"
    "for (local i = 0; i < 5000000; i++) s = add(s, 1)\n"
    "return s\n";

const char* const kFloat =
    "local x = 0.0, v = 1.0\n"
    "for (local i = 0; i < 5000000; i++) { x = x * 0.999 + v; v = v * 0.5 + 0.25 }\n"
    "return x\n";

void RunScript(benchmark::State& state, const char* src) {
  HSQUIRRELVM v = sq_open(1024);
  if (SQ_FAILED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), "bench", SQTrue))) {
    state.SkipWithError("compile failed");
    sq_close(v);
    return;
  }
  for (auto _ : state) {
    sq_push(v, -1);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) {
      state.SkipWithError("script failed");
      break;
    }
    sq_pop(v, 2);
  }
  sq_close(v);
}

void BM_Fib27(benchmark::State& s) { RunScript(s, kFib); }
void BM_IntegerLoop(benchmark::State& s) { RunScript(s, kIntLoop); }
void BM_TableInsertRead(benchmark::State& s) { RunScript(s, kTable); }
void BM_StringConcat(benchmark::State& s) { RunScript(s, kStrings); }
void BM_SmallCalls(benchmark::State& s) { RunScript(s, kCalls); }
void BM_FloatLoop(benchmark::State& s) { RunScript(s, kFloat); }

BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableInsertRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringConcat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
