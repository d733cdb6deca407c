#!/usr/bin/env bash
# Runs one test program for CTest. LeakSanitizer's own check at exit now and
# then crashes ("Tracer caught signal") while reading a thread's dynamic
# thread-local storage, after every test function has passed (it misreads an
# entry its own bookkeeping recorded for a library's thread-local block). Some
# runs it does so every time, and which program it hits changes with the
# memory layout. Such a run says nothing about the program, so it runs again;
# when the check crashes twice, the tests run once more without it, which is
# said in the log. Whether a run was such a crash is decided from the
# program's own totals (run_test_verdict.sh); any other failure counts as it
# is.
here=$(dirname "$0")
# shellcheck source=run_test_verdict.sh
source "$here/run_test_verdict.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ] || [ "$(verdict "$log")" != rerun ]; then
    exit "$rc"
  fi
  echo "run_test: the leak check crashed after all tests had passed (\"Totals: ... 0 failed\"), exit code $rc (run $attempt)"
done
echo "run_test: running the tests once more without the leak check"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
