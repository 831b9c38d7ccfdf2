#!/usr/bin/env bash
# Installs what is missing, builds everything but the benchmarks, and runs every test once: the
# test executables in processes that each run a share of an executable's tests in a random order,
# and through CTest the checks that are no test executable (the include borders, the fuzz
# targets' seeds, the README's scripts).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The fuzz build's compiler too, here rather than in its configure beside the build, where sudo's
# question for the password was lost among the build's lines.
scripts/setup.sh clang-14 libclang-rt-14-dev
# The fuzz build is configured, not built, in a folder thrown away after: its configure step fails
# here when a change of the build files breaks it, in seconds instead of the instrumented build's.
# It runs beside the build, whose first steps wait for a configure of their own.
fuzz_configure="$(mktemp -d)"
build_log="$(mktemp)"
fuzz_configured=""
test_home="" test_tmp="" test_runtime=""
# One trap for the whole run: a configure still running when the build fails is stopped before its
# folder goes, and the build's log goes with the rest.
cleanup() {
  [ -z "$fuzz_configured" ] || kill "$fuzz_configured" 2>/dev/null || true
  rm -rf "$fuzz_configure" "$build_log"
  end_sound_server
  for made in "$test_home" "$test_tmp" "$test_runtime"; do [ -z "$made" ] || rm -rf "$made"; done
}
# start_sound_server and end_sound_server.
source scripts/sound-server.sh
trap cleanup EXIT
scripts/fuzz.sh --configure "$fuzz_configure" &
fuzz_configured=$!
# Everything the tests use (the test_run target); the benchmarks are built by scripts/build.sh.
scripts/build.sh test_run 2>&1 | tee "$build_log"
wait "$fuzz_configured"
fuzz_configured=""
# A warning fails the run: the build of a fresh clone compiles every file and shows them all,
# where a warning among hundreds of lines of build output went unseen.
if grep -q ': warning:' "$build_log"; then
  echo "The build warns; a warning is taken for an error here:"
  grep ': warning:' "$build_log"
  exit 1
fi
export QT_QPA_PLATFORM=offscreen

# The tests run in a home of their own that starts empty (the build above keeps the real one, for
# ccache's cache): a test writes only under the temporary home it makes, so whatever of the
# project's is found here after the runs came from a test that wrote into the user's home.
# They also get an empty temporary folder of their own, so that nothing two runs on one machine
# write meets, and a runtime folder of their own (without one, Qt makes "runtime-<user>" in the
# temporary folder); gtest keeps the output its death tests capture in TEST_TMPDIR (/tmp without
# it), so that is the same folder. Whatever is in the temporary folder or among the executables after the runs
# was left there by a test.
test_home="$(mktemp -d)"
test_tmp="$(mktemp -d)"
test_runtime="$(mktemp -d)"
export HOME="$test_home" XDG_DATA_HOME="$test_home/.local/share" XDG_CONFIG_HOME="$test_home/.config" \
  XDG_CACHE_HOME="$test_home/.cache" XDG_STATE_HOME="$test_home/.local/state" XDG_RUNTIME_DIR="$test_runtime" \
  TMPDIR="$test_tmp" TEST_TMPDIR="$test_tmp"
unset MUBIX_HOME MUBIX_DEMO_ACCOUNTS MUBIX_TEST_RENDERS
# The tests play through a sound server, as the application does on a desktop: one of the run's
# own, with a sink that plays into nothing, its socket in the run's runtime folder. Every test
# executable and script check reaches it, and no other (the desktop's own is never played to).
# It ends with the run, however the run ends.
start_sound_server "$test_runtime"
executables_before="$(find build/tests | sort)"

# The checks that are no test executable: the include borders, the fuzz targets' seeds and the
# README's scripts.
ctest --test-dir build -j "$(nproc)" -L '^(layers|fuzz|scripts)$' --output-on-failure --timeout 300

# The tests of an executable share processes, each running a share (a shard) of them in an order
# of gtest's choosing, so a test that leans on running alone, or after another, fails. A process
# for every suite (as CTest runs them, `ctest -R area.Suite`) spent as much on loading its
# libraries as on its tests, and each test ran twice when CTest ran them too; shards of some
# tests_per_shard tests keep the longest executable off the end of the run. The shards run side by
# side; a failure names the executable, its shard, its seed and its failed tests.
tests_per_shard=60
# whole_run and closes_with_summary.
source scripts/whole-run.sh
# "<executable> <shard> <shards>" for every shard, the largest executables first (the screens'
# tests take longest), so that no long shard starts last.
shards_to_run() {
  local exe count
  find build/tests -maxdepth 1 -type f -name 'test_*' -perm -u+x -printf '%s %p\n' | sort -n -r | cut -d' ' -f2- \
    | while read -r exe; do
      count="$(cd "$(dirname "$exe")" && "./$(basename "$exe")" --gtest_list_tests | grep -c '^  ' || true)"
      local shards=$(( (count + tests_per_shard - 1) / tests_per_shard ))
      [ "$shards" -ge 1 ] || shards=1
      for ((shard = 0; shard < shards; shard++)); do echo "$exe $shard $shards"; done
    done
}
export -f whole_run closes_with_summary test_left_running
rm -rf build/whole-runs
mkdir -p build/whole-runs
# Twice as many as there are processors: most tests spend most of their time waiting (for a
# service, a timer, a sound played in real time), and on two processors one shard a processor
# left them idle for more than half of the run.
if ! shards_to_run | xargs -P "$(( 2 * $(nproc) ))" -L 1 bash -c 'whole_run "$1" "$2" "$3"' _; then
  whole_runs_verdict build/whole-runs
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
