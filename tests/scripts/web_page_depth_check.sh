#!/usr/bin/env bash
# The in-window page test on a real X screen of 16 bits a pixel, where the engine's pages drawn
# through the display's OpenGL stayed black: the page is drawn by the software scene there too.
# The test executables' own runs use the offscreen platform, which has no OpenGL to fall into.
#   web_page_depth_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
source "$(dirname "$0")/own_display.sh"
start_own_display 16

mkdir -p "$work/tmp" "$work/runtime"
if ! (cd "$build_dir/tests" && DISPLAY="$display" QT_QPA_PLATFORM=xcb TMPDIR="$work/tmp" TEST_TMPDIR="$work/tmp" \
  XDG_RUNTIME_DIR="$work/runtime" ./test_screens --gtest_filter=InWindowPage.AnActivityPageShowsInPlaceAndKeepsItsHistory \
  >"$work/test.log" 2>&1); then
  echo "FAILED: the in-window page on a 16-bit screen:"
  grep -A8 -E 'Failure|FAILED' "$work/test.log" | head -n 40
  exit 1
fi
echo "passed: the page is drawn by the software scene on a 16-bit screen"
