#!/usr/bin/env bash
# Runs every benchmark of the project on a release build and prints one
# table: each figure that has a target, the target, and whether it holds.
# The benchmarks' own output (details, steps, the figures without a
# target) is kept in a folder named at the end.
#
#   bench/all.sh            all of them (about 10 minutes on 2 cores)
#   bench/all.sh history    only those whose name holds "history"
#
# A quiet machine gives figures worth comparing: nothing else should build
# or run meanwhile.
set -uo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
FILTER="${1:-}"

bash scripts/install-deps.sh
BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/build/bin" -DKITLET_BUILD_TESTS=OFF \
  -DKITLET_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target Kitlets_001_Sum kitlet-sum \
  kitlet_webengine bench_parse bench_long_inputs bench_memo bench_memo_long_line bench_grid \
  bench_statistics bench_history bench_output bench_shared bench_db bench_backup \
  bench_backup_race bench_outside_lists bench_team_load >"$BUILD_DIR/all-build.log" 2>&1 || {
  tail -n 30 "$BUILD_DIR/all-build.log"
  exit 1
}

LOGS=$(mktemp -d /tmp/kitlet-bench.XXXXXX)
BENCHES=(
  "sum_vs_awk:bash bench/sum_vs_awk.sh"
  "startup:bash bench/startup.sh"
  "memo:build/bin/bench_memo"
  "memo_long_line:build/bin/bench_memo_long_line"
  "grid:build/bin/bench_grid"
  "statistics:build/bin/bench_statistics"
  "history:build/bin/bench_history"
  "output:build/bin/bench_output"
  "shared:build/bin/bench_shared"
  "team_load:build/bin/bench_team_load"
  "db:build/bin/bench_db"
  "backup:build/bin/bench_backup"
  "backup_race:build/bin/bench_backup_race"
  "outside_lists:build/bin/bench_outside_lists"
)
for entry in "${BENCHES[@]}"; do
  name=${entry%%:*}
  command=${entry#*:}
  [[ -n "$FILTER" && "$name" != *"$FILTER"* ]] && continue
  echo "running $name ..." >&2
  QT_QPA_PLATFORM=offscreen timeout 1200 $command >"$LOGS/$name.txt" 2>"$LOGS/$name.err" ||
    echo "figure | $name: the benchmark failed (see $LOGS/$name.err) | - | - | does not hold" \
      >>"$LOGS/$name.txt"
done

# The table: "figure | what | value | <= target | verdict" lines of every log,
# as a Markdown table (column widths would count bytes, not characters).
echo
echo "| figure | measured | target | holds |"
echo "|---|---:|---:|---|"
held=0
missed=0
measured=0
for entry in "${BENCHES[@]}"; do
  name=${entry%%:*}
  [[ -f "$LOGS/$name.txt" ]] || continue
  while IFS='|' read -r _ what value target verdict; do
    trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
    verdict=$(trim "$verdict")
    echo "| $(trim "$what") | $(trim "$value") | $(trim "$target") | $verdict |"
    if [[ "$verdict" == "holds" ]]; then
      held=$((held + 1))
    elif [[ "$verdict" == "measured" ]]; then
      measured=$((measured + 1))
    else
      missed=$((missed + 1))
    fi
  done < <(grep '^figure |' "$LOGS/$name.txt")
done
echo
echo "$held held, $missed did not, $measured measured without a target; each benchmark's whole output: $LOGS"
