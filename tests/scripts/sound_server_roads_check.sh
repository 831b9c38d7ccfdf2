#!/usr/bin/env bash
# The application on a desktop with a sound server (PulseAudio, or PipeWire with SOUND_SERVER=pipewire
# or where PulseAudio is not installed, with a null sink, the check's own, scripts/sound-server.sh),
# driven by taps on an X screen of its own against the demo service:
#   greeting  a stop signal while the launch greeting plays;
#   stations  a song, then a station, then another station;
#   restart   a song, the server killed (SIGKILL) and started again, then the next song;
#   silent    no server at all: the song plays into the silent sink.
# On every road the window keeps answering (MPRIS over the check's own session bus), what plays
# reaches the server (its sink's monitor is not silent), and SIGTERM ends the application within
# 2 s with status 0, its database closed (no write-ahead log or its index left beside it).
#   sound_server_roads_check.sh SOURCE_DIR BUILD_DIR [ROAD...]   (every road when none is named)
# With SOUND_SERVER naming a server that is not installed here, the check is skipped (status 77).
set -euo pipefail
source_dir=$1
build_dir=$2
roads=" ${*:3} "
[ "$#" -gt 2 ] || roads=" greeting stations restart silent "
source "$(dirname "$0")/own_display.sh"
source "$source_dir/scripts/sound-server.sh"
if [ -n "${SOUND_SERVER:-}" ] && ! sound_server_tools_present "$SOUND_SERVER" 2>/dev/null; then
  echo "SKIPPED: the sound server SOUND_SERVER names ($SOUND_SERVER) is not installed here"
  exit 77
