#!/usr/bin/env bash
# The benchmarks do their work wherever they are started from, and fail when they cannot do it.
#
# Each benchmark of the build runs once in its smoke mode (MUBIX_BENCH_SMOKE=1: every benchmark's
# work done once, in seconds) from an empty folder of its own, and must end with status 0. Then
# each that reads something runs again without it: copied out of the build (nothing beside it:
# no resources, test media or helper programs), with an empty folder for MUBIX_RESOURCES and no
# program on the PATH, and must then fail rather than report times of work it did not do. The
# benchmarks that read nothing are named below; any other is taken to read something.
#
# Usage: bench_smoke_check.sh <build folder> [benchmark...] (every bench_* of build/bench when
# none is named). The benchmarks are built by scripts/build.sh, not by the test run.
set -uo pipefail
build=$(cd "$1" && pwd)
shift
bound=${MUBIX_BENCH_BOUND_S:-600}
# The benchmarks that read nothing of the build, the machine or its programs.
nothingRead=(crc_bench inflate_bench song_list_bench server_config_bench picture_decode_bench picture_heap_bench
  skin_tint_bench table_build_bench ui_bench song_table_bench p2p_http_bench lyric_heap_bench)
readsNothing() { [[ " ${nothingRead[*]} " == *" $1 "* ]]; }

if [ "$#" -gt 0 ]; then
  names=("$@")
else
  names=()
  for exe in "$build"/bench/bench_*; do
    name=$(basename "$exe")
    name=${name#bench_}
    # Programs the benchmarks start, not benchmarks.
    case $name in decode_only_process | startup_minimal_window) continue ;; esac
    names+=("$name")
  done
fi
if [ "${#names[@]}" -eq 0 ]; then
  echo "no benchmark in $build/bench: build them with scripts/build.sh" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# Runs a benchmark in smoke mode from its own empty folder; its output goes to the log named.
smoke() { # log program [env...]
  local log=$1 program=$2 folder
  shift 2
  folder=$(mktemp -d "$work/run.XXXXXX")
  (cd "$folder" && env MUBIX_BENCH_SMOKE=1 MUBIX_BENCH_BOUND_S="$bound" QT_QPA_PLATFORM=offscreen "$@" \
    "$program" >"$log" 2>&1)
}

for name in "${names[@]}"; do
  program="$build/bench/bench_$name"
  if [ ! -x "$program" ]; then
    echo "FAILED $name: $program is not built"
    failed=1
    continue
  fi
  start=$SECONDS
  if smoke "$work/$name.log" "$program"; then
    echo "ok     $name ($((SECONDS - start)) s)"
  else
    echo "FAILED $name: it failed from another folder; the end of its output:"
    tail -n 15 "$work/$name.log" | sed 's/^/  /'
    failed=1
  fi
  readsNothing "$name" && continue
  # Without its inputs: a copy of its own (it loads the build's libraries by their full path).
  alone="$work/alone-$name"
  mkdir -p "$alone/resources" "$alone/path"
  cp "$program" "$alone/"
  start=$SECONDS
  if smoke "$work/$name.alone.log" "$alone/bench_$name" MUBIX_RESOURCES="$alone/resources" PATH="$alone/path"; then
    echo "FAILED $name: without its inputs it still ended with status 0; the end of its output:"
    tail -n 15 "$work/$name.alone.log" | sed 's/^/  /'
    failed=1
  else
    echo "ok     $name fails without its inputs ($((SECONDS - start)) s)"
  fi
done
exit "$failed"
