#!/usr/bin/env bash
# The peak memory of the application when every picture the service answers misbehaves, beside
# the same road with HTML error pages in place of the pictures (the anchor), and again after a
# restart with a healthy service that finds what the first run kept.
#
# For each picture answer of the demo service (MUBIX_DEMO_PICTURES: html, oversized, deep, long)
# the application runs in a window of its own under Xvfb from a fresh home and takes one road by
# mouse: the library tab, a song list, a tap on its first song, the singer tab with three
# categories, a singer's page and its albums, the now-playing screen. Its peak resident size
# (VmHWM) is read before it is stopped. Then it starts again on the same home with a healthy
# service and takes the same road. One line per run: the answer, the run, the peak in MB, the
# pictures kept in the image folders, the PNG files kept anywhere in the home (the misbehaving
# answers are PNGs, the demo's own pictures BMPs), and the song files fetched (none: the tapped
# song never started).
#
# Needs Xvfb and xdotool (apt-get install xvfb xdotool). PROBE_MODES overrides the answers,
# PROBE_APP another build of the application (to compare), PROBE_NO_BUILD=1 skips the build,
# PROBE_DISPLAY a display number to take (else the X server picks a free one).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "picture probe: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
[ "${PROBE_NO_BUILD:-0}" = 1 ] || scripts/build.sh mubixHD demo-service >/dev/null

work=$(mktemp -d /tmp/picture-probe.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# A display of our own, numbered by the server unless PROBE_DISPLAY names one.
if [ -n "${PROBE_DISPLAY:-}" ]; then
  Xvfb ":$PROBE_DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$PROBE_DISPLAY" ] && break; sleep 0.1; done
  export DISPLAY=":$PROBE_DISPLAY"
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
fi

startService() { # answer log port
  MUBIX_SERVICE="http://127.0.0.1:$3" MUBIX_DEMO_ACCOUNTS="$work/accounts.txt" MUBIX_DEMO_PICTURES="$1" \
    build/tools/demo-service/demo-service >/dev/null 2>"$2" &
  service=$!
  pids+=("$service")
  for _ in $(seq 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$3") 2>/dev/null && break
    sleep 0.1
  done
  kill -0 "$service" 2>/dev/null || { echo "picture probe: the demo service did not start (see $2)" >&2; exit 1; }
  serviceUrl="http://127.0.0.1:$3"
}

tap() { # x y seconds
  xdotool mousemove "$1" "$2" click 1
  sleep "$3"
}

# The road, in the window's points (the window lies at the screen's top left corner).
road() {
  sleep 8
  tap 41 266 8   # library tab: banner and grids
  tap 175 360 5  # the first song list
  tap 400 240 8  # its first song
  tap 41 340 6   # singer tab
  tap 158 91 4   # three singer categories
  tap 158 151 4
  tap 158 31 4
  tap 355 130 5  # a hot singer's page
  tap 420 190 5  # its albums
  tap 68 720 6   # the play bar's picture: the now-playing screen
}

peakMB() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

stopApp() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}

run() { # answer home label port
  local log="$work/$3.service.log"
  startService "$1" "$log" "$4"
  MUBIX_HOME="$2" MUBIX_SERVICE="$serviceUrl" "${PROBE_APP:-build/mubixHD}" >"$work/$3.app.log" 2>&1 &
  local app=$!
  pids+=("$app")
  road
  local peak kept pngs songs
  peak=$(peakMB "$app")
  stopApp "$app"
  kill -TERM "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
  kept=$(find "$2/Documents/Caches/mxImage" "$2/Documents/Caches/mxBannerImage" "$2/Library/Caches/mxNetResource" \
    -type f 2>/dev/null | wc -l)
  pngs=$(find "$2" -type f -size +0 -exec sh -c 'head -c 4 "$1" | grep -q PNG' _ {} \; -print | wc -l)
  songs=$(grep -c 'GET /songs/' "$log" || true)
  printf '%-18s peak %5s MB   pictures kept %3s   PNGs kept %3s   song fetches %s\n' "$3" "$peak" "$kept" "$pngs" \
    "$songs"
}

for mode in ${PROBE_MODES:-html oversized deep long}; do
  home="$work/home-$mode"
  mkdir -p "$home"
  # The restart asks the same host: the kept pictures are named by their addresses.
  port=$(freePort)
  run "$mode" "$home" "$mode" "$port"
  run "" "$home" "$mode-restart" "$port"
done
echo "picture probe: logs in $work"
