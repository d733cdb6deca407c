#!/usr/bin/env bash
# The verdict on one test program's log, for run_test.sh: "rerun" when the
# leak check crashed at exit after the program's own tests all passed,
# "keep" for anything else. The program's own result is Qt Test's one
# "Totals:" line; workers the tests start print none, but they share the
# log, so a log with no such line, or with more than one, is kept as it is.
verdict() {
  local log=$1
  local totals
  totals=$(grep -c '^Totals: ' "$log")
  if [ "$totals" -eq 1 ] &&
    grep -Eq '^Totals: [0-9]+ passed, 0 failed,' "$log" &&
    grep -q 'Tracer caught signal' "$log" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then
    echo rerun
  else
    echo keep
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  verdict "$1"
fi
