# Functions the probes share; sourced, not run.

# The application's log lines carry the process's seconds and their thread, so that the log of
# a slow start or quit shows what was done when.
export QT_MESSAGE_PATTERN='%{time process} %{threadid} %{if-category}%{category}: %{endif}%{message}'

# Ends the probe (status 2) when a tool it runs is missing, naming the packages that bring them,
# then builds the targets it runs unless PROBE_NO_BUILD=1.
prepareProbe() { # name "packages" "tool..." target...
  local tool
  for tool in $3; do
    command -v "$tool" >/dev/null || { echo "$1: $tool is missing (apt-get install $2)" >&2; exit 2; }
  done
  [ "${PROBE_NO_BUILD:-0}" = 1 ] || scripts/build.sh "${@:4}" >/dev/null
}

freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

peakMB() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

# User and system time, in seconds, from the process's stat line (fields 14 and 15, in ticks).
cpuSeconds() {
  local ticks
  ticks=$(getconf CLK_TCK)
  sed 's/^.*) //' "/proc/$1/stat" | awk -v t="$ticks" '{ printf "%.1f", ($12 + $13) / t }'
}

# Asks the application to quit and prints the seconds it took, or ">60" when it had to be killed.
quitSeconds() {
  local start
  start=$(date +%s.%N)
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 600); do
    if ! kill -0 "$1" 2>/dev/null; then
      awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }'
      return 0
    fi
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  printf '>60'
}

# Reads the application's peak resident size in MB into peak and its CPU seconds into cpu, asks it
# to quit and puts the quit's seconds into quit, then ends the demo service the run started.
measureAndQuit() { # app
  peak=$(peakMB "$1")
  cpu=$(cpuSeconds "$1")
  quit=$(quitSeconds "$1")
  wait "$1" 2>/dev/null || true
  kill -TERM "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
}

# A figure against its anchor's, "1.25"; 0 when the anchor's is 0.
ratio() { awk -v p="$1" -v a="$2" 'BEGIN { printf "%.2f", (a > 0 ? p / a : 0) }'; }

tap() { # x y seconds
  xdotool mousemove "$1" "$2" click 1
  sleep "$3"
}

# Waits until the demo service started as pid listens on port; ends the probe when it did not
# start (its log tells why).
awaitService() { # pid log port
  for _ in $(seq 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$3") 2>/dev/null && break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null || { echo "probe: the demo service did not start (see $2)" >&2; exit 1; }
}

# Starts the demo service on port with the probe's accounts and the given settings (NAME=value
# words), and waits until it listens; sets service and serviceUrl and adds the pid to pids.
startDemoService() { # log port NAME=value...
  serviceUrl="http://127.0.0.1:$2"
  env MUBIX_SERVICE="$serviceUrl" MUBIX_DEMO_ACCOUNTS="$work/accounts.txt" "${@:3}" \
    build/tools/demo-service/demo-service >/dev/null 2>"$1" &
  service=$!
  pids+=("$service")
  awaitService "$service" "$1" "$2"
}

# Ends the processes the probe started (their pids in pids) when the probe ends.
stopStartedOnExit() {
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
}

# An X server of the probe's own, numbered by the server unless PROBE_DISPLAY names one, and a
# session bus of its own for the application's MPRIS service; both are added to pids.
startDisplayAndBus() {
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
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
  pids+=("$(cat "$work/bus.pid")")
  DBUS_SESSION_BUS_ADDRESS="$(cat "$work/bus")"
  export DBUS_SESSION_BUS_ADDRESS
}

# The play state over MPRIS and the seconds its answer took: "Playing 0.02", or "none 30.0".
mprisState() {
  local start state
  start=$(date +%s.%N)
  state=$(dbus-send --session --print-reply=literal --reply-timeout=30000 --dest=org.mpris.MediaPlayer2.mubixHD \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player \
    string:PlaybackStatus 2>/dev/null | awk '{ print $NF }') || true
  printf '%s %s' "${state:-none}" "$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')"
}
