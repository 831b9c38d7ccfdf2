#!/usr/bin/env bash
# Fails when a plugin of build/plugins needs a symbol that neither the application's executable
# exports nor a library loaded with it or with the plugin defines: the plugin would not load
# (QPluginLoader logs it and the application goes on without pages, sound devices or the upload
# server). The executable holds the application's libraries' code itself and exports none of it
# unless asked to, so a plugin that calls into the platform layer needs its names exported.
#   plugin_symbols_check.sh BUILD_DIR
set -euo pipefail
build_dir=$1
executable=$build_dir/mubixHD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The dynamic symbols the files define, without their version (one nm for all: a process for each
# of the hundred-odd libraries took a minute on a busy machine).
defined() { nm -D --with-symbol-versions --defined-only "$@" 2>/dev/null | awk 'NF >= 3 { print $NF }' | sed 's/@.*//'; }
libraries() { ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'; }

plugins=("$build_dir"/plugins/*.so)
if [ ! -e "${plugins[0]}" ]; then
  echo "FAILED: no plugin in $build_dir/plugins"
  exit 1
fi
status=0
for plugin in "${plugins[@]}"; do
  mapfile -t loaded < <({ libraries "$executable"; libraries "$plugin"; } | sort -u)
  defined "$executable" "${loaded[@]}" | sort -u >"$work/defined"
  # Weak references may stay unbound.
  nm -D --with-symbol-versions --undefined-only "$plugin" | awk '$1 == "U" { print $2 }' | sed 's/@.*//' |
    sort -u >"$work/needed"
  missing=$(comm -23 "$work/needed" "$work/defined")
  if [ -n "$missing" ]; then
    echo "FAILED: $(basename "$plugin") needs what the application does not give it:"
    c++filt <<<"$missing" | head -20
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "every plugin finds all it needs in the application and the libraries loaded with them"
exit "$status"
