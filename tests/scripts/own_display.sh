# shellcheck shell=bash
# Sourced by the checks that need an X screen of their own: it makes their temporary folder
# (`work`) and ends the screen and removes the folder when they exit.
server=""
work=$(mktemp -d)

# Starts Xvfb on a free number at the given depth (bits a pixel) and sets `display` and `server`:
# Xvfb picks the number and writes it to the descriptor given. It never resets: a server resets when
# its last client leaves and closes every connection still being set up, so an application that
# connected as a probe of xdotool's ended failed with "could not connect to display" (10 of 2,400
# connections beside a loop of short clients, none with -noreset).
start_own_display() {
  local depth="$1"
  command -v Xvfb >/dev/null || { echo "FAILED: Xvfb is missing (scripts/setup.sh installs it)"; exit 1; }
  exec 3>"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "1100x800x$depth" >"$work/xvfb.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(head -n 1 "$work/display")"
  [ "$display" != ":" ] || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
}

end_own_display() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  server=""
}

trap 'end_own_display; rm -rf "$work"' EXIT
