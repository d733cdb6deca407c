#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (a clang build of their libraries
# in build/fuzz) and runs each for a number of seconds.
#
#   scripts/fuzz.sh                      every harness, 20 s each
#   scripts/fuzz.sh 600 fuzz_grid_cells  one harness for ten minutes
#
# Harnesses run side by side, as many at once as there are cores (one
# harness alone runs as that many libFuzzer jobs). Each fuzzes a working copy
# of its seeds, build/fuzz/corpus-work/<harness>, so fuzz/corpus stays as
# committed and what a run learns is kept for the next. Crash, leak, timeout
# and out-of-memory inputs land in build/fuzz/findings/<harness>/, the
# libFuzzer output in build/fuzz/logs/. The last lines sum up each harness;
# the exit status is 1 when anything was found.
#
# Environment: FUZZ_JOBS (harnesses or jobs at once, default: the cores),
# FUZZ_BUILD_JOBS (compile jobs, default: the cores), FUZZ_CXX (default
# clang++-14), FUZZ_ARGS (more libFuzzer options for every harness).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

SECONDS_EACH=${1:-20}
if [ $# -gt 0 ]; then shift; fi
if ! [[ $SECONDS_EACH =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [HARNESS...]" >&2
  exit 2
fi

BUILD_DIR=$ROOT/build/fuzz
JOBS=${FUZZ_JOBS:-$(nproc)}
BUILD_JOBS=${FUZZ_BUILD_JOBS:-$(nproc)}
CXX_FOR_FUZZ=${FUZZ_CXX:-clang++-14}

ALL=()
for f in fuzz/fuzz_*.cpp; do
  f=${f##*/}
  ALL+=("${f%.cpp}")
done
if [ $# -gt 0 ]; then
  HARNESSES=("$@")
  for h in "${HARNESSES[@]}"; do
    if [ ! -f "fuzz/$h.cpp" ]; then
      echo "fuzz: no harness $h (there are: ${ALL[*]})" >&2
      exit 2
    fi
  done
else
  HARNESSES=("${ALL[@]}")
fi

# The longest input per harness: room for every limit the parser has (a
# trusted comment of 8 KiB, keywords of 8191 characters) without slowing
# the search with megabytes nobody types.
max_len() {
  case $1 in
    fuzz_zip_entry_names) echo 4096 ;;
    # An Options.ini is a few hundred bytes, and each of a save's writes
    # rewrites the whole file: longer inputs only slow the search.
    fuzz_kitlet_config | fuzz_update_rules | fuzz_text_utils | fuzz_options) echo 16384 ;;
    fuzz_update_signature) echo 20480 ;;
    *) echo 65536 ;;
  esac
}

# Seconds one input may take. The largest grid a stored text can ask for
# (a million rows) takes several seconds under the sanitizers.
timeout_of() {
  case $1 in
    fuzz_grid_cells) echo 30 ;;
    *) echo 10 ;;
  esac
}

# ---- build ------------------------------------------------------------------
build_start=$(date +%s)
if [ ! -f "$BUILD_DIR/build.ninja" ] ||
  ! grep -q '^KITLET_BUILD_FUZZERS:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt"; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER="$CXX_FOR_FUZZ" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKITLET_BUILD_FUZZERS=ON -DKITLET_BUILD_TESTS=OFF
