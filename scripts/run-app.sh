#!/usr/bin/env bash
# Installs what is missing, builds, and runs the application against the demo service.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/tools/demo-service/demo-service ]; then
  build/tools/demo-service/demo-service &
  demo=$!
  trap 'kill $demo 2>/dev/null || true' EXIT
fi
build/mubixHD "$@"
