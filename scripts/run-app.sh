#!/usr/bin/env bash
# Installs what is missing, builds the application, the demo service and push-send (not the tests
# and benchmarks), and runs the application against the demo service.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh mubixHD demo-service push-send
if [ -x build/tools/demo-service/demo-service ]; then
  build/tools/demo-service/demo-service &
  demo=$!
  trap 'kill $demo 2>/dev/null || true' EXIT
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
