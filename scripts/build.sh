#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, ccache when present). Targets may be
# named to build only those; JOBS caps the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths inside the checkout are hashed relative to it, so any clone shares one cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j "${JOBS:-$(nproc)}" "${targets[@]}"
