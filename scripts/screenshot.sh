#!/usr/bin/env bash
# screenshot.sh EXE OUT.png: runs EXE on a virtual display with a window
# manager (openbox), waits for its main window, saves a screenshot and ends
# the program. QT_SCALE_FACTOR=1.5 and the like pass through to the program;
# SCREENSHOT_SCREEN sets the screen's size (default 1280x800).
set -euo pipefail
EXE="$1"
OUT="$2"

# A free display number.
N=97
while [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
DISPLAY_NUM=":$N"
Xvfb "$DISPLAY_NUM" -screen 0 "${SCREENSHOT_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
WM_PID=""
APP_PID=""
cleanup() {
  # The database engine's shutdown can stall on a signal, so the program gets
  # a few seconds to end and is then killed, before the display goes away.
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill "$APP_PID" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null || true; fi
  kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$DISPLAY_NUM"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# The window frame, title bar and buttons are part of the look.
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  WM_PID=$!
  sleep 0.5
fi

QT_QPA_PLATFORM=xcb "$EXE" &
APP_PID=$!

# The main window carries the program's caption.
WID=""
for _ in $(seq 150); do
  WID=$(xdotool search --onlyvisible --name "墨桐" 2>/dev/null | head -n1 || true)
  [ -n "$WID" ] && break
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    echo "the program ended before its window showed" >&2
    exit 1
  fi
  sleep 0.2
done
if [ -z "$WID" ]; then
  echo "no window showed within 30 seconds" >&2
  exit 1
fi
# The banner loads two seconds after the window shows; give it time to
# arrive (or to fall back to its offline page) and paint.
sleep "${SCREENSHOT_DELAY:-6}"
import -window root "$OUT"
echo "screenshot saved to $OUT"
