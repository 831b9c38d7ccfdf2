#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test through CTest, then runs each
# test executable once more as one process with its tests in a random order.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The fuzz build is configured, not built, in a folder thrown away after: its configure step fails
# here when a change of the build files breaks it, in seconds instead of the instrumented build's.
fuzz_configure="$(mktemp -d)"
trap 'rm -rf "$fuzz_configure"' EXIT
scripts/fuzz.sh --configure "$fuzz_configure"
scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# The tests run in a home of their own that starts empty (the build above keeps the real one, for
# ccache's cache): a test writes only under the temporary home it makes, so whatever of the
# project's is found here after the runs came from a test that wrote into the user's home.
# They also get an empty temporary folder of their own, so that nothing two runs on one machine
# write meets, and a runtime folder of their own (without one, Qt makes "runtime-<user>" in the
# temporary folder). Whatever is in the temporary folder or among the executables after the runs
# was left there by a test.
test_home="$(mktemp -d)"
test_tmp="$(mktemp -d)"
test_runtime="$(mktemp -d)"
trap 'rm -rf "$fuzz_configure" "$test_home" "$test_tmp" "$test_runtime"' EXIT
export HOME="$test_home" XDG_DATA_HOME="$test_home/.local/share" XDG_CONFIG_HOME="$test_home/.config" \
  XDG_CACHE_HOME="$test_home/.cache" XDG_STATE_HOME="$test_home/.local/state" XDG_RUNTIME_DIR="$test_runtime" \
  TMPDIR="$test_tmp"
unset MUBIX_HOME MUBIX_DEMO_ACCOUNTS MUBIX_TEST_RENDERS
executables_before="$(find build/tests | sort)"

ctest --test-dir build -j "$(nproc)" --output-on-failure --timeout 300

# CTest gives every test a process of its own; here the tests of an executable share one, in an
# order of gtest's choosing, so a test that leans on running alone or after another fails. The
# executables run side by side; a failure names the executable, its seed and its failed tests.
whole_run() {
  local exe="$1" log
  log="$PWD/build/whole-runs/$(basename "$exe").log"
  # From the executables' folder, as CTest runs them: what a test writes beside itself stays there.
  if (cd "$(dirname "$exe")" && timeout 900 "./$(basename "$exe")" --gtest_shuffle) >"$log" 2>&1; then
    return 0
  fi
  echo "FAILED as one shuffled process: $exe ($(grep -o 'seed of [0-9]*' "$log" | head -n 1)), log in $log"
  local failed
  failed="$(grep -E '^\[  FAILED  \]' "$log" | sort -u || true)"
  [ -z "$failed" ] || echo "$failed"
  # A crash, the timeout or a report after the tests (a sanitizer's) ends the log with something
  # other than gtest's summary, whether or not a test failed before: the log's end shows it.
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
export -f whole_run closes_with_summary
rm -rf build/whole-runs
mkdir -p build/whole-runs
# Largest first (the screens' tests take longest), so that no long run starts last.
if ! find build/tests -maxdepth 1 -type f -name 'test_*' -perm -u+x -printf '%s %p\n' | sort -n -r \
    | cut -d' ' -f2- | tr '\n' '\0' | xargs -0 -P "$(nproc)" -I{} bash -c 'whole_run "$1"' _ {}; then
  echo "Some test executables fail when their tests share one process in a shuffled order."
  exit 1
fi

# Fails the run, naming what was left (one path a line) after the lines that say where it was.
fail_if_left() {
  local left="$1" shown_as="$2"
  shift 2
  [ -n "$left" ] || return 0
  printf '%s\n' "$@"
  echo "$left" | sed "s|^\./|$shown_as|; s|^|  |"
  exit 1
}

# What the runs left in the home. System libraries keep files there whatever the program:
# fontconfig's font cache, Mesa's shader cache (software rendering of the offscreen windows), the
# NSS database that Qt WebEngine's network stack opens and PulseAudio's link to its runtime folder
# (its client library, through which Qt's audio output looks for a sound server). Nothing else
# may be there.
fail_if_left "$(cd "$test_home" && find . -mindepth 1 \( -path ./.cache/fontconfig -o -path ./.cache/mesa_shader_cache \
  -o -path ./.pki -o -path ./.config/pulse \) -prune -o \( -type d -empty -o ! -type d \) -print | sort)" '~/' \
  "The tests left files in the home they ran in (\$HOME); each test writes only under a temporary" \
  "home of its own:"

# What the runs left in the temporary folder, and beside the executables (where CTest and the
# whole runs start them, so also what a test wrote into its working folder).
fail_if_left "$(cd "$test_tmp" && find . -mindepth 1 -maxdepth 1 | sort)" '$TMPDIR/' \
  "The tests left files in the temporary folder they ran with (\$TMPDIR); a test removes what it" \
  "makes there:"
fail_if_left "$(comm -13 <(echo "$executables_before") <(find build/tests | sort))" '' \
  "The tests left files beside the executables (build/tests, their working folder); a test writes" \
  "only under temporary folders of its own:"
