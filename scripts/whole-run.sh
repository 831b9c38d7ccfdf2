# shellcheck shell=bash
# Sourced by scripts/run-tests.sh: one shard of a test executable run as one shuffled process, and
# what the run says of the shards that did not pass.
#
# A shard that runs longer than WHOLE_RUN_TIMEOUT seconds (900 unless set) is ended: it hung, and
# the run names the test it hung in instead of counting it among the failures.

# The test that was running when the log stopped: the last one gtest started and did not close.
test_left_running() {
  awk '/^\[ RUN      \] / { running = $4; next }
       /^\[       OK \] |^\[  FAILED  \] |^\[  SKIPPED \] / { if ($4 == running) running = "" }
       END { if (running != "") print running }' "$1"
}

whole_run() {
  local exe="$1" shard="$2" shards="$3" log limit="${WHOLE_RUN_TIMEOUT:-900}" status=0
  log="$PWD/build/whole-runs/$(basename "$exe").$shard.log"
  # From the executables' folder, as CTest runs them: what a test writes beside itself stays there.
  # A process that outlives the polite end by 30 s is killed.
  (cd "$(dirname "$exe")" && GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
    timeout -k 30 "$limit" "./$(basename "$exe")" --gtest_shuffle) >"$log" 2>&1 || status=$?
  [ "$status" != 0 ] || return 0
  # Run again with GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX set as here, and --gtest_shuffle
  # --gtest_random_seed=<the seed>.
  local where
  where="$exe, shard $shard of $shards ($(grep -o 'seed of [0-9]*' "$log" | head -n 1)), log in $log"
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    local test
    test="$(test_left_running "$log")"
    echo "HUNG and ended after $limit s${test:+ in $test}: $where"
    echo "${test:-(no test was running)}" >"$log.hung"
    return 1
  fi
  echo "FAILED as one shuffled process: $where"
  : >"$log.failed"
  local failed
  failed="$(grep -E '^\[  FAILED  \]' "$log" | sort -u || true)"
  [ -z "$failed" ] || echo "$failed"
  # A crash or a report after the tests (a sanitizer's) ends the log with something other than
  # gtest's summary, whether or not a test failed before: the log's end shows it.
  if [ -z "$failed" ] || ! closes_with_summary "$log"; then
    echo "The log's end:"
    tail -n 20 "$log"
  fi
  return 1
}

# Whether the log's last run ends with gtest's summary: its "... ran." line followed only by the
# summary's own lines (passed, skipped and failed tests, their counts, the disabled ones).
closes_with_summary() {
  awk '/^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\./ { ran = 1; closed = 1; next }
       ran && !/^(\[  (PASSED  |SKIPPED |FAILED  )\] .*| *[0-9]+ FAILED TESTS?| *[0-9]+ FAILED TEST SUITES?| *YOU HAVE [0-9]+ DISABLED TESTS?| *)$/ { closed = 0 }
       END { exit !(ran && closed) }' "$1"
}

# The run's last word on shards that did not pass, read from the logs' folder: the hung ones by
# the test they hung in, then whether others failed.
whole_runs_verdict() {
  local dir="$1" marker
  if compgen -G "$dir/*.hung" >/dev/null; then
    echo "Some tests hung and were ended after ${WHOLE_RUN_TIMEOUT:-900} s (executable.shard: the test):"
    for marker in "$dir"/*.hung; do
      echo "  $(basename "${marker%.log.hung}"): $(cat "$marker")"
    done
  fi
  if compgen -G "$dir/*.failed" >/dev/null; then
    echo "Some tests fail when the tests of their executable share processes in a shuffled order."
  fi
}
