#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz/), then runs each for the given number of seconds.
#   scripts/fuzz.sh [seconds] [target...]      (default 60 seconds, every target)
#   scripts/fuzz.sh --configure DIR            (configures the fuzz build in DIR, builds nothing)
# FUZZ_PARALLEL=n runs n targets at a time; JOBS caps the parallel compile jobs. Each target
# starts from its seeds in fuzz/corpus/<target>/ and keeps what it finds in
# build-fuzz/corpus/<target>/; inputs that crash land in build-fuzz/findings/<target>/. Ends
# non-zero when any target found something or ended with a failure of its own.
# The test run configures the fuzz build alone (--configure), in a few seconds, so that a change
# of the build files that breaks it shows there, without the instrumented build's hour.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
configure_only=false
if [ "${1:-}" = "--configure" ]; then
  build="${2:?--configure needs a build folder}"
  configure_only=true
  set --
fi
seconds="${1:-60}"
shift || true
parallel="${FUZZ_PARALLEL:-1}"

# clang and its fuzzer runtime from Debian's packages, when missing.
scripts/setup.sh clang-14 libclang-rt-14-dev

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DMUBIX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
$configure_only && exit 0
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "fuzz_$t"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${build_targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t="$1" corpus="build-fuzz/corpus/$1" findings="build-fuzz/findings/$1"
  mkdir -p "$corpus" "$findings"
  rm -f "build-fuzz/$t.exit"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  local args=(-max_total_time="$seconds" -timeout=120 -rss_limit_mb=2560 -max_len=65536
              -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  # The target's own exit status counts too: one that stops without leaving an input (a bad
  # dictionary or option, a crash in its start-up) found nothing, but it did not run either.
  local rc=0
  "build-fuzz/fuzz/fuzz_$t" "${args[@]}" "$corpus" >"build-fuzz/$t.log" 2>&1 || rc=$?
  echo "$rc" >"build-fuzz/$t.exit"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-20s %12s %8s %8s %5s\n' target executions corpus findings exit
for t in "${targets[@]}"; do
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$t.log" | grep -o '[0-9]*$' || echo '?')"
  corpus="$(find "build-fuzz/corpus/$t" -type f | wc -l)"
  # Slow-unit reports are left out: on a loaded machine they measure the machine.
  found="$(find "build-fuzz/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' \
           -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  exit_status="$(cat "build-fuzz/$t.exit" 2>/dev/null || echo '?')"
  printf '%-20s %12s %8s %8s %5s\n' "$t" "$runs" "$corpus" "$found" "$exit_status"
  [ "$found" -eq 0 ] && [ "$exit_status" = 0 ] || status=1
done
# The end of a failed target's log tells why it stopped, also when it left no input behind.
for t in "${targets[@]}"; do
  if [ "$(cat "build-fuzz/$t.exit" 2>/dev/null)" != 0 ]; then
    echo "fuzz_$t ended with status $(cat "build-fuzz/$t.exit" 2>/dev/null || echo unknown); the end of build-fuzz/$t.log:"
    tail -n 15 "build-fuzz/$t.log" 2>/dev/null || true
  fi
done
exit $status
