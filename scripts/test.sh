#!/usr/bin/env bash
# Builds both presets (release, and debug with ASan + UBSan), runs every test in
# both, and runs each benchmark briefly so they keep building and running.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)

status=0
for preset in release asan; do
  echo "=== configure and build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
passed=0; failed=0
for preset in release asan; do
  echo "=== test: $preset"
  log=$(mktemp)
  if ! ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"; then status=1; fi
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

echo "=== benchmarks (smoke run)"
while IFS= read -r b; do
  if ! "$b" --benchmark_min_time=0.01 >/dev/null; then
    echo "benchmark failed: $b"; status=1
  fi
done < <(find build/release/bench -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)

echo "tests: $passed passed, $failed failed"
exit $status
