#!/usr/bin/env bash
# How the application meets a configuration document that costs more than it weighs, beside the
# same road with the service's plain document (the anchor), and again at the next start with the
# document left in the documents folder.
#
# For each configuration answer of the demo service (MUBIX_DEMO_CONFIG: plain, entities,
# comments, attributes, entry-namespaces, nested-namespaces; ProbeConfig), and each of the other XML and lyric shapes a probe can give
# (account-attributes and settings-attributes: Documents/userMessageInfo.plist or
# MubixConfigPlist.plist with 200,000 attributes on its root, put there before the start;
# settings-trues: MubixConfigPlist.plist of 32 MiB, one array of <true/>, put there before the
# start; singer-list-attributes: the singer image list with 100,000 on its root;
# singer-list-siblings and singer-list-entries: the singer image list grown to some 8 MiB by
# empty sibling elements or by image entries (MUBIX_DEMO_SINGER_LIST); lyric-words: every
# lyric one row of 400,000 words; lyric-word-characters: every lyric one word of 4,000,000
# letters; lyric-bounds: every lyric 500 rows of 200 words of 73 letters, 8.2 MB of text that
# meets each bound a lyric's rows, words and row length once had alone; lyric-largest: every
# lyric 1,994 rows of 5 words of 16 letters, some 250,000 characters, the most rows, words and
# text a lyric may have at once) the application starts in a window of its own under Xvfb, on a session bus of the
# probe's own, from a fresh home: the time until the window shows and until the MPRIS
# player answers on the bus is read, then it takes one road by mouse (the library tab, a song
# list, a tap on its first song) and is asked whether the song plays (MPRIS PlaybackStatus). Its
# peak resident size (VmHWM) and CPU time are read before it is asked to quit (SIGTERM); the quit
# is timed, up to 60 s, after which it is killed. Then it starts again, "-next", with the served
# document left in Documents/config.xml and a plain service, and takes the same road. A run whose
# resident size passes PROBE_MAX_MB (default 4096) is killed there and shows as such.
#
# One line per run: the answer, the run, the peak in MB and against the anchor's (the first
# mode's first run), the CPU seconds, the seconds to the window and to the MPRIS answer, whether
# the song played, the quit's seconds and the documents set aside in the home.
#
# Needs Xvfb, xdotool and dbus-daemon (apt-get install xvfb xdotool dbus). PROBE_MODES overrides
# the answers (keep plain first: it is the anchor), PROBE_APP another build of the application
# (to compare), PROBE_NO_BUILD=1 skips the build. PROBE_CONFIG_BYTES grows every configuration
# document served, the anchor's included, to that size by entries (MUBIX_DEMO_CONFIG_BYTES): a
# document of some 16384 bytes holds some 250, which "entry-namespaces" each declare the default
# namespace on.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/probe_common.sh
source bench/probe_common.sh

prepareProbe "config probe" "xvfb xdotool dbus curl" "Xvfb xdotool dbus-daemon dbus-send curl" mubixHD demo-service

work=$(mktemp -d /tmp/config-probe.XXXXXX)
maxMB=${PROBE_MAX_MB:-4096}
stopStartedOnExit

startDisplayAndBus

# The demo service's settings for a mode.
serviceSettings() { # mode
  case "$1" in
    singer-list-attributes) echo MUBIX_DEMO_SINGER_LIST_ATTRIBUTES=100000 ;;
    singer-list-siblings) echo MUBIX_DEMO_SINGER_LIST=siblings ;;
    singer-list-entries) echo MUBIX_DEMO_SINGER_LIST=entries ;;
    lyric-words) echo MUBIX_DEMO_LYRIC_WORDS=400000 ;;
    lyric-word-characters) echo MUBIX_DEMO_LYRIC_WORD_CHARACTERS=4000000 ;;
    lyric-bounds) echo MUBIX_DEMO_LYRIC_ROWS=500 MUBIX_DEMO_LYRIC_WORDS=200 MUBIX_DEMO_LYRIC_WORD_CHARACTERS=73 ;;
    lyric-largest) echo MUBIX_DEMO_LYRIC_ROWS=1994 MUBIX_DEMO_LYRIC_WORDS=5 MUBIX_DEMO_LYRIC_WORD_CHARACTERS=16 ;;
    account-attributes | settings-attributes | settings-trues) echo MUBIX_DEMO_CONFIG= ;;
    *) echo MUBIX_DEMO_CONFIG="$1" ${PROBE_CONFIG_BYTES:+MUBIX_DEMO_CONFIG_BYTES=$PROBE_CONFIG_BYTES} ;;
  esac
}

startService() { # mode log port
  # shellcheck disable=SC2046 # one NAME=value word
  startDemoService "$2" "$3" $(serviceSettings "$1")
}

