#!/usr/bin/env bash
# The application whose window another X client destroys (`xdotool windowclose`, no window manager
# between): it quits as on a close of its window, through its whole end (status 0, the end's log
# line, no lock left in its home), where it lived on without a window.
#   window_destroyed_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
source "$(dirname "$0")/own_display.sh"
command -v xdotool >/dev/null || { echo "FAILED: xdotool is missing (scripts/setup.sh installs it)"; exit 1; }
command -v dbus-run-session >/dev/null || { echo "FAILED: dbus-run-session is missing (scripts/setup.sh installs it)"; exit 1; }
start_own_display 24

export DISPLAY="$display" QT_QPA_PLATFORM=xcb MUBIX_HOME="$work/home" MUBIX_SERVICE=http://127.0.0.1:9 \
  XDG_RUNTIME_DIR="$work" BUILD_DIR="$build_dir" WORK="$work"
dbus-run-session -- bash -c '
  "$BUILD_DIR/mubixHD" >"$WORK/app.log" 2>&1 &
  app=$!
  window=""
  for _ in $(seq 600); do
    if [ -e "$MUBIX_HOME/mubixHD.lock" ]; then
      for w in $(xdotool search --pid "$app" --name mubixHD 2>/dev/null); do
        xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 1024x768" && { window=$w; break; }
      done
      [ -n "$window" ] && break
    fi
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  echo "${window:-none}" >"$WORK/window"
  [ -z "$window" ] || xdotool windowclose "$window"
  # A bound only for the failure: an application that does not quit waits for ever.
  for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  ended=yes
  if kill -0 "$app" 2>/dev/null; then
    ended=no
    kill -KILL "$app"
  fi
  status=0
  wait "$app" || status=$?
  echo "$ended $status" >"$WORK/ended"
'
read -r ended status <"$work/ended"
if [ "$(cat "$work/window")" = none ]; then
  echo "FAILED: the application showed no window (status $status); its log's end:"
  tail -n 20 "$work/app.log"
  exit 1
fi
failures=0
if [ "$ended" != yes ]; then
  echo "FAILED: the application lived on after its window was destroyed"
  failures=1
elif [ "$status" != 0 ]; then
  echo "FAILED: the application ended with status $status after its window was destroyed; its log's end:"
  tail -n 20 "$work/app.log"
  failures=1
elif ! grep -q "Quitting" "$work/app.log"; then
  echo "FAILED: the application ended without its end; its log's end:"
  tail -n 20 "$work/app.log"
  failures=1
fi
left=$(find "$work/home" -maxdepth 1 -name '*.lock' 2>/dev/null | head -n 3)
if [ -n "$left" ]; then
  echo "FAILED: the application left its lock: $left"
  failures=1
fi
[ "$failures" = 0 ] || exit 1
echo "window_destroyed_check: the application quit with status 0 once its window was destroyed"
