#!/usr/bin/env bash
# Runs one test program for CTest. LeakSanitizer's own check at exit now and
# then crashes ("Tracer caught signal") while reading a thread's dynamic
# thread-local storage, after every test function has passed; under load it
# does so often. Such a run says nothing about the program, so it runs again,
# up to five times in all; any other failure counts as it is.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3 4 5; do
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ] || ! grep -q "Tracer caught signal" "$log" ||
    ! grep -q "LeakSanitizer has encountered a fatal error" "$log" || grep -q "^FAIL!" "$log"; then
    break
  fi
  echo "run_test: the leak check crashed after the tests passed (run $attempt)"
done
exit "$rc"
