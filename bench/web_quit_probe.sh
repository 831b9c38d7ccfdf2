#!/usr/bin/env bash
# What a quit costs once a page was shown in the window, beside a quit that showed none.
#
# Each run starts the application from a fresh home under Xvfb, on a session bus of the probe's
# own, and waits until it answers over MPRIS. A "page" run then sends a push message with the
# address of a small page (served by python3 on a loopback port) and waits until the web engine's
# processes run. Both kinds quit PROBE_SETTLE_SECONDS (default 8) after the first MPRIS answer, so
# that the start's later steps have run in each: SIGTERM, and the seconds until the process ended.
#
# Every run must end with status 0, give its home up (no "mubixHD.lock" left), leave none of the
# web engine's processes behind, and leave in its Documents the files a plain run leaves. The
# probe fails (status 1) when one does not, or when the mean quit of the page runs exceeds the
# plain runs' by more than PROBE_MAX_EXTRA seconds (default 0.25).
#
# One line per run, then the mean, median and range of each kind. PROBE_RUNS runs of each kind
# (default 5), alternated; PROBE_APP another build of the application (to compare; it must sit in
# build/ for the plugin to be found), PROBE_NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/probe_common.sh
source bench/probe_common.sh

prepareProbe "web quit probe" "xvfb xdotool dbus" "Xvfb xdotool dbus-daemon dbus-send python3" mubixHD mubix_webview push-send demo-service
[ -f build/plugins/libmubix_webview.so ] || { echo "web quit probe: build/plugins/libmubix_webview.so is missing" >&2; exit 2; }

app=${PROBE_APP:-build/mubixHD}
runs=${PROBE_RUNS:-5}
settleSeconds=${PROBE_SETTLE_SECONDS:-8}
maxExtra=${PROBE_MAX_EXTRA:-0.25}
work=$(mktemp -d /tmp/web-quit-probe.XXXXXX)
export MUBIX_RESOURCES="${MUBIX_RESOURCES:-$PWD/build/resources}"
stopStartedOnExit

startDisplayAndBus
startDemoService "$work/service.log" "$(freePort)"
mkdir -p "$work/pages"
printf '<html><head><title>probe</title></head><body><h1>A page</h1><p>%s</p></body></html>\n' \
  "$(seq 200 | tr '\n' ' ')" >"$work/pages/page.html"
pagePort=$(freePort)
python3 -m http.server "$pagePort" --bind 127.0.0.1 --directory "$work/pages" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$pagePort") 2>/dev/null && break; sleep 0.1; done

failed=0
fail() {
  echo "web quit probe: $*" >&2
  failed=1
}

# The web engine's processes the application started (its children).
engineProcesses() { pgrep -P "$1" 2>/dev/null | tr '\n' ' ' || true; }

run() { # kind label
  local home="$work/home-$2" log="$work/$2.log" appPid status=0 start quit engine
  mkdir -p "$home"
  MUBIX_HOME="$home" MUBIX_SERVICE="$serviceUrl" "$app" >"$log" 2>&1 &
  appPid=$!
  pids+=("$appPid")
  for _ in $(seq 300); do
    [ "$(mprisState | cut -d' ' -f1)" != none ] && break
    sleep 0.1
  done
  local until=$((SECONDS + settleSeconds))
  if [ "$1" = page ]; then
    build/tools/push-send/push-send --url "http://127.0.0.1:$pagePort/page.html" --title probe >/dev/null ||
      fail "$2: the push message was not taken"
    for _ in $(seq 300); do
      [ -n "$(engineProcesses "$appPid")" ] && break
      sleep 0.1
    done
    [ -n "$(engineProcesses "$appPid")" ] || fail "$2: no web engine process started"
  fi
  while [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
  engine=$(engineProcesses "$appPid")
  start=$(date +%s.%N)
  kill -TERM "$appPid"
  wait "$appPid" || status=$?
  quit=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
  [ "$status" = 0 ] || fail "$2: ended with status $status"
  [ ! -e "$home/mubixHD.lock" ] || fail "$2: the home's lock was left"
  for pid in $engine; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      fail "$2: web engine process $pid outlived the application"
      kill "$pid" 2>/dev/null || true
    fi
  done
  printf '%-10s quit %6s s   engine processes %s\n' "$2" "$quit" "${engine:-none}"
  echo "$1 $quit" >>"$work/quits"
  (cd "$home/Documents" && find . -path ./Caches -prune -o -type f -print | sort) >"$work/$1.kept"
}

# What the quits left in their homes: a quit after a page stores what one without does.
compareKept() {
  cmp -s "$work/plain.kept" "$work/page.kept" ||
    fail "the homes differ: plain kept $(tr '\n' ' ' <"$work/plain.kept"), after a page $(tr '\n' ' ' <"$work/page.kept")"
}

for i in $(seq "$runs"); do
  run plain "plain-$i"
  run page "page-$i"
  compareKept
done

# The mean, the median and the range of each kind: a quit's waits vary from run to run by tens
# of milliseconds, so one pair says little and the median shows what the tail does to the mean.
summary() { # kind
  awk -v k="$1" '$1 == k { print $2 }' "$work/quits" | sort -n |
    awk '{ v[NR] = $1; s += $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
           printf "mean %.3f s, median %.3f s, %.3f-%.3f s over %d runs", s / NR, m, v[1], v[NR], NR }'
}
echo "quit without a page: $(summary plain)"
echo "quit after a page:   $(summary page)"
means=$(awk '{ s[$1] += $2; n[$1]++ } END { printf "%.3f %.3f", s["plain"] / n["plain"], s["page"] / n["page"] }' "$work/quits")
read -r plainMean pageMean <<<"$means"
awk -v a="$pageMean" -v b="$plainMean" -v m="$maxExtra" 'BEGIN { exit !(a - b > m) }' &&
  fail "a quit after a page takes $(awk -v a="$pageMean" -v b="$plainMean" 'BEGIN { printf "%.2f", a - b }') s longer (more than $maxExtra s)"
echo "web quit probe: logs in $work"
exit "$failed"
