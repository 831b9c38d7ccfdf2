#!/usr/bin/env bash
# A stop signal that comes before the main loop runs ends the application with status 0, as one
# that comes later does, and at once: while it connects to its display (which may never answer:
# here its server is stopped, so it takes the connection and says nothing), and while a start
# refused by the instance that holds the home shows why.
#   stop_signal_at_start_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
source "$(dirname "$0")/own_display.sh"
start_own_display 24
# A stopped server would keep the SIGTERM that ends it pending.
trap 'kill -CONT "$server" 2>/dev/null || true; end_own_display; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED ($case): $*"
  failures=1
}

start_app() { # home log
  DISPLAY="$display" QT_QPA_PLATFORM=xcb MUBIX_HOME="$1" MUBIX_SERVICE=http://127.0.0.1:9 \
    XDG_RUNTIME_DIR="$work" "$build_dir/mubixHD" >"$2" 2>&1 &
  app=$!
}

# Waits (up to 10 s) for the process to end; its status in `status`, -1 if it had to be killed.
end_of() { # pid
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"
    wait "$1" 2>/dev/null || true
    status=-1
    return
  fi
  status=0
  wait "$1" || status=$?
}

# Each case: the signal, and what the application is doing when it comes.
for case in "TERM connecting-to-a-silent-display" "INT connecting-to-a-silent-display" \
  "TERM connecting-to-the-display" "TERM refused"; do
  read -r signal moment <<<"$case"
  home="$work/home-$signal-$moment"
  holder=""
  case "$moment" in
    connecting-to-a-silent-display) kill -STOP "$server" ;;
    *) kill -CONT "$server" ;;
  esac
  if [ "$moment" = refused ]; then
    start_app "$home" "$work/holder.log"
    holder=$app
    for _ in $(seq 600); do [ -e "$home/mubixHD.lock" ] && break; sleep 0.05; done
    start_app "$home" "$work/app.log"
    for _ in $(seq 600); do grep -q "already running" "$work/app.log" && break; sleep 0.05; done
  else
    start_app "$home" "$work/app.log"
    # Qt loads its X platform just before it connects to the display.
    for _ in $(seq 500); do
      grep -q libqxcb "/proc/$app/maps" 2>/dev/null && break
      kill -0 "$app" 2>/dev/null || break
      sleep 0.01
    done
  fi
  kill -"$signal" "$app" 2>/dev/null || true
  sent=$(date +%s%N)
  end_of "$app"
  ms=$(( ($(date +%s%N) - sent) / 1000000 ))
  if [ "$status" = -1 ]; then
    fail "the application was still running 10 s after SIG$signal"
  elif [ "$status" != 0 ]; then
    fail "SIG$signal ended the application with status $status; its log's end:"
    tail -n 5 "$work/app.log"
  else
    echo "stop_signal_at_start_check ($case): status 0, $ms ms after SIG$signal"
  fi
  if [ -n "$holder" ]; then
    kill -TERM "$holder"
    end_of "$holder"
    [ "$status" = 0 ] || fail "the instance holding the home ended with status $status"
  fi
  [ -z "$(find "$home" "$work" -maxdepth 1 -name '*.lock' 2>/dev/null | head -n 1)" ] || fail "a lock was left"
done
[ "$failures" = 0 ]
