#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, ccache when present). Targets may be
# named to build only those; JOBS caps the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths inside the checkout are hashed relative to it, so any clone shares one cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# Configuring takes seconds. A build folder already configured for this build type configures
# itself again when a build file changes (Ninja reruns CMake), so it is configured here only when
# new or of another build type.
type="${BUILD_TYPE:-RelWithDebInfo}"
if [ ! -f build/build.ninja ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi
# Ninja itself: through `cmake --build` a build with nothing to do took a third longer.
ninja -C build -j "${JOBS:-$(nproc)}" "$@"
