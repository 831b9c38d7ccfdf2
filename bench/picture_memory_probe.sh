#!/usr/bin/env bash
# The peak memory of the application when every picture the service answers misbehaves, beside
# the same road with HTML error pages in place of the pictures (the anchor), and again after a
# restart with a healthy service that finds what the first run kept.
#
# For each picture answer of the demo service (MUBIX_DEMO_PICTURES: html, oversized, deep, long,
# ico, ico-256, palette, grey16, interlaced, scans-1000, scans-20000, progressive, heavy, large,
# truncated, comments-40000, app1-1000000, hidden-frame, stuffed-63, components-apart, ztxt-543,
# idat-100000, empty-idat-292307, text-after-100000, chunks-after-100000, splt, pcal, scal, wide,
# wider; "own" leaves the service's own pictures, and so do "fifo" and "fed-fifo", which before the
# restart stand a FIFO at each kept picture's path: one no writer opens, or one a writer feeds the
# picture's bytes without end, and "cover-fifo", which stands one no one reads at the path of the
# cover written for MPRIS clients) the application runs in a window of its own under Xvfb from a fresh
# home and takes one road by mouse: the library tab, a song list, a tap on its first song, the
# singer tab with three categories, a singer's page and its albums, the
# now-playing screen. Its peak resident size (VmHWM) and the CPU time it took are read, and the
# play state is asked over MPRIS on the probe's own session bus (timed, up to 30 s: whether the
# tapped song plays, and whether the main thread answers), before it is asked to quit (SIGTERM); the quit is timed, up to 60 s, after which it is killed. Then it
# starts again on the same home with a healthy service and takes the same road. One line per
# run: the answer, the run, the peak in MB and against the anchor's (the first mode's first
# run), the CPU seconds, the quit's seconds, the seconds from the start to the first MPRIS
# answer (asked as soon as the name is on the bus) and that answer's own, the MPRIS play state at
# the road's end and its answer's seconds, the
# pictures kept in the image folders (count and KB), the files kept anywhere in the home that
# are no BMP and begin as a PNG, an ICO or a JPEG (the misbehaving answers are such, the demo's
# own pictures BMPs), and the song files fetched (none: the tapped song never started).
#
# Needs Xvfb, xdotool and dbus-daemon (apt-get install xvfb xdotool dbus). PROBE_MODES overrides the answers (the
# first is the anchor: keep html first), PROBE_APP another build of the application (to
# compare), PROBE_NO_BUILD=1 skips the build, PROBE_DISPLAY a display number to take (else the X
# server picks a free one). PROBE_KEPT names the log folder of an earlier probe (of another
# build, say): each mode then takes only the restart, "-kept", on a copy of the home that probe
# left and on the port its kept pictures are named by, so that a build is measured starting
# over what another one kept.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/probe_common.sh
source bench/probe_common.sh

prepareProbe "picture probe" "xvfb xdotool dbus" "Xvfb xdotool dbus-daemon dbus-send" mubixHD demo-service

work=$(mktemp -d /tmp/picture-probe.XXXXXX)
pids=()
cleanup() {
  for home in "$work"/home-*fifo; do [ -d "$home" ] && endFifos "$home"; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

startDisplayAndBus

startService() { # answer log port
  local answer=$1
  case "$answer" in own | fifo | fed-fifo | cover-fifo) answer="" ;; esac
  startDemoService "$2" "$3" MUBIX_DEMO_PICTURES="$answer"
}

# The folders the application keeps pictures in.
keptFolders() { # home
  echo "$1/Documents/Caches/mxImage" "$1/Documents/Caches/mxBannerImage" "$1/Library/Caches/mxNetResource"
}

# Stands a FIFO at each kept picture's path; with fed=1 a writer feeds each the picture's bytes
# over and over without end (dd makes no file of its own once the application took the FIFO away,
# and its loop then ends; a dd left waiting to open a FIFO taken away meanwhile ends after the
# time of a run).
keptAsFifos() { # home fed
  local kept bytes n=0
  # shellcheck disable=SC2046
  while IFS= read -r kept; do
    n=$((n + 1))
    bytes="$work/fed-$(basename "$1")-$n"
    mv "$kept" "$bytes" && mkfifo "$kept"
    if [ "$2" = 1 ]; then
      (while [ -p "$kept" ]; do
        (while cat "$bytes" 2>/dev/null; do :; done) | timeout 180 dd of="$kept" conv=nocreat status=none 2>/dev/null
      done) &
      pids+=($!)
    fi
  done < <(find $(keptFolders "$1") -type f 2>/dev/null)
}

