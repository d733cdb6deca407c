#!/usr/bin/env bash
# startup.sh [RUNS]: how long the main window takes to appear.
#
# Builds a release build, then starts the program RUNS times (default 9) on a
# virtual display (Xvfb) with KITLET_STARTUP_TRACE set, in a scratch folder:
# RUNS times in a fresh folder (data.fdb written from the template), then
# RUNS times with the existing one. For each run it reads the time from the process's start to
# the main window's first paint (the window on the screen, tabs and tree
# drawn) and to its paint with its page (once the database is open), ends the
# program and prints the medians, the fastest and slowest first paint, and the
# steps of the median run.
# Other work on the machine disturbs the figures: run it on a quiet machine
# or more than once.
set -euo pipefail
. "$(dirname "$0")/figure.sh"
cd "$(dirname "$0")/.."
RUNS="${1:-9}"

# STARTUP_EXE measures another build (an older one, say) instead.
EXE="${STARTUP_EXE:-}"
if [ -z "$EXE" ]; then
  BUILD_DIR=build/release
  # The same build as run.sh's, so that neither reconfigures the other's.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/build/bin" -DKITLET_BUILD_TESTS=OFF -DKITLET_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$BUILD_DIR" --target Kitlets_001_Sum >/dev/null
  EXE="$PWD/build/bin/Kitlets_001_Sum"
fi

# A free display number.
N=140
while [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
DISPLAY_NUM=":$N"
Xvfb "$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
WORK=$(mktemp -d)
cleanup() {
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
# The backup made at each close goes to the work folder, not the home folder.
printf '[Drives]\r\nD=%s\r\n' "$WORK/disk_d" >"$WORK/Options.ini"
export DISPLAY="$DISPLAY_NUM"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# One run: prints the trace.
run_once() {
  local log="$WORK/trace.txt"
  : >"$log"
  KITLET_STARTUP_TRACE=1 KITLET_EXE_DIR="$WORK" QT_QPA_PLATFORM=xcb "$EXE" 2>"$log" &
  local pid=$!
  for _ in $(seq 300); do
    grep -q "painted with its page" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep "^startup-trace" "$log" || true
}

# Milliseconds from the process's start to a step of the trace.
step_ms() { grep "$1" | awk '{print $2}'; }

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# A fresh folder each time: no data.fdb (written from the template), no Options.ini.
FRESH_SHOWN=""
FRESH_PAGE=""
for _ in $(seq "$RUNS"); do
  rm -f "$WORK/data.fdb" "$WORK/Options.ini"
  rm -rf "$WORK/disk_d"
  T=$(run_once)
  FRESH_SHOWN+="$(echo "$T" | step_ms "first painted")"$'\n'
  FRESH_PAGE+="$(echo "$T" | step_ms "painted with its page")"$'\n'
done
echo "fresh folder ($RUNS runs):"
echo "  window on the screen (first paint): median $(printf '%s' "$FRESH_SHOWN" | median) ms"
echo "  with its page (database written):   median $(printf '%s' "$FRESH_PAGE" | median) ms"
figure "start-up, fresh folder: first paint (median)" "$(printf '%s' "$FRESH_SHOWN" | median)" ms 110
figure "start-up, fresh folder: first page usable (median)" "$(printf '%s' "$FRESH_PAGE" | median)" ms 200

declare -a TRACES=()
SHOWN=""
PAGE=""
for i in $(seq "$RUNS"); do
  T=$(run_once)
  TRACES+=("$T")
  SHOWN+="$(echo "$T" | step_ms "first painted") $((i - 1))"$'\n'
  PAGE+="$(echo "$T" | step_ms "painted with its page")"$'\n'
done
SORTED=$(printf '%s' "$SHOWN" | sort -n)
MEDIAN_LINE=$(echo "$SORTED" | sed -n "$(((RUNS + 1) / 2))p")
echo "existing data.fdb ($RUNS runs):"
echo "  window on the screen (first paint): median $(echo "$MEDIAN_LINE" | cut -d' ' -f1) ms," \
  "fastest $(echo "$SORTED" | head -n1 | cut -d' ' -f1) ms," \
  "slowest $(echo "$SORTED" | tail -n1 | cut -d' ' -f1) ms"
echo "  with its page (database open):      median $(printf '%s' "$PAGE" | median) ms"
figure "start-up, existing data.fdb: first paint (median)" "$(echo "$MEDIAN_LINE" | cut -d' ' -f1)" ms 110
figure "start-up, existing data.fdb: first page usable (median)" "$(printf '%s' "$PAGE" | median)" ms 200
echo "steps of the median run:"
echo "${TRACES[$(echo "$MEDIAN_LINE" | cut -d' ' -f2)]}" | sed 's/^startup-trace/ /'
