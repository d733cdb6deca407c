#!/usr/bin/env bash
# Compares kitlet-sum with awk on one million lines like "12345.67":
# whole-process time (best of alternating runs, so that both meet the same
# load), peak memory, and the in-process parse speed; then the pastes that
# must not freeze the memo page (a 10 MB line, far-apart exponents). Builds a
# release build first.
set -euo pipefail
. "$(dirname "$0")/figure.sh"
cd "$(dirname "$0")/.."
# kitlet-sum must read the "." of the lines, and bc the timings: one locale
# with "." for all.
export LC_ALL=C.UTF-8

bash scripts/install-deps.sh

BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/build/bin" -DKITLET_BUILD_TESTS=OFF -DKITLET_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD_DIR" --target kitlet-sum bench_parse bench_long_inputs >/dev/null

DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
FILE="$DATA/lines.txt"
awk 'BEGIN { srand(1); for (i = 0; i < 1000000; i++) printf "%d.%02d\n", 10000 + int(rand() * 90000), int(rand() * 100) }' > "$FILE"
SIZE=$(stat -c %s "$FILE")

run_ms() { # run_ms command... : wall time of one run in milliseconds
  local s=$EPOCHREALTIME
  "$@" >/dev/null
  local e=$EPOCHREALTIME
  echo "($e - $s) * 1000" | bc -l
}
min() { echo "$1 $2" | awk '{ print ($1 < $2) ? $1 : $2 }'; }

SUM=build/bin/kitlet-sum
echo "file: 1,000,000 lines, $SIZE bytes"
echo "kitlet-sum says: $($SUM "$FILE")"
echo "awk says:        $(awk '{s+=$1} END {printf "%.2f\n", s}' "$FILE")"
T_SUM=1e9
T_AWK=1e9
for _ in $(seq 11); do
  T_SUM=$(min "$T_SUM" "$(run_ms "$SUM" "$FILE")")
  T_AWK=$(min "$T_AWK" "$(run_ms awk '{s+=$1} END {print s}' "$FILE")")
done
RATIO=$(echo "$T_SUM / $T_AWK" | bc -l)
VERDICT=$(echo "$RATIO" | awk '{ print ($1 <= 0.25) ? "holds" : "does not hold" }')
RSS=$(/usr/bin/time -f %M "$SUM" "$FILE" 2>&1 >/dev/null | tail -n1)
printf 'kitlet-sum: %.1f ms   awk: %.1f ms   ratio %.3f (target <= 0.25) %s\n' \
  "$T_SUM" "$T_AWK" "$RATIO" "$VERDICT"
printf 'kitlet-sum peak memory: %d KiB = %.2f x file size (target <= 4)\n' \
  "$RSS" "$(echo "$RSS * 1024 / $SIZE" | bc -l)"
figure "kitlet-sum on 1,000,000 lines / awk (best of 11)" "$RATIO" "x" 0.25 2
figure "kitlet-sum peak memory / file size" "$(echo "$RSS * 1024 / $SIZE" | bc -l)" "x" 4 2
build/bin/bench_parse
build/bin/bench_long_inputs
