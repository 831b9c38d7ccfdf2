#!/usr/bin/env bash
# Installs what is missing, builds the application, the demo service and push-send (not the tests
# and benchmarks), and runs the application against the demo service.
set -euo pipefail
cd "$(dirname "$0")/.."

# The window needs a display (a platform of Qt's that shows none, such as offscreen, is the
# user's choice). Without one Qt ends the application at its start, which a new machine met only
# after the whole install and build.
case "${QT_QPA_PLATFORM:-}" in
  offscreen* | minimal* | linuxfb* | eglfs* | vnc* | vkkhrdisplay*) ;;
  *)
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "scripts/run-app.sh: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
      if command -v xvfb-run >/dev/null; then
        echo "Run it in a desktop session, or on a virtual display: xvfb-run -a scripts/run-app.sh" >&2
      else
        echo "Run it in a desktop session, or on a virtual display (scripts/setup.sh installs xvfb-run):" >&2
        echo "  scripts/setup.sh && xvfb-run -a scripts/run-app.sh" >&2
      fi
      exit 1
    fi
    ;;
esac

scripts/setup.sh

demo_service=build/tools/demo-service/demo-service
demo=""
trap '[ -z "$demo" ] || kill $demo 2>/dev/null || true' EXIT
start_demo_service() {
  "$demo_service" &
  demo=$!
  demo_started="$(stat -c %.9Y.%s "$demo_service")"
}
# The service of the last build starts beside this build (its start takes seconds, a build with
# nothing to do one); the build's own, if it made a new one, replaces it.
[ ! -x "$demo_service" ] || start_demo_service
scripts/build.sh mubixHD demo-service push-send
if [ -x "$demo_service" ] && { [ -z "$demo" ] || [ "$(stat -c %.9Y.%s "$demo_service")" != "$demo_started" ]; }; then
  if [ -n "$demo" ]; then
    kill $demo 2>/dev/null || true
    wait $demo 2>/dev/null || true
  fi
  start_demo_service
fi

if [ -n "$demo" ]; then
  # The service makes its songs (or reads those it kept) before it listens; the application asks
  # it at once.
  hostport=${MUBIX_SERVICE:-http://127.0.0.1:8090}
  hostport=${hostport#http://}
  hostport=${hostport%%/*}
  [[ $hostport == *:* ]] || hostport=$hostport:80
  for _ in $(seq 200); do
    kill -0 $demo 2>/dev/null || break
    (exec 3<>"/dev/tcp/${hostport%:*}/${hostport##*:}") 2>/dev/null && break
    sleep 0.05
  done
fi
build/mubixHD "$@"
