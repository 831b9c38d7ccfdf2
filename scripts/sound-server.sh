# shellcheck shell=bash
# Sourced by scripts/run-tests.sh and by the checks that play through a sound server: a sound
# server of the caller's own, with one sink named "null" that plays into nothing at the pace of a
# clock (a null sink), its PulseAudio socket in a folder the caller names. Every program started
# after start_sound_server plays there (PULSE_SERVER), never to the desktop's own server, and never
# starts one of its own (the client configuration turns autospawn off).
#
# The server is PulseAudio where it is installed, else PipeWire with its PulseAudio protocol and
# WirePlumber to link the streams to the sink (a desktop with PipeWire's set, which conflicts with
# PulseAudio). SOUND_SERVER=pulseaudio or SOUND_SERVER=pipewire takes that one whatever is there.
# Either runs as root too (CI runs as root) and needs no session bus.

# The seconds the server is given to answer with its sink as the default before the caller is told
# it failed.
SOUND_SERVER_TIMEOUT=${SOUND_SERVER_TIMEOUT:-10}
sound_server=""

# Starts the server with its socket at DIR/pulse/native, its log at DIR/pulse/server.log, and
# waits until it answers; sets `sound_server` (its pid) and exports PULSE_SERVER and
# PULSE_CLIENTCONFIG. Started again with the same folder after its server was killed, it takes the
# same socket, where the clients that knew the old one look for it. Returns 1, saying why and with
# the server's log, when the server does not answer within SOUND_SERVER_TIMEOUT seconds.
start_sound_server() { # dir
  local dir="$1/pulse" kind
  kind=$(sound_server_kind) || return 1
  sound_server_tools_present "$kind" || return 1
  mkdir -p "$dir/state"
  chmod 700 "$dir"
  printf 'autospawn = no\nenable-shm = no\ncookie-file = %s\n' "$dir/state/cookie" >"$dir/client.conf"
  export PULSE_SERVER="unix:$dir/native" PULSE_CLIENTCONFIG="$dir/client.conf"
  # Either runs in the foreground, as the caller's child, and is told to end when the process that
  # started it ends, whatever ends that (setpriv --pdeathsig): a run that is killed leaves no
  # server behind. Its state stays in the folder, out of the home. Neither real-time scheduling nor
  # a session bus is asked for: there may be none.
  "start_$kind" "$dir" >>"$dir/server.log" 2>&1 </dev/null &
  sound_server=$!
  local until=$((SECONDS + SOUND_SERVER_TIMEOUT))
  while [ "$SECONDS" -lt "$until" ] && kill -0 "$sound_server" 2>/dev/null; do
    # The default sink is the null sink once the server is up and, with PipeWire, once its session
    # manager runs (without one no stream would reach the sink).
    [ "$(timeout 2 pactl get-default-sink 2>/dev/null)" = null ] && return 0
    sleep 0.1
  done
  echo "FAILED: the sound server ($kind) did not answer with its null sink as the default within $SOUND_SERVER_TIMEOUT s at $PULSE_SERVER; its log:" >&2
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

# "pulseaudio" or "pipewire": the one SOUND_SERVER names, else PulseAudio where it is installed,
# else PipeWire where it is (PulseAudio's tools then name what is missing).
sound_server_kind() {
  case "${SOUND_SERVER:-}" in
    pulseaudio | pipewire) echo "$SOUND_SERVER" ;;
    "")
      if ! command -v pulseaudio >/dev/null && command -v pipewire >/dev/null; then echo pipewire; else echo pulseaudio; fi ;;
    *)
      echo "FAILED: SOUND_SERVER is '$SOUND_SERVER'; it names pulseaudio or pipewire" >&2
      return 1 ;;
  esac
}

sound_server_tools_present() { # kind
  local tool packages="pulseaudio, pulseaudio-utils" tools="pulseaudio pactl"
  [ "$1" = pulseaudio ] || { packages="pipewire, pipewire-pulse, wireplumber, pulseaudio-utils"; tools="pipewire wireplumber pactl"; }
  for tool in $tools; do
    command -v "$tool" >/dev/null || {
      echo "FAILED: $tool is missing: scripts/setup.sh installs it ($packages), unless a package" \
        "installed here conflicts with it, which it then names" >&2
      return 1
    }
  done
}

