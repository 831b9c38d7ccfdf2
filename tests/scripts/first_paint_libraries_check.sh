#!/usr/bin/env bash
# The libraries that the application loads with the first call into them, or with a plugin, are
# not loaded for the application on the way to the window's first paint: a call into one of them
# from the first screen's start (a setting decrypted, a picture decoded, a sound device asked for)
# would load it again with every start. The loader names each library it loads, and what needs or
# opens it, in the same stream as the application's "painted" line, so what came before that line
# is what the first paint waited beside. (A library that another library loaded meanwhile needs
# is that library's matter: libcurl's TLS libraries need nettle.)
#   first_paint_libraries_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

later='lib(xml2|nettle|jpeg|avformat|avcodec|swresample|Qt6WebEngine[A-Za-z]*|Qt6Multimedia|cpp-httplib)[.]so'
# A service address that refuses connections: nothing the start asks for leaves the machine.
status=0
HOME="$work/home" TMPDIR="$work" MUBIX_HOME="$work/home" MUBIX_SERVICE=http://127.0.0.1:9 \
  QT_QPA_PLATFORM=offscreen MUBIX_QUIT_ON_FIRST_PAINT=1 LD_DEBUG=files \
  timeout 60 "$build_dir/mubixHD" >"$work/start.log" 2>&1 || status=$?
if ! grep -q '^painted$' "$work/start.log"; then
  echo "FAILED: the application did not paint its window (status $status)"
  tail -20 "$work/start.log"
  exit 1
fi
before=$(sed '/^painted$/q' "$work/start.log" | grep -E "file=[^ ]*$later" |
  grep -E "(needed|loaded) by [^ ]*(mubixHD|libmubix_[a-z]*[.]so)" | sed 's/^ *[0-9]*:[[:space:]]*//' | sort -u || true)
if [ -n "$before" ]; then
  echo "FAILED: loaded before the first paint:"
  echo "$before"
  exit 1
fi
echo "none of the libraries loaded later came before the first paint"
