#!/usr/bin/env bash
# run_test.sh's verdict on saved logs: a log named "rerun__*.log" must be
# run again, one named "keep__*.log" must count as it is.
here=$(dirname "$0")
# shellcheck source=run_test_verdict.sh
source "$here/run_test_verdict.sh"
failed=0
count=0
for log in "$here"/data/run_test/*.log; do
  name=$(basename "$log" .log)
  expected=${name%%__*}
  actual=$(verdict "$log")
  count=$((count + 1))
  if [ "$actual" = "$expected" ]; then
    echo "PASS   : $name"
  else
    echo "FAIL!  : $name: $actual, expected $expected"
    failed=$((failed + 1))
  fi
done
echo "Totals: $((count - failed)) passed, $failed failed"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
