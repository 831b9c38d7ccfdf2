#!/usr/bin/env bash
# The list the README's push-send example opens is one the demo service fills with songs: the
# demo service, started on a port it picks, is asked for that list's first page as the
# application asks for it.
#   readme_list_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
service=""
cleanup() {
  [ -z "$service" ] || { kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

list=$(grep -o 'push-send --list [0-9]*' "$source_dir/README.md" | head -n 1 | awk '{ print $3 }')
[ -n "$list" ] || { echo "FAILED: the README names no list for push-send"; exit 1; }

MUBIX_SERVICE=http://127.0.0.1:0 MUBIX_DEMO_ACCOUNTS="$work/accounts.txt" \
  "$build_dir/tools/demo-service/demo-service" >/dev/null 2>"$work/service.log" &
service=$!
port=""
for _ in $(seq 1200); do
  port=$(sed -n 's/^demo-service: serving .* at http:\/\/127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/service.log")
  [ -n "$port" ] && break
  kill -0 "$service" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAILED: the demo service did not start:"; cat "$work/service.log"; exit 1; }

exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /new/app/i/quku.php?cmd=107&cid=%s&ctype=2&page=1&pagesize=30 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' \
  "$list" >&3
answer=$(cat <&3)
songs=$( (grep -o '"hash":"[0-9a-f]\{32\}"' <<<"$answer" || true) | wc -l)
if [ "$songs" = 0 ]; then
  echo "FAILED: the demo service serves the README's list $list without songs"
  exit 1
fi
echo "the README's list $list holds $songs songs"
