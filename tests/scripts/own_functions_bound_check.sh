#!/usr/bin/env bash
# Fails when a shared library of the application calls one of its own functions through the
# loader: linked with -Bsymbolic-functions, such calls are bound when the library is linked, and
# the loader looks up by name, at the start and at each first call, only what the library takes
# from other libraries.
#   own_functions_bound_check.sh <library>
set -euo pipefail
library=$1
defined=$(readelf --dyn-syms -W "$library" | awk '$4 == "FUNC" && $7 != "UND" { print $8 }' | sort -u)
called=$(readelf -rW "$library" | awk '$3 == "R_X86_64_JUMP_SLOT" { print $5 }' | sort -u)
own=$(comm -12 <(printf '%s\n' "$defined") <(printf '%s\n' "$called"))
if [ -n "$own" ]; then
  echo "$library calls $(wc -l <<<"$own") functions of its own through the loader, such as:"
  head -5 <<<"$own"
  exit 1
fi
echo "$library binds its calls to its own functions"
