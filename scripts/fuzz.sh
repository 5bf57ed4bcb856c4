#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz preset for a fixed number of inputs,
# starting from its seed corpus (fuzz/<folder>/corpus/<target>/), several
# targets at once. Fails when a target reports a finding (crash, sanitizer
# report, leak, time-out, memory limit) or is missing; the finding's input is
# kept in build/fuzz/findings/ and the target's output is printed.
#
#   scripts/fuzz.sh [target ...]    (all targets without arguments)
# FUZZ_RUNS_SCALE multiplies every budget (0.1 for a quick look, 10 for a long run).
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: a target may change its working folder.
root=$(pwd)
build=$root/build/fuzz
jobs=${FUZZ_JOBS:-$(nproc)}
scale=${FUZZ_RUNS_SCALE:-1}

# Inputs per target: about 10-20 s each on one core here. A slower machine
# still stops at the time cap below, a finding or not.
declare -A runs=(
  [script_fuzz]=100000 [archive_fuzz]=120000 [blob_fuzz]=200000 [save_records_fuzz]=6000
  [bmp_fuzz]=6000 [squirrel_fuzz]=1500 [text_reader_fuzz]=2000 [command_line_fuzz]=200000
  [path_code_page_fuzz]=100000 [motion_text_fuzz]=15000 [message_button_fuzz]=60000
  [settings_fuzz]=150 [wave_source_fuzz]=2500 [movie_source_fuzz]=3000 [image_loaders_fuzz]=2000
  [menu_layout_fuzz]=150
)
default_runs=10000
max_seconds=${FUZZ_MAX_SECONDS:-60}

mapfile -t all < <(find "$build/fuzz" -type f -name '*_fuzz' -perm -u+x 2>/dev/null | sort)
if [ ${#all[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build (cmake --build --preset fuzz --target fuzz_targets)"; exit 1
fi
targets=("${all[@]}")
if [ $# -gt 0 ]; then
  targets=()
  for want in "$@"; do
    found=""
    for t in "${all[@]}"; do [ "$(basename "$t")" = "$want" ] && found=$t; done
    if [ -z "$found" ]; then echo "fuzz: no target $want"; exit 1; fi
    targets+=("$found")
  done
fi

# Known faults being mended elsewhere are suppressed by name (fuzz/ubsan.supp).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}:suppressions=$root/fuzz/ubsan.supp"

findings=$build/findings
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local exe=$1 name folder corpus n dir log
  name=$(basename "$exe")
  folder=$(basename "$(dirname "$exe")")
  corpus=$root/fuzz/$folder/corpus/$name
  n=${runs[$name]:-$default_runs}
  n=$(awk -v n="$n" -v s="$scale" 'BEGIN { r = int(n * s); print (r < 1 ? 1 : r) }')
  dir=$work/$name
  mkdir -p "$dir/new"
  log=$dir/log
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "fuzz: $name has no seed corpus in $corpus"; return 1
  fi
  # New inputs go to a scratch folder, so the corpus in the repository stays as committed.
  if "$exe" -runs="$n" -max_total_time="$max_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/$name-" "$dir/new" "$corpus" >"$log" 2>&1; then
    local done_line
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1 || true)
    echo "fuzz: $name ok ($n runs asked; ${done_line:-no summary}; seed corpus $(ls "$corpus" | wc -l) files)"
  else
    echo "fuzz: $name FOUND A FAULT (input kept under $findings/$name-*); its output:"
    tail -n 60 "$log"
    return 1
  fi
}
export -f run_one
export root work findings scale max_seconds default_runs
export RUNS_TABLE
RUNS_TABLE=$(declare -p runs)

status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'eval "$RUNS_TABLE"; run_one "$1"' _ {} || status=1
if [ $status -eq 0 ]; then echo "fuzz: ${#targets[@]} targets, no finding"; fi
exit $status
