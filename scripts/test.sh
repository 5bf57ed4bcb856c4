#!/usr/bin/env bash
# Builds the release preset and the debug preset with ASan + UBSan and runs every
# test in both; builds the thread-heavy test folders with ThreadSanitizer (tsan
# preset) and runs their labels; builds the libFuzzer targets with clang (fuzz
# preset) and runs each for a fixed number of inputs over its seed corpus
# (scripts/fuzz.sh); runs each benchmark briefly so they keep building and running.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)
# The labels of the tests that run many threads: they also run under ThreadSanitizer.
tsan_labels=(sound game app stage scripting platform platform_dsound platform_raster platform_d3dx platform_dshow)
tsan_targets=("${tsan_labels[@]/#/test_}")
tsan_regex="^($(IFS='|'; echo "${tsan_labels[*]}"))\$"

status=0
for preset in release asan; do
  echo "=== configure and build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
echo "=== configure and build: tsan (${tsan_targets[*]})"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target "${tsan_targets[@]}"
echo "=== configure and build: fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets

passed=0; failed=0
for preset in release asan tsan; do
  echo "=== test: $preset"
  log=$(mktemp)
  labels=()
  if [ "$preset" = tsan ]; then labels=(-L "$tsan_regex"); fi
  if ! ctest --preset "$preset" -j "$jobs" "${labels[@]}" 2>&1 | tee "$log"; then status=1; fi
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    n=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + n - f)); failed=$((failed + f))
  else
    status=1
  fi
  rm -f "$log"
done

echo "=== fuzz targets (fixed budgets over the seed corpora)"
if ! scripts/fuzz.sh; then status=1; fi

echo "=== benchmarks (smoke run)"
while IFS= read -r b; do
  if ! "$b" --benchmark_min_time=0.01 >/dev/null; then
    echo "benchmark failed: $b"; status=1
  fi
done < <(find build/release/bench -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)

echo "tests: $passed passed, $failed failed"
exit $status