# Stands a FIFO no one reads at the path of the cover the application writes for MPRIS clients.
coverAsFifo() { # home
  rm -f "$1/Library/Caches/nowplaying-cover.png"
  mkfifo "$1/Library/Caches/nowplaying-cover.png"
}

# Wakes the writers still waiting for a reader of a FIFO left at a kept path, and takes the FIFOs
# away: the writers end at their next write, and their loops with them.
endFifos() { # home
  local fifo
  # shellcheck disable=SC2046
  while IFS= read -r fifo; do
    exec 5<>"$fifo"
    rm -f "$fifo"
    exec 5<&-
  done < <(find $(keptFolders "$1") -type p 2>/dev/null)
}

# The seconds from the start until the application first answers over MPRIS (asked every 0.1 s
# until its name is on the bus), and that answer's own seconds: "1.52 0.01", or "- -" when it
# did not answer within 60 s.
firstMprisAnswer() { # started
  local state seconds
  for _ in $(seq 600); do
    read -r state seconds <<<"$(mprisState)"
    if [ "$state" != none ]; then
      printf '%s %s' "$(awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')" "$seconds"
      return 0
    fi
    sleep 0.1
  done
  printf -- '- -'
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

anchorMB=""

run() { # answer home label port
  local log="$work/$3.service.log"
  startService "$1" "$log" "$4"
  local started first
  started=$(date +%s.%N)
  MUBIX_HOME="$2" MUBIX_SERVICE="$serviceUrl" "${PROBE_APP:-build/mubixHD}" >"$work/$3.app.log" 2>&1 &
  local app=$!
  pids+=("$app")
  first=$(firstMprisAnswer "$started")
  road
  local peak cpu quit folders kept keptKB hostile songs mpris
  mpris=$(mprisState)
  peak=$(peakMB "$app")
  cpu=$(cpuSeconds "$app")
  quit=$(quitSeconds "$app")
  wait "$app" 2>/dev/null || true
  kill -TERM "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
  [ -n "$anchorMB" ] || anchorMB=$peak
  read -r -a folders <<<"$(keptFolders "$2")"
  kept=$(find "${folders[@]}" -type f 2>/dev/null | wc -l)
  keptKB=$(find "${folders[@]}" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s / 1024 }')
  hostile=$(find "$2" -type f -size +0 -exec sh -c \
    'head -c 4 "$1" | od -An -tx1 | tr -d " \n" | grep -Eq "^(89504e47|00000100|ffd8ff)"' _ {} \; -print | wc -l)
  songs=$(grep -c 'GET /songs/' "$log" || true)
  printf '%-18s peak %5s MB (%4sx)   cpu %6s s   quit %5s s   first MPRIS at %5s s (%5s s)   MPRIS %-8s %5s s   pictures kept %3s (%6s KB)   PNG/ICO/JPEG kept %3s   song fetches %s\n' \
    "$3" "$peak" "$(awk -v p="$peak" -v a="$anchorMB" 'BEGIN { printf "%.2f", p / a }')" "$cpu" "$quit" ${first} ${mpris} "$kept" \
    "$keptKB" "$hostile" "$songs"
}

for mode in ${PROBE_MODES:-html oversized deep long ico ico-256 palette grey16 interlaced scans-1000 scans-20000 progressive heavy large truncated comments-40000 app1-1000000 hidden-frame stuffed-63 components-apart ztxt-543 idat-100000 empty-idat-292307 text-after-100000 chunks-after-100000 splt pcal scal wide wider}; do
  home="$work/home-$mode"
  if [ -n "${PROBE_KEPT:-}" ]; then
    cp -a "$PROBE_KEPT/home-$mode" "$home"
    port=$(find "$home" -type f -name 'http:127.0.0.1:*' -print -quit | sed -E 's/.*http:127\.0\.0\.1:([0-9]+).*/\1/')
    run "" "$home" "$mode-kept" "$port"
    continue
  fi
  mkdir -p "$home"
  # The restart asks the same host: the kept pictures are named by their addresses.
  port=$(freePort)
  run "$mode" "$home" "$mode" "$port"
  case "$mode" in
    fifo) keptAsFifos "$home" 0 ;;
    fed-fifo) keptAsFifos "$home" 1 ;;
    cover-fifo) coverAsFifo "$home" ;;
  esac
  run "" "$home" "$mode-restart" "$port"
  endFifos "$home"
done
echo "picture probe: logs in $work"
