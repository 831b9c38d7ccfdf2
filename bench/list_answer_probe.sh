#!/usr/bin/env bash
# How the application meets a song list answer that holds more than a list could, beside the same
# road with the service's own lists (the anchor), and again at the next start over what the first
# run kept.
#
# For each answer the demo service can give in place of the songs of the library's song lists
# (MUBIX_DEMO_LISTS: plain, empty-1000000, names-40, a gzip stream of half a gigabyte
# gzip-500000000, and 60 MB dripped over some ten seconds drip-60000000; ProbeLists) the
# application runs in a window
# of its own under Xvfb, on a session bus of the probe's own, from a fresh home, and takes one road
# by mouse: the library tab, the first song list (the answer under probe) and a tap on its first
# song, back, the first ranking (the service's own songs) and a tap on its first song. Whether the
# song tapped last plays is asked over MPRIS (timed, up to 30 s: it also tells whether the main
# thread answers); the peak resident size (VmHWM) and the CPU time are read before the
# application is asked to quit (SIGTERM); the quit is timed, up to 60 s, after which it is
# killed. Then it starts again on the same home with the service's own lists, "-next", and takes
# the same road.
#
# One line per run: the answer, the run, the peak in MB and against the anchor's (the first mode's
# first run), the CPU seconds and against the anchor's, the quit's seconds, the MPRIS play state
# and its answer's seconds, and the bytes of the settings and the database the run kept (the
# remembered queue and the recently played songs live there).
#
# Needs Xvfb, xdotool and dbus-daemon (apt-get install xvfb xdotool dbus). PROBE_MODES overrides
# the answers (keep plain first: it is the anchor), PROBE_APP another build of the application (to
# compare), PROBE_NO_BUILD=1 skips the build, PROBE_DISPLAY a display number to take.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/probe_common.sh
source bench/probe_common.sh

prepareProbe "list probe" "xvfb xdotool dbus" "Xvfb xdotool dbus-daemon dbus-send" mubixHD demo-service

work=$(mktemp -d /tmp/list-probe.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

startDisplayAndBus

# The road, in the window's points (the window lies at the screen's top left corner).
road() {
  sleep 8
  tap 41 266 8   # library tab
  tap 175 360 10 # the first song list: the answer under probe
  tap 400 240 8  # its first song: the queue kept is made of its songs
  tap 130 150 3  # back to the library
  tap 175 590 6  # the first ranking
  tap 400 240 10 # its first song
}

anchorMB=""
anchorCPU=""

run() { # mode home label
  local log="$work/$3.service.log" port
  port=$(freePort)
  startDemoService "$log" "$port" MUBIX_DEMO_LISTS="$1"
  MUBIX_HOME="$2" MUBIX_SERVICE="$serviceUrl" "${PROBE_APP:-build/mubixHD}" >"$work/$3.app.log" 2>&1 &
  local app=$!
  pids+=("$app")
  road
  local peak cpu quit mpris kept
  mpris=$(mprisState)
  measureAndQuit "$app"
  [ -n "$anchorMB" ] || { anchorMB=$peak; anchorCPU=$cpu; }
  kept=$(find "$2/Documents" -maxdepth 1 \( -name '*.plist' -o -name '*.sqlite' \) -printf '%s\n' 2>/dev/null |
    awk '{ s += $1 } END { print s + 0 }')
  printf '%-20s peak %5s MB (%5sx)   cpu %6s s (%5sx)   quit %5s s   MPRIS %-8s %5s s   settings and database %9s bytes\n' \
    "$3" "$peak" "$(ratio "$peak" "$anchorMB")" "$cpu" "$(ratio "$cpu" "$anchorCPU")" "$quit" ${mpris} "$kept"
}

for mode in ${PROBE_MODES:-plain empty-1000000 names-40 gzip-500000000 drip-60000000}; do
  home="$work/home-$mode"
  mkdir -p "$home"
  run "$mode" "$home" "$mode"
  run "" "$home" "$mode-next"
done
echo "list probe: logs in $work"