fi
targets=()
if [ $# -gt 0 ]; then targets=("${HARNESSES[@]}"); else targets=(kitlet_fuzzers); fi
cmake --build "$BUILD_DIR" --parallel "$BUILD_JOBS" --target "${targets[@]}"
echo "fuzz: build took $(($(date +%s) - build_start)) s"

# ---- run --------------------------------------------------------------------
FINDINGS=$BUILD_DIR/findings
LOGS=$BUILD_DIR/logs
WORK=$BUILD_DIR/corpus-work
mkdir -p "$FINDINGS" "$LOGS" "$WORK"

# A RAM disk for the files the harnesses write (the options store saves
# Options.ini some twenty times per input).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/kitlet-fuzz.XXXXXX)
else
  TMPDIR=$(mktemp -d)
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"

# Starts harness $1 with $2 libFuzzer jobs; its output goes to $LOGS/$1/.
start_harness() {
  local h=$1 jobs=$2
  local work=$WORK/$h findings=$FINDINGS/$h log=$LOGS/$h
  mkdir -p "$work" "$findings"
  rm -rf "$log"
  mkdir -p "$log"
  cp -n fuzz/corpus/"$h"/* "$work"/ 2>/dev/null || true
  touch "$log/started"
  local args=(-max_total_time="$SECONDS_EACH" -max_len="$(max_len "$h")" -rss_limit_mb=2048
    -timeout="$(timeout_of "$h")" -print_final_stats=1 -artifact_prefix="$findings/")
  # shellcheck disable=SC2206
  args+=(${FUZZ_ARGS:-})
  if [ "$jobs" -gt 1 ]; then
    # libFuzzer writes the jobs' logs (fuzz-<n>.log) into the working folder.
    (cd "$log" && exec "$BUILD_DIR/bin/$h" "${args[@]}" -jobs="$jobs" -workers="$jobs" "$work" \
      >"$log/main.log" 2>&1)
  else
    "$BUILD_DIR/bin/$h" "${args[@]}" "$work" >"$log/fuzz-0.log" 2>&1
  fi
}

# One line per harness from the libFuzzer logs of its jobs.
summarize() {
  local h=$1 runs=0 cov=0 ft=0 found n c f
  for l in "$LOGS/$h"/fuzz-*.log; do
    [ -f "$l" ] || continue
    n=$(grep -a '^stat::number_of_executed_units:' "$l" | tail -1 | awk '{print $2}')
    if [ -z "$n" ]; then
      # Killed before the final stats: the last status line counts.
      n=$(grep -aE '^#[0-9]+' "$l" | tail -1 | sed -E 's/^#([0-9]+).*/\1/')
    fi
    c=$(grep -aoE ' cov: [0-9]+' "$l" | tail -1 | awk '{print $2}')
    f=$(grep -aoE ' ft: [0-9]+' "$l" | tail -1 | awk '{print $2}')
    runs=$((runs + ${n:-0}))
    [ "${c:-0}" -gt "$cov" ] && cov=${c:-0}
    [ "${f:-0}" -gt "$ft" ] && ft=${f:-0}
  done
  found=$(find "$FINDINGS/$h" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
    -newer "$LOGS/$h/started" | wc -l)
  printf '%-24s %10s runs  cov: %-6s ft: %-7s findings: %s\n' "$h" "$runs" "$cov" "$ft" "$found"
  if [ "$runs" -eq 0 ]; then
    # A harness that never ran found nothing because it tried nothing.
    echo "    did not run; see $LOGS/$h/" >&2
    return 1
  fi
  if [ "$found" -gt 0 ]; then
    find "$FINDINGS/$h" -maxdepth 1 -type f -newer "$LOGS/$h/started" \
      \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
      -printf '    %p\n'
  fi
  return "$((found > 0))"
}

echo "fuzz: ${#HARNESSES[@]} harness(es), ${SECONDS_EACH} s each, ${JOBS} at once"
if [ "${#HARNESSES[@]}" -eq 1 ]; then
  start_harness "${HARNESSES[0]}" "$JOBS" || true
else
  running=0
  for h in "${HARNESSES[@]}"; do
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    start_harness "$h" 1 &
    running=$((running + 1))
  done
  wait || true
fi

echo "fuzz: summary (logs in $LOGS, findings in $FINDINGS)"
status=0
for h in "${HARNESSES[@]}"; do
  summarize "$h" || status=1
done
if [ "$status" -ne 0 ]; then
  echo "fuzz: FOUND problems; reproduce one with: $BUILD_DIR/bin/<harness> <file>" >&2
fi
exit "$status"
