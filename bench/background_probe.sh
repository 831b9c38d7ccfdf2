#!/usr/bin/env bash
# What the window's activation changes cost with a long play queue, beside a minute without any,
# and whether the window minimised still takes the application to the background.
#
# The application runs in a window of its own under Xvfb with a window manager (openbox), on a
# session bus of the probe's own. A first run from a fresh home takes one road by mouse (the
# library tab, a song list, a tap on its first song) and quits, so that its home holds a
# remembered queue; the queue is then made PROBE_SONGS long (default 20,000: some 12 MB of
# settings file) from the songs it holds, and the play mode set to repeat one, so that the queue
# does not change while the minutes run. The second run restores that queue, plays it (MPRIS
# Play), and once its queue keeper has stored the restored queue it is measured for one minute
# left alone and for one minute in which the input focus goes PROBE_CHANGES times (default
# 1,000) between the window and another one (xdotool windowfocus, paced to spread them over the
# minute as well as the X server takes them; Qt reports a loss of activation only when the focus
# stays away 400 ms, so PROBE_CHANGES=120 has it see nearly every one).
# Throughout both minutes the play state is asked over MPRIS every 0.2 s, and the time the
# application took to answer each call is read off the bus (dbus-monitor), so that starting the
# asking program is not counted. Then the window is minimised and shown again.
#
# One line per minute: its CPU seconds (and per 60 s, and against the quiet minute), the longest
# and the mean MPRIS answer, the focus changes made, the activation changes the application saw
# (its "mubix.shell" debug lines; "-" for a build without them) and the background steps it ran
# (the clean-end flag the step sets, Documents/CrashMessage.plist, written). Then whether the
# minimised window set the flag, and the quit's seconds.
#
# Needs Xvfb, openbox, xdotool, xmessage, dbus-daemon, dbus-monitor and python3 (apt-get install
# xvfb openbox xdotool x11-utils dbus). PROBE_APP another build of the application (to compare),
# PROBE_NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/probe_common.sh
source bench/probe_common.sh

prepareProbe "background probe" "xvfb openbox xdotool x11-utils dbus" "Xvfb openbox xdotool xmessage dbus-daemon dbus-send dbus-monitor python3" mubixHD demo-service

songs=${PROBE_SONGS:-20000}
changes=${PROBE_CHANGES:-1000}
app=${PROBE_APP:-build/mubixHD}
work=$(mktemp -d /tmp/background-probe.XXXXXX)
home="$work/home"
export MUBIX_RESOURCES="${MUBIX_RESOURCES:-$PWD/build/resources}"
stopStartedOnExit

startDisplayAndBus
openbox >/dev/null 2>&1 &
pids+=($!)
dbus-monitor --session "type='method_call',member='Get'" "type='method_return'" >"$work/bus.monitor" 2>/dev/null &
pids+=($!)
startDemoService "$work/service.log" "$(freePort)"
export MUBIX_SERVICE="$serviceUrl" MUBIX_HOME="$home"

# The application's window (the one of the tablet's size) of the process pid.
windowOf() {
  local w
  for _ in $(seq 300); do
    for w in $(xdotool search --pid "$1" --name mubixHD 2>/dev/null); do
      xdotool getwindowgeometry "$w" | grep -q 'Geometry: 1024x768' && { echo "$w"; return; }
    done
    sleep 0.1
  done
}
tapIn() { # window x y seconds
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "$4"
}
mpris() { # method
  dbus-send --session --print-reply=literal --reply-timeout=30000 --dest=org.mpris.MediaPlayer2.mubixHD \
    /org/mpris/MediaPlayer2 "$@" 2>/dev/null
}
playState() { mpris org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:PlaybackStatus | awk '{ print $NF }'; }

# Asks for the play state every 0.2 s until the file stop exists.
askMpris() { # stop
  while [ ! -e "$1" ]; do
    playState >/dev/null || true
    sleep 0.2
  done
}
# The seconds the application took for each property read on the bus between two times, one a line.
mprisAnswers() { # from to
  python3 - "$work/bus.monitor" "$1" "$2" <<'EOF'
import re, sys
log, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
asked = {}
for line in open(log, errors='replace'):
    m = re.match(r'method call time=([\d.]+) sender=(\S+) -> destination=org.mpris.MediaPlayer2.mubixHD serial=(\d+) .*member=Get', line)
    if m:
        asked[(m.group(2), m.group(3))] = float(m.group(1))
        continue
    m = re.match(r'method return time=([\d.]+) sender=\S+ -> destination=(\S+) serial=\d+ reply_serial=(\d+)', line)
    if m and (m.group(2), m.group(3)) in asked:
        t = asked.pop((m.group(2), m.group(3)))
        if start <= t <= end:
            print('%.3f' % (float(m.group(1)) - t))
EOF
}
# Counts the writes of a file (each replaces it) until the file stop exists.
countWrites() { # path stop
  python3 - "$1" "$2" <<'EOF'
import os, sys, time
path, stop = sys.argv[1], sys.argv[2]
def stamp():
    try:
        st = os.stat(path)
        return (st.st_ino, st.st_mtime_ns)
    except FileNotFoundError:
        return None
last, writes = stamp(), 0
while not os.path.exists(stop):
    now = stamp()
    if now != last:
        writes, last = writes + 1, now
    time.sleep(0.002)
print(writes)
EOF
}
cleanFlag() { # the clean-end flag the background step sets
  python3 - "$home/Documents/CrashMessage.plist" <<'EOF'
import plistlib, sys
try:
    d = plistlib.load(open(sys.argv[1], 'rb'))
    print(next((str(v) for k, v in d.items() if k.startswith('UsingSucess')), 'none'))
except Exception:
    print('none')
EOF
}

