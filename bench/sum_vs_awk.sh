#!/usr/bin/env bash
# Compares kitlet-sum with awk on one million lines like "12345.67":
# whole-process time (best of several runs), peak memory, and the in-process
# parse speed; then the pastes that must not freeze the memo page (a 10 MB
# line, far-apart exponents). Builds a release build first.
set -euo pipefail
cd "$(dirname "$0")/.."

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

best_of() { # best_of N command... : best wall time in seconds
  local n=$1; shift
  local best=999
  for _ in $(seq "$n"); do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    best=$(echo "$e - $s" | bc -l | awk -v b="$best" '{ print ($1 < b) ? $1 : b }')
  done
  echo "$best"
}

SUM=build/bin/kitlet-sum
echo "file: 1,000,000 lines, $SIZE bytes"
echo "kitlet-sum says: $($SUM "$FILE")"
echo "awk says:        $(awk '{s+=$1} END {printf "%.2f\n", s}' "$FILE")"
T_SUM=$(best_of 7 "$SUM" "$FILE")
T_AWK=$(best_of 7 awk '{s+=$1} END {print s}' "$FILE")
RSS=$(/usr/bin/time -f %M "$SUM" "$FILE" 2>&1 >/dev/null | tail -n1)
printf 'kitlet-sum: %.3f s   awk: %.3f s   ratio %.2f (target <= 0.50)\n' \
  "$T_SUM" "$T_AWK" "$(echo "$T_SUM / $T_AWK" | bc -l)"
printf 'kitlet-sum peak memory: %d KiB = %.2f x file size (target <= 4)\n' \
  "$RSS" "$(echo "$RSS * 1024 / $SIZE" | bc -l)"
build/bin/bench_parse
build/bin/bench_long_inputs
