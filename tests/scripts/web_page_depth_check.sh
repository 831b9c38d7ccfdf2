#!/usr/bin/env bash
# The in-window page test on a real X screen of 16 bits a pixel, where the engine's pages drawn
# through the display's OpenGL stayed black: the page is drawn by the software scene there too.
# The test executables' own runs use the offscreen platform, which has no OpenGL to fall into.
#   web_page_depth_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
server=""
cleanup() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
command -v Xvfb >/dev/null || { echo "FAILED: Xvfb is missing (scripts/setup.sh installs it)"; exit 1; }

# A display of its own: Xvfb picks a free number and writes it to the descriptor given.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1100x800x16 >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"
[ "$display" != ":" ] || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

mkdir -p "$work/tmp" "$work/runtime"
if ! (cd "$build_dir/tests" && DISPLAY="$display" QT_QPA_PLATFORM=xcb TMPDIR="$work/tmp" TEST_TMPDIR="$work/tmp" \
  XDG_RUNTIME_DIR="$work/runtime" ./test_screens --gtest_filter=InWindowPage.AnActivityPageShowsInPlaceAndKeepsItsHistory \
  >"$work/test.log" 2>&1); then
  echo "FAILED: the in-window page on a 16-bit screen:"
  grep -A8 -E 'Failure|FAILED' "$work/test.log" | head -n 40
  exit 1
fi
echo "passed: the page is drawn by the software scene on a 16-bit screen"
