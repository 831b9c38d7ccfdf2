#!/usr/bin/env bash
# The application under a display server that goes away, on a session bus: it ends at once with
# the status Qt gives it, without a crash on its way out, and leaves no lock in its home.
#   display_gone_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
source "$(dirname "$0")/own_display.sh"
command -v dbus-run-session >/dev/null || { echo "FAILED: dbus-run-session is missing (scripts/setup.sh installs it)"; exit 1; }
start_own_display 24

# Inside its own session bus: the application connects to the display and takes its home's lock
# (after its connection to the display is made), then the display goes.
export DISPLAY="$display" QT_QPA_PLATFORM=xcb MUBIX_HOME="$work/home" MUBIX_SERVICE=http://127.0.0.1:9 \
  XDG_RUNTIME_DIR="$work" BUILD_DIR="$build_dir" WORK="$work" SERVER="$server"
dbus-run-session -- bash -c '
  "$BUILD_DIR/mubixHD" >"$WORK/app.log" 2>&1 &
  app=$!
  started=no
  for _ in $(seq 600); do
    [ -e "$MUBIX_HOME/mubixHD.lock" ] && { started=yes; break; }
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  echo "$started" >"$WORK/started"
  sleep 1
  kill "$SERVER"
  gone=$(date +%s%N)
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    echo "FAILED: the application was still running 10 s after its display went"
    kill -KILL "$app"
  fi
  status=0
  wait "$app" || status=$?
  echo "$status $(( ($(date +%s%N) - gone) / 1000000 ))" >"$WORK/ended"
'
server=""
read -r status ms <"$work/ended"
if [ "$(cat "$work/started")" != yes ]; then
  echo "FAILED: the application did not start (status $status); its log's end:"
  tail -n 20 "$work/app.log"
  exit 1
fi
failures=0
if [ "$status" -gt 128 ]; then
  echo "FAILED: the application ended by signal $((status - 128)) after its display went; its log's end:"
  tail -n 20 "$work/app.log"
  failures=1
fi
if [ "$ms" -gt 5000 ]; then
  echo "FAILED: the application took $ms ms to end after its display went"
  failures=1
fi
left=$(find "$work/home" "$work" -maxdepth 1 -name '*.lock' 2>/dev/null | head -n 3)
if [ -n "$left" ]; then
  echo "FAILED: the application left its lock: $left"
  failures=1
fi
[ "$failures" = 0 ] || exit 1
echo "display_gone_check: ended with status $status, $ms ms after the display went"
