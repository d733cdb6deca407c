#!/usr/bin/env bash
# Runs one test program for CTest. LeakSanitizer's own check at exit now and
# then crashes ("Tracer caught signal") while reading a thread's dynamic
# thread-local storage, after every test function has passed (it misreads an
# entry its own bookkeeping recorded for a library's thread-local block). Some
# runs it does so every time, and which program it hits changes with the
# memory layout. Such a run says nothing about the program, so it runs again;
# when the check crashes twice, the tests run once more without it, which is
# said in the log. Any other failure counts as it is.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
tracer_crashed() {
  grep -q "Tracer caught signal" "$log" &&
    grep -q "LeakSanitizer has encountered a fatal error" "$log" && ! grep -q "^FAIL!" "$log"
}
for attempt in 1 2; do
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ] || ! tracer_crashed; then
    exit "$rc"
  fi
  echo "run_test: the leak check crashed after the tests passed (run $attempt)"
done
echo "run_test: running the tests once more without the leak check"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