# The application's own copy of a settings file with 200,000 attributes on its root, put where a
# start reads it.
hostileSettingsFile() { # name home
  mkdir -p "$2/Documents"
  python3 - "resources/$1" "$2/Documents/$1" <<'PY'
import sys
text = open(sys.argv[1]).read()
at = text.index("<plist") + len("<plist")
open(sys.argv[2], "w").write(text[:at] + "".join(f" a{i}=''" for i in range(200000)) + text[at:])
PY
}

stopService() {
  kill -TERM "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
}

mpris() { # interface property
  timeout 2 dbus-send --session --print-reply --reply-timeout=1000 --dest=org.mpris.MediaPlayer2.mubixHD \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get string:"$1" string:"$2" 2>/dev/null
}

residentMB() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo 0; }
since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }'; }

# Waits up to seconds for the window and the MPRIS answer, watching the resident size; sets
# windowAt, mprisAt ("-" when never) and killedAt (empty unless the size passed the bound).
watchStart() { # app started seconds
  windowAt=- mprisAt=- killedAt=
  local end
  end=$(awk -v s="$2" -v w="$3" 'BEGIN { printf "%.1f", s + w }')
  while awk -v e="$end" -v n="$(date +%s.%N)" 'BEGIN { exit !(n < e) }'; do
    kill -0 "$1" 2>/dev/null || return 0
    if [ "$(residentMB "$1")" -gt "$maxMB" ]; then
      killedAt=$(since "$2")
      return 0
    fi
    if [ "$windowAt" = - ] && xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1; then windowAt=$(since "$2"); fi
    if [ "$mprisAt" = - ] && mpris org.mpris.MediaPlayer2 Identity >/dev/null; then mprisAt=$(since "$2"); fi
    [ "$windowAt" != - ] && [ "$mprisAt" != - ] && return 0
    sleep 0.2
  done
}

anchorMB=""

run() { # mode home label
  local log="$work/$3.service.log" port
  port=$(freePort)
  startService "$1" "$log" "$port"
  local started
  started=$(date +%s.%N)
  MUBIX_HOME="$2" MUBIX_SERVICE="http://127.0.0.1:$port" "${PROBE_APP:-build/mubixHD}" >"$work/$3.app.log" 2>&1 &
  local app=$!
  pids+=("$app")
  watchStart "$app" "$started" 120
  local playing=no
  if [ -z "$killedAt" ] && kill -0 "$app" 2>/dev/null; then
    sleep 3
    tap 41 266 6   # library tab
    tap 175 360 5  # the first song list
    tap 400 240 10 # its first song
    mpris org.mpris.MediaPlayer2.Player PlaybackStatus | grep -q '"Playing"' && playing=yes
  fi
  local peak cpu quit aside
  peak=$(peakMB "$app")
  cpu=$(cpuSeconds "$app")
  if [ -n "$killedAt" ]; then
    kill -KILL "$app" 2>/dev/null || true
    quit="killed past $maxMB MB at ${killedAt}s"
  else
    quit=$(quitSeconds "$app")
  fi
  wait "$app" 2>/dev/null || true
  stopService
  [ -n "$anchorMB" ] || anchorMB=$peak
  aside=$(find "$2/Documents" -maxdepth 1 -name '*.refused-*' 2>/dev/null | wc -l)
  printf '%-16s peak %5s MB (%5sx)   cpu %6s s   window %5s s   mpris %5s s   plays %-3s   quit %s s   set aside %s\n' \
    "$3" "$peak" "$(awk -v p="$peak" -v a="$anchorMB" 'BEGIN { printf "%.2f", p / a }')" "$cpu" "$windowAt" \
    "$mprisAt" "$playing" "$quit" "$aside"
}

for mode in ${PROBE_MODES:-plain entities comments}; do
  home="$work/home-$mode"
  mkdir -p "$home"
  case "$mode" in
    account-attributes) hostileSettingsFile userMessageInfo.plist "$home" ;;
    settings-attributes) hostileSettingsFile MubixConfigPlist.plist "$home" ;;
    settings-trues) # one array of as many <true/> as the largest settings file holds
      mkdir -p "$home/Documents"
      python3 - "$home/Documents/MubixConfigPlist.plist" <<'PY'
import sys
head, tail = '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<array>', "</array>\n</plist>\n"
count = (32 * 1024 * 1024 - len(head) - len(tail)) // len("<true/>")
open(sys.argv[1], "w").write(head + "<true/>" * count + tail)
PY
      ;;
  esac
  run "$mode" "$home" "$mode"
  case "$mode" in
    account-attributes | settings-* | singer-list-* | lyric-*) ;;
    *) # The served document, left where a start reads it first.
      port=$(freePort)
      startService "$mode" "$work/$mode.fetch.log" "$port"
      mkdir -p "$home/Documents"
      curl -sf "http://127.0.0.1:$port/new/app/i/config.php?cmd=601" -o "$home/Documents/config.xml"
      stopService
      ;;
  esac
  # The next start, with whatever the first one kept.
  run "" "$home" "$mode-next"
done
echo "config probe: logs in $work"
