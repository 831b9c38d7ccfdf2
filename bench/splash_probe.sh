#!/usr/bin/env bash
# How the application meets a launch splash reply that costs more than it weighs, beside the same
# start with the service's plain splash reply (the anchor).
#
# For each splash reply of the demo service (MUBIX_DEMO_SPLASH: plain, and nested-8388608, the
# plain reply grown to 8 MiB by a member of arrays each holding an empty array, for which Qt's
# reader builds a container apiece; ConfigRoutes::splashReply) the application starts in a window
# of its own under Xvfb, on a session bus of the probe's own, from a fresh home: the
# configuration it downloads names a new splash, which it asks for at once.
# After PROBE_SECONDS (default 20) its peak resident size (VmHWM) and CPU time are read, and it is
# asked to quit (SIGTERM); the quit is timed, up to 60 s, after which it is killed. The modes run
# in turn PROBE_RUNS times (default 2), so that a slower machine shows in every mode alike.
#
# One line per run: the reply, the run, the peak in MB and against the anchor's (the first mode's
# first run), the CPU seconds and against the anchor's, the quit's seconds, whether the splash
# picture was kept in the home, and the application's log line about the splash reply, if any.
#
# Needs Xvfb and dbus-daemon (apt-get install xvfb dbus). PROBE_MODES overrides the replies (keep
# plain first: it is the anchor), PROBE_APP another build of the application (to compare),
# PROBE_NO_BUILD=1 skips the build, PROBE_DISPLAY a display number to take.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/probe_common.sh
source bench/probe_common.sh

prepareProbe "splash probe" "xvfb dbus" "Xvfb dbus-daemon" mubixHD demo-service

work=$(mktemp -d /tmp/splash-probe.XXXXXX)
stopStartedOnExit

startDisplayAndBus

anchorMB=""
anchorCPU=""

run() { # mode label
  local home="$work/home-$2" port
  mkdir -p "$home"
  port=$(freePort)
  startDemoService "$work/$2.service.log" "$port" MUBIX_DEMO_SPLASH="$1"
  MUBIX_HOME="$home" MUBIX_SERVICE="$serviceUrl" "${PROBE_APP:-build/mubixHD}" >"$work/$2.app.log" 2>&1 &
  local app=$!
  pids+=("$app")
  sleep "${PROBE_SECONDS:-20}"
  local peak cpu quit kept line
  measureAndQuit "$app"
  [ -n "$anchorMB" ] || { anchorMB=$peak; anchorCPU=$cpu; }
  kept=no
  [ -z "$(find "$home" -iname '*demo-imgsplash.bmp' -print -quit)" ] || kept=yes
  line=$(grep -E 'splash reply|/splash/.*failed' "$work/$2.app.log" | head -1 | awk '{ $1 = $2 = ""; sub(/^ +/, ""); print }')
  printf '%-22s peak %5s MB (%5sx)   cpu %5s s (%5sx)   quit %4s s   splash kept %-3s   %s\n' \
    "$2" "$peak" "$(ratio "$peak" "$anchorMB")" "$cpu" "$(ratio "$cpu" "$anchorCPU")" "$quit" "$kept" "$line"
}

for round in $(seq "${PROBE_RUNS:-2}"); do
  for mode in ${PROBE_MODES:-plain nested-8388608}; do
    run "$mode" "$mode-$round"
  done
done
echo "splash probe: logs in $work"
