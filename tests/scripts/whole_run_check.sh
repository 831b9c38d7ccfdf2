#!/usr/bin/env bash
# What the test run says of a shard that hangs, fails or crashes: scripts/whole-run.sh run on
# stand-in test executables that print what gtest prints.
#   whole_run_check.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p build/tests build/whole-runs
source "$source_dir/scripts/whole-run.sh"

# A stand-in executable: prints the given gtest lines, then does what its last word says.
stand_in() {
  local name="$1" end="$2"
  shift 2
  {
    echo '#!/usr/bin/env bash'
    echo 'echo "Note: Randomizing tests'"'"' orders with a seed of 4242 ."'
    printf 'echo %q\n' "$@"
    echo "$end"
  } >"build/tests/$name"
  chmod +x "build/tests/$name"
}
stand_in test_hangs 'exec sleep 60' '[ RUN      ] Quit.Early' '[       OK ] Quit.Early (1 ms)' '[ RUN      ] Quit.Late'
stand_in test_fails 'exit 1' '[ RUN      ] Lists.Empty' '[  FAILED  ] Lists.Empty (2 ms)' \
  '[==========] 1 test from 1 test suite ran. (2 ms total)' '[  FAILED  ] 1 test, listed below:' \
  '[  FAILED  ] Lists.Empty'
stand_in test_passes 'exit 0' '[ RUN      ] Lists.Full' '[       OK ] Lists.Full (1 ms)'

failures=0
expect() {
  local what="$1" pattern="$2" said="$3"
  if ! grep -qE "$pattern" <<<"$said"; then
    echo "FAILED: $what; expected /$pattern/ in:"
    echo "$said"
    failures=$((failures + 1))
  fi
}

export WHOLE_RUN_TIMEOUT=1
said=$(whole_run build/tests/test_hangs 0 2 || true)
expect "a hung shard names the test it hung in" \
  '^HUNG and ended after 1 s in Quit\.Late: build/tests/test_hangs, shard 0 of 2 \(seed of 4242\)' "$said"
said=$(whole_run build/tests/test_fails 1 2 || true)
expect "a failed shard names its failed test" '^\[  FAILED  \] Lists\.Empty' "$said"
whole_run build/tests/test_passes 0 1 || { echo "FAILED: a passing shard is taken for a failure"; failures=$((failures + 1)); }

said=$(whole_runs_verdict build/whole-runs)
expect "the verdict names the hung shard and its test" '^  test_hangs\.0: Quit\.Late$' "$said"
expect "the verdict says some tests hung" '^Some tests hung and were ended after 1 s' "$said"
expect "the verdict says others failed" '^Some tests fail when' "$said"
rm build/whole-runs/test_fails.1.log.failed
said=$(whole_runs_verdict build/whole-runs)
if grep -q '^Some tests fail' <<<"$said"; then
  echo "FAILED: a run whose only bad shard hung is said to have failing tests"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] || exit 1
echo "whole_run_check: all passed"
