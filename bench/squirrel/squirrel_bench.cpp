// Times the benchmark scripts of scripts/ (the same files tools/squirrel_compare.py
// runs against Lua) on the script machine: recursion, an integer loop, table
// inserts and reads, sparse integer keys, short and long string concatenation,
// small-function calls, a float loop. The anchors run the same loops in C++, so a
// number reads against the machine.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "squirrel/squirrel.h"

namespace {

// The script benchmarks share one path: ReadScript loads the source, RunScript compiles it once
// outside the timed loop, and each iteration calls the resulting closure. A file that cannot be
// opened yields an empty string, which RunScript reports as an error. The anchors bypass the
// script machine and time plain C++ loops.
std::string ReadScript(const char* name) {
  std::ifstream in(std::string(SQ_BENCH_SCRIPTS) + "/" + name + ".nut", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void RunScript(benchmark::State& state, const char* name) {
  std::string src = ReadScript(name);
  HSQUIRRELVM v = sq_open(1024);
  if (src.empty() || SQ_FAILED(sq_compilebuffer(v, src.data(), SQInteger(src.size()), name, SQTrue))) {
    state.SkipWithError("script missing or not compiled");
    sq_close(v);
    return;
  }
  for (auto _ : state) {
    // The compiled closure stays at the bottom of the stack, so a copy is pushed for each call.
    // The depth goes 1, 2, 3 with the root table as "this", back to 2 when sq_call pops its
    // argument, and to 1 after sq_pop; without that pop the stack would grow every iteration.
    sq_push(v, -1);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse))) {
      state.SkipWithError("script failed");
      break;
    }
    sq_pop(v, 1);
  }
  sq_close(v);
}

// Left without memoization on purpose of the call count: Fib(30) is 832040 and takes 2692537
// calls.
int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }

void BM_Fib30(benchmark::State& s) { RunScript(s, "fib"); }
void BM_IntegerLoop(benchmark::State& s) { RunScript(s, "loop"); }
void BM_TableInsertRead(benchmark::State& s) { RunScript(s, "table"); }
void BM_SparseTableInsert(benchmark::State& s) { RunScript(s, "sparse"); }
void BM_StringConcat(benchmark::State& s) { RunScript(s, "strcat"); }
void BM_StringBuild(benchmark::State& s) { RunScript(s, "strbuild"); }
void BM_SmallCalls(benchmark::State& s) { RunScript(s, "call"); }
void BM_FloatLoop(benchmark::State& s) { RunScript(s, "float"); }

void BM_Anchor_Fib30(benchmark::State& state) {
  for (auto _ : state) {
    int n = 30;
    // Hides the constant from the optimizer, so Fib(30) cannot be folded at compile time.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(Fib(n));
  }
}
void BM_Anchor_IntegerLoop(benchmark::State& state) {
  for (auto _ : state) {
    int s = 0;
    for (int i = 0; i < 10000000; i++) {
      s += i & 7;
      // Forces each partial sum to exist, or the loop could be reduced to its result, 35000000,
      // which fits an int.
      benchmark::DoNotOptimize(s);
    }
  }
}
void BM_Anchor_FloatLoop(benchmark::State& state) {
  for (auto _ : state) {
    float x = 0, v = 1;
    for (int i = 0; i < 5000000; i++) {
      x = x * 0.999f + v;
      // v runs 1, 0.75, 0.625 towards 0.5, so x levels off near 500 and stays finite.
      v = v * 0.5f + 0.25f;
      benchmark::DoNotOptimize(x);
    }
  }
}

BENCHMARK(BM_Fib30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_Fib30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_IntegerLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableInsertRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SparseTableInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringConcat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_FloatLoop)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