fi
for tool in xdotool dbus-daemon dbus-send parec; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
app="" service="" bus=""
cleanup() {
  for pid in "$app" "$service" "$bus"; do [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; done
  end_sound_server
  end_own_display
  rm -rf "$work"
}
trap cleanup EXIT
start_own_display 24
export DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME"
# The check's own session bus, a child of the check as every process it starts: a check that is
# killed (a test run's time-out kills the check's processes) takes it along, where a daemon of its
# own (--fork) outlived it.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
bus=$!
until=$((SECONDS + 10))
while [ "$SECONDS" -lt "$until" ] && [ ! -s "$work/bus" ] && kill -0 "$bus" 2>/dev/null; do sleep 0.1; done
[ -s "$work/bus" ] || { echo "FAILED: the session bus did not start:"; cat "$work/bus.log"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
start_sound_server "$work" || exit 1
server_address=$PULSE_SERVER

# The demo service on a free port, which it writes to descriptor 3 once it listens.
MUBIX_SERVICE=http://127.0.0.1:0 MUBIX_DEMO_BOUND_FD=3 MUBIX_DEMO_ACCOUNTS="$work/accounts.txt" \
  "$build_dir/tools/demo-service/demo-service" >/dev/null 2>"$work/service.log" 3>"$work/bound" &
service=$!
for _ in $(seq 300); do [ -s "$work/bound" ] && break; kill -0 "$service" 2>/dev/null || break; sleep 0.1; done
[ -s "$work/bound" ] || { echo "FAILED: the demo service did not start:"; cat "$work/service.log"; exit 1; }
MUBIX_SERVICE="http://127.0.0.1:$(cat "$work/bound")"
export MUBIX_SERVICE

failures=0
fail() {
  echo "FAILED ($road): $*"
  failures=1
}

# Starts the application in a home of its own and waits (up to 60 s of the clock: on a busy
# machine a look with xdotool takes far longer than the pause between looks) for its window.
start_app() { # home
  home=$1
  MUBIX_HOME="$home" "$build_dir/mubixHD" >"$work/$road.log" 2>&1 &
  app=$!
  window=""
  local until=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$until" ]; do
    for w in $(xdotool search --pid "$app" --name mubixHD 2>/dev/null); do
      xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 1024x768" && { window=$w; return 0; }
    done
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  fail "the application showed no window; the end of its log:"
  tail -n 40 "$work/$road.log" | sed 's/^/  /'
  # Ended here: the next road's start would forget it, and it would play on into that road's
  # sink and outlive the check.
  kill -KILL "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
  return 1
}

tap() { # x y seconds
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep "$3"
}

# A property of the application's player over MPRIS, its last word (the play state, the
# position); empty when the application does not answer within 3 s.
mpris() { # property
  dbus-send --session --print-reply=literal --reply-timeout=3000 --dest=org.mpris.MediaPlayer2.mubixHD \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player \
    "string:$1" 2>/dev/null | tr -s ' \n' ' ' || true
}

# Whether the server plays sound that is not silence: half a second of its sink's monitor, counted
# in what the monitor gave (4000 samples at 8 kHz), not in the clock's time: on a busy machine the
# recorder's own start took most of a fixed half second and heard nothing. Bounded at 5 s.
sound_reaches_server() {
  timeout 5 parec --device=null.monitor --raw --format=s16le --channels=1 --rate=8000 2>/dev/null \
    | head -c 8000 >"$work/heard" || true
  [ "$(tr -d '\000' <"$work/heard" | wc -c)" -gt 0 ]
}
# The number of the application's latest stream at the server (each sound played opens one: a
# song, a station, the greeting); -1 when it has none.
latest_stream() {
  timeout 2 pactl list sink-inputs 2>/dev/null | awk -v pid="$app" 'BEGIN { latest = -1 }
    /^Sink Input #/ { n = substr($3, 2) + 0 }
    $0 ~ "application.process.id = \"" pid "\"" && n > latest { latest = n }
    END { print latest }'
}

# Waits (up to 20 s) until the application plays through a stream newer than the one given,
# answers over MPRIS, and the server plays sound; says what was missing otherwise. (A station
# may begin with the song that played before it: the stream tells them apart, not the track.)
await_playing() { # what previous-stream
  local state="" now=-1 until=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$until" ]; do
    state=$(mpris PlaybackStatus)
    now=$(latest_stream)
    if [[ $state == *Playing* ]] && [ "$now" -gt "$2" ] && sound_reaches_server; then
      stream=$now
      return 0
    fi
    sleep 0.5
  done
  if [ -z "$state" ]; then
    fail "$1: the application no longer answers (MPRIS, 3 s)"
  elif [[ $state != *Playing* ]]; then
    fail "$1: it does not play (state '${state# }')"
  elif [ "$now" -le "$2" ]; then
    fail "$1: it plays, but opened no new stream at the server (latest $now, before $2)"
  else
    fail "$1: it plays, but no sound reaches the server"
  fi
  return 1
}

# Sends SIGTERM and waits (up to 10 s) for the end, which must come within 2 s with status 0.
quit_app() {
  local sent ms status=0
  kill -TERM "$app" 2>/dev/null || true
  sent=$(date +%s%N)
  for _ in $(seq 1000); do kill -0 "$app" 2>/dev/null || break; sleep 0.01; done
  ms=$(( ($(date +%s%N) - sent) / 1000000 ))
  if kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app"
    wait "$app" 2>/dev/null || true
    app=""
    fail "the application was still running 10 s after SIGTERM; killed"
    return
  fi
  wait "$app" || status=$?
  app=""
  if [ "$status" != 0 ]; then
    fail "SIGTERM ended the application with status $status; its log's end:"
    tail -n 5 "$work/$road.log"
  elif [ "$ms" -gt 2000 ]; then
    fail "SIGTERM took $ms ms to end the application"
  elif left=$(cd "$home/Documents" && ls mubix2.sqlite-wal mubix2.sqlite-shm 2>/dev/null) && [ -n "$left" ]; then
    fail "the application ended without closing its database:" $left "left in its home"
  else
    echo "sound_server_roads_check ($road): status 0, $ms ms after SIGTERM"
  fi
}

# The library tab, its first song list, a song of the list (by its row: 0 the first). The taps
# are made again (up to three times) while nothing plays 10 s after them: a tap while the start
# still loads the pages may find nothing under it.
play_song() { # row
  local until
  for _ in 1 2 3; do
    tap 41 266 4
    tap 175 360 4
    tap 400 $((240 + 50 * $1)) 0
    until=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$until" ]; do
      [[ $(mpris PlaybackStatus) == *Playing* ]] && return 0
      sleep 0.5
    done
  done
}

road=greeting
if [[ $roads == *" $road "* ]] && start_app "$work/home-greeting"; then
  for _ in $(seq 100); do [ "$(latest_stream)" -ge 0 ] && break; sleep 0.1; done
  [ "$(latest_stream)" -ge 0 ] || fail "no greeting reached the server"
  quit_app
fi

road=stations
if [[ $roads == *" $road "* ]] && start_app "$work/home-stations"; then
  sleep 5 # the greeting's end
  before=$(latest_stream)
  play_song 0
  if await_playing "a song" "$before"; then
    tap 41 410 3
    tap 363 120 0
    if await_playing "a station after a song" "$stream"; then
      tap 547 120 0
      await_playing "another station" "$stream" || true
    fi
  fi
  quit_app
fi

road=restart
if [[ $roads == *" $road "* ]] && start_app "$work/home-restart"; then
  sleep 5
  before=$(latest_stream)
  play_song 0
  if await_playing "a song" "$before"; then
    kill -KILL "$sound_server"
    wait "$sound_server" 2>/dev/null || true
    sound_server=""
    start_sound_server "$work" || exit 1
    tap 400 290 0
    await_playing "the next song after the server's restart" -1 || true
  fi
  quit_app
fi

road=silent
end_sound_server
# No server where the application looks for one: the socket's path names nothing.
export PULSE_SERVER="unix:$work/no-server/native"
if [[ $roads == *" $road "* ]] && start_app "$work/home-silent"; then
  sleep 5
  play_song 0
  first="" position="" until=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$until" ]; do
    position=$(mpris Position | grep -o '[0-9][0-9]*' | tail -n 1 || true)
    if [[ $(mpris PlaybackStatus) == *Playing* ]] && [ -n "$position" ]; then
      if [ -z "$first" ]; then first=$position; elif [ "$position" -gt "$first" ]; then break; fi
    fi
    sleep 0.5
  done
  if [ -z "$first" ] || [ -z "$position" ] || [ "$position" -le "$first" ]; then
    fail "the song does not play into the silent sink (position '${first:-none}', then '${position:-none}'); the log's end:"
    tail -n 5 "$work/$road.log"
  fi
  quit_app
fi
export PULSE_SERVER="$server_address"
[ "$failures" = 0 ]