# The first run leaves a remembered queue of the demo's songs.
"$app" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
w=$(windowOf "$first")
sleep 8
tapIn "$w" 41 266 6  # library tab
tapIn "$w" 175 360 5 # the first song list
tapIn "$w" 400 240 6 # its first song
quitSeconds "$first" >/dev/null
python3 - "$home/Documents" "$songs" <<'EOF'
import plistlib, sys
folder, n = sys.argv[1], int(sys.argv[2])
path = folder + '/userMessageInfo.plist'
d = plistlib.load(open(path, 'rb'))
queue = d['userPlayList']
queue[0] = [queue[0][i % len(queue[0])] for i in range(n)]
plistlib.dump(d, open(path, 'wb'))
path = folder + '/MubixConfigPlist.plist'
d = plistlib.load(open(path, 'rb'))
d['playMode'] = 2
plistlib.dump(d, open(path, 'wb'))
EOF
echo "queue of $songs songs: $(du -k "$home/Documents/userMessageInfo.plist" | cut -f1) KB"

queueFile="$home/Documents/userMessageInfo.plist"
stored=$(stat -c %i "$queueFile")
QT_LOGGING_RULES="mubix.shell.debug=true" "$app" >"$work/app.log" 2>&1 &
run=$!
pids+=("$run")
w=$(windowOf "$run")
sleep 10
for _ in $(seq 30); do
  mpris org.mpris.MediaPlayer2.Player.Play >/dev/null || true
  [ "$(playState)" = Playing ] && break
  sleep 1
done
# The queue's keeper stores the restored queue once; the minutes start after that.
for _ in $(seq 60); do
  [ "$(stat -c %i "$queueFile")" != "$stored" ] && break
  sleep 1
done
xmessage -geometry 200x60+1060+940 other >/dev/null 2>&1 &
pids+=($!)
sleep 2
other=$(xdotool search --name '^xmessage$' | head -1)
xdotool windowfocus "$w"
sleep 5

# Sends the focus back and forth count times, paced to end about seconds from now: in rounds of
# 20 changes whose pause is set from how long the last round took.
changeFocus() { # count seconds
  local made=0 pause=0.03 round=20 start end args i
  while [ "$made" -lt "$1" ]; do
    args=()
    for ((i = 0; i < round; i += 2)); do
      args+=(windowfocus "$other" sleep "$pause" windowfocus "$w" sleep "$pause")
    done
    start=$(date +%s.%N)
    xdotool "${args[@]}"
    end=$(date +%s.%N)
    made=$((made + round))
    pause=$(awk -v p="$pause" -v a="$start" -v b="$end" -v want="$2" -v n="$1" -v r="$round" \
      'BEGIN { q = p + (want * r / n - (b - a)) / r; printf "%.3f", (q < 0 ? 0 : q) }')
  done
}

baseCpu=""
minute() { # label
  local stop="$work/$1.stop" cpu0 t0 t1 cpu1 writes seen made=0
  rm -f "$stop"
  askMpris "$stop" &
  local asker=$!
  countWrites "$home/Documents/CrashMessage.plist" "$stop" >"$work/$1.writes" &
  local counter=$!
  seen=$(grep -c 'activation:' "$work/app.log" || true)
  cpu0=$(cpuSeconds "$run")
  t0=$(date +%s.%N)
  if [ "$1" = changes ]; then
    changeFocus "$changes" 60
    made=$changes
  else
    sleep 60
  fi
  t1=$(date +%s.%N)
  cpu1=$(cpuSeconds "$run")
  touch "$stop"
  wait "$asker" "$counter" || true
  sleep 1
  mprisAnswers "$t0" "$t1" >"$work/$1.mpris"
  writes=$(cat "$work/$1.writes")
  seen=$(($(grep -c 'activation:' "$work/app.log" || true) - seen))
  [ "$made" = 0 ] || grep -q 'activation:' "$work/app.log" || seen=-
  local seconds perMinute
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
  perMinute=$(awk -v c0="$cpu0" -v c1="$cpu1" -v s="$seconds" 'BEGIN { printf "%.1f", (c1 - c0) * 60 / s }')
  [ -n "$baseCpu" ] || baseCpu=$perMinute
  printf '%-8s %5s s   cpu %5.1f s (%5s s a minute, %4sx)   MPRIS longest %6s s, mean %6s s (%s reads)   focus changes %4s, activation changes seen %4s   background steps %s\n' \
    "$1" "$seconds" "$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { print b - a }')" "$perMinute" \
    "$(awk -v p="$perMinute" -v b="$baseCpu" 'BEGIN { printf "%.2f", (b > 0 ? p / b : 0) }')" \
    "$(sort -n "$work/$1.mpris" | tail -1)" "$(awk '{ s += $1 } END { printf "%.3f", (NR ? s / NR : 0) }' "$work/$1.mpris")" \
    "$(wc -l <"$work/$1.mpris")" "$made" "$seen" "$((writes / 2))"
}
minute none
minute changes

xdotool windowminimize "$w"
sleep 3
minimised=$(cleanFlag)
xdotool windowactivate "$w" 2>/dev/null || xdotool windowmap "$w"
sleep 3
echo "minimised: clean-end flag $minimised; shown again: $(cleanFlag)"
echo "quit $(quitSeconds "$run") s (work folder $work)"
