# shellcheck shell=bash
# Sourced by scripts/run-tests.sh and by the checks that play through a sound server: a PulseAudio
# server of the caller's own, with one sink that plays into nothing at the pace of a sound card
# (a null sink), its socket in a folder the caller names. Every program started after
# start_sound_server plays there (PULSE_SERVER), never to the desktop's own server, and never
# starts one of its own (the client configuration turns autospawn off).
#
# It runs as root too (CI runs as root): PulseAudio warns then that it is not meant for root
# outside its system mode, but a server of a user's own mode started by hand works.

# The seconds the server is given to answer (`pactl info`) before the caller is told it failed.
SOUND_SERVER_TIMEOUT=${SOUND_SERVER_TIMEOUT:-10}
sound_server=""

# Starts the server with its socket at DIR/pulse/native, its log at DIR/pulse/server.log, and
# waits until it answers; sets `sound_server` (its pid) and exports PULSE_SERVER and
# PULSE_CLIENTCONFIG. Started again with the same folder after its server was killed, it takes the
# same socket, where the clients that knew the old one look for it. Returns 1, saying why and with
# the server's log, when the server does not answer within SOUND_SERVER_TIMEOUT seconds.
start_sound_server() { # dir
  local dir="$1/pulse" tool
  for tool in pulseaudio pactl; do
    command -v "$tool" >/dev/null || {
      echo "FAILED: $tool is missing: scripts/setup.sh installs it (pulseaudio, pulseaudio-utils), unless a package" \
        "installed here conflicts with it, which it then names" >&2
      return 1
    }
  done
  mkdir -p "$dir/state"
  chmod 700 "$dir"
  printf 'autospawn = no\nenable-shm = no\ncookie-file = %s\n' "$dir/state/cookie" >"$dir/client.conf"
  export PULSE_SERVER="unix:$dir/native" PULSE_CLIENTCONFIG="$dir/client.conf"
  # -n: none of the system's configuration (no card, no desktop modules), only the two modules
  # named. The socket takes any client of the user, without the cookie: the folder is the user's
  # alone. Its state (the cookie, what it remembers of streams) stays in the folder, out of the
  # home. It runs in the foreground, as the caller's child, and is told to end when the process
  # that started it ends, whatever ends that (setpriv --pdeathsig): a run that is killed leaves no
  # server behind. Neither real-time scheduling nor a session bus is asked for: there may be none.
  HOME="$dir/state" PULSE_STATE_PATH="$dir/state" PULSE_RUNTIME_PATH="$dir" DBUS_SESSION_BUS_ADDRESS=disabled: \
    setpriv --pdeathsig TERM -- pulseaudio -n --daemonize=no --use-pid-file=no --system=no \
    --exit-idle-time=-1 --disable-shm=yes --realtime=no --high-priority=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=null rate=48000" >>"$dir/server.log" 2>&1 </dev/null &
  sound_server=$!
  local until=$((SECONDS + SOUND_SERVER_TIMEOUT))
  while [ "$SECONDS" -lt "$until" ] && kill -0 "$sound_server" 2>/dev/null; do
    timeout 2 pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAILED: the sound server (PulseAudio) did not answer within $SOUND_SERVER_TIMEOUT s at $PULSE_SERVER; its log:" >&2
  sed 's/^/  /' "$dir/server.log" >&2
  end_sound_server
  return 1
}

# Ends the server (SIGTERM, SIGKILL after 5 s) and waits for it.
end_sound_server() {
  [ -n "$sound_server" ] || return 0
  kill -TERM "$sound_server" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$sound_server" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$sound_server" 2>/dev/null || true
  wait "$sound_server" 2>/dev/null || true
  sound_server=""
}