# PulseAudio, with none of the system's configuration (-n: no card, no desktop modules), only the
# two modules named. The socket takes any client of the user, without the cookie: the folder is
# the user's alone. PulseAudio warns when run as root outside its system mode, but a server of a
# user's own mode started by hand works.
start_pulseaudio() { # dir
  local dir="$1"
  HOME="$dir/state" PULSE_STATE_PATH="$dir/state" PULSE_RUNTIME_PATH="$dir" DBUS_SESSION_BUS_ADDRESS=disabled: \
    exec setpriv --pdeathsig TERM -- pulseaudio -n --daemonize=no --use-pid-file=no --system=no \
    --exit-idle-time=-1 --disable-shm=yes --realtime=no --high-priority=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=null rate=48000"
}

# PipeWire, with a configuration of its own in the folder (none of the system's: no card, no
# Bluetooth, no camera): its own socket there, the PulseAudio protocol in the same process, a null
# sink clocked by a timer, and WirePlumber, started by it, with only what links streams to the
# default sink. WirePlumber ends when its server does (it is disconnected).
start_pipewire() { # dir
  local dir="$1"
  sound_server_pipewire_config "$dir"
  exec env -u PIPEWIRE_REMOTE -u PIPEWIRE_CORE -u PIPEWIRE_CONFIG_DIR -u PIPEWIRE_CONFIG_NAME \
    HOME="$dir/state" XDG_RUNTIME_DIR="$dir" PIPEWIRE_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir" \
    XDG_CONFIG_HOME="$dir/state" XDG_STATE_HOME="$dir/state" WIREPLUMBER_CONFIG_DIR="$dir" \
    DBUS_SESSION_BUS_ADDRESS=disabled: DBUS_SYSTEM_BUS_ADDRESS=disabled: \
    setpriv --pdeathsig TERM -- pipewire -c "$dir/sound-server.conf"
}

# The configurations of PipeWire's server and of its session manager, written into the folder.
sound_server_pipewire_config() { # dir
  local dir="$1"
  cat >"$dir/sound-server.conf" <<CONF
context.properties = {
  core.daemon = true
  core.name = pipewire-0
  support.dbus = false
  default.clock.rate = 48000
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-spa-node-factory }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-access args = { } }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
  { name = libpipewire-module-session-manager }
  # A recording is handed over every 100 ms, as PulseAudio does, not every 2 s (PipeWire's
  # default), which held what a sink's monitor heard for 2 s.
  { name = libpipewire-module-protocol-pulse
    args = { server.address = [ "unix:$dir/native" ] pulse.default.frag = 4800/48000 } }
]
context.objects = [
  { factory = spa-node-factory
    args = { factory.name = support.node.driver node.name = Dummy-Driver node.group = pipewire.dummy
             priority.driver = 20000 } }
  { factory = spa-node-factory
    args = { factory.name = support.node.driver node.name = Freewheel-Driver node.group = pipewire.freewheel
             priority.driver = 19000 node.freewheel = true } }
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = "null" node.description = "Null sink"
             media.class = Audio/Sink audio.position = [ FL FR ] audio.rate = 48000
             monitor.channel-volumes = true } }
]
context.exec = [
  { path = "wireplumber" args = "-c sound-server-session.conf" }
]
CONF
  cat >"$dir/sound-server-session.conf" <<'CONF'
context.properties = {
  log.level = 2
  support.dbus = false
  wireplumber.script-engine = lua-scripting
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-session-manager }
]
wireplumber.components = [
  { name = libwireplumber-module-lua-scripting, type = module }
  { name = sound-server-session.lua, type = config/lua }
]
CONF
  # The clients' access, the default sink (nothing of it kept), and the policy that links every
  # stream to the default sink or to the one it names (a monitor's recording to that sink).
  cat >"$dir/sound-server-session.lua" <<'CONF'
local policy = { ["move"] = true, ["follow"] = true, ["filter.forward-format"] = false,
                 ["audio.no-dsp"] = false, ["duck.level"] = 0.3 }
components = {
  { "libwireplumber-module-metadata", type = "module" },
  { "access/access-default.lua", type = "script/lua", args = { rules = {} } },
  { "libwireplumber-module-default-nodes", type = "module", args = { ["use-persistent-storage"] = false } },
  { "libwireplumber-module-si-node", type = "module" },
  { "libwireplumber-module-si-audio-adapter", type = "module" },
  { "libwireplumber-module-si-standard-link", type = "module" },
  { "libwireplumber-module-si-audio-endpoint", type = "module" },
  { "libwireplumber-module-default-nodes-api", type = "module" },
  { "create-item.lua", type = "script/lua", args = policy },
  { "policy-node.lua", type = "script/lua", args = policy },
}
CONF
}
