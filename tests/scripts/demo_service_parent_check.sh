#!/usr/bin/env bash
# The demo service started by scripts/run-app.sh (MUBIX_DEMO_PARENT) ends with the process that
# started it, which the script has become the application: also when it ends without a word (a
# crash, SIGKILL), and at once when it had ended before the service asked to follow it.
#   demo_service_parent_check.sh DEMO_SERVICE
set -uo pipefail
service=$1
work=$(mktemp -d)
parent=""
cleanup() {
  [ -z "$parent" ] || kill -KILL "$parent" 2>/dev/null
  [ ! -s "$work/service.pid" ] || kill -KILL "$(cat "$work/service.pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_DATA_HOME="$work/data" MUBIX_SERVICE=http://127.0.0.1:0
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Whether process pid has ended (gone, or a zombie no one has reaped yet).
ended() { [ ! -e "/proc/$1/stat" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }

# A parent that becomes another program, as the script becomes the application, and then dies
# without a word: the service follows it. It writes the port it listens on to the descriptor
# MUBIX_DEMO_BOUND_FD names (the script waits for that before it becomes the application).
bash -c 'MUBIX_DEMO_PARENT=$$ MUBIX_DEMO_BOUND_FD=3 "$1" >/dev/null 2>"$2/service.log" 3>"$2/bound" &
  echo $! >"$2/service.pid"; exec sleep 600' _ "$service" "$work" &
parent=$!
for _ in $(seq 100); do [ -s "$work/service.pid" ] && break; sleep 0.05; done
pid=$(cat "$work/service.pid")
# Until the service serves (it asks to follow its parent before it loads its routes).
for _ in $(seq 300); do grep -q "serving" "$work/service.log" 2>/dev/null && break; ended "$pid" && break; sleep 0.1; done
ended "$pid" && fail "the service ended before its parent: $(cat "$work/service.log")"
bound=$(cat "$work/bound" 2>/dev/null || true)
grep -q "at http://127.0.0.1:$bound," "$work/service.log" && [ "$bound" -gt 0 ] ||
  fail "the service did not write the port it serves on ($(cat "$work/service.log")) to MUBIX_DEMO_BOUND_FD: '$bound'"
kill -KILL "$parent"
wait "$parent" 2>/dev/null
parent=""
for _ in $(seq 100); do ended "$pid" && break; sleep 0.1; done
ended "$pid" || fail "the service was still running 10 s after its parent ended"

# A parent that had ended already: the service is not wanted, and ends at once, well.
said=$(MUBIX_DEMO_PARENT=1 timeout 10 "$service" 2>&1 >/dev/null)
status=$?
[ "$status" = 0 ] || fail "the service of a parent gone ended with status $status: $said"
[[ $said == *"has ended"* ]] || fail "the service of a parent gone did not say why it ended: $said"

# A word that no one reads any more (scripts/run-app.sh may have read an older one and gone on)
# fails its write, and the service serves on.
exec {unread}> >(:)
wait $! 2>/dev/null # its reader has ended: the pipe has none
MUBIX_DEMO_BOUND_FD=3 "$service" >/dev/null 2>"$work/unread.log" 3>&$unread &
quiet=$!
exec {unread}>&-
for _ in $(seq 300); do grep -q "serving" "$work/unread.log" 2>/dev/null && break; ended "$quiet" && break; sleep 0.1; done
sleep 0.2
if ended "$quiet"; then
  fail "a word no one read ended the service: $(cat "$work/unread.log")"
else
  kill "$quiet"
fi
wait "$quiet" 2>/dev/null

[ "$failures" = 0 ] && echo "demo service parent: every check passed"
exit "$((failures > 0))"
