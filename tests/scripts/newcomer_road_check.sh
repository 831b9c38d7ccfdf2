#!/usr/bin/env bash
# The scripts of the README's first command, each run in a checkout of stubs: setup.sh asks dpkg
# once about every package and installs only what is missing; build.sh configures only a build
# folder that is new or of another build type; run-app.sh builds push-send beside the
# application and the demo service, and hands its arguments to the application.
#   newcomer_road_check.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Commands the scripts call, as stubs that note each call in $work/calls.
mkdir -p "$work/bin"
# dpkg-query answers as dpkg does on a machine that has never heard of the missing packages: their
# lines are left out, each is named on stderr, and it exits 1 (all of them, on a fresh machine).
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$CALLS"
format=""
unknown=0
for arg in "$@"; do
  case "$arg" in
    -W) ;;
    -f=* | --showformat=*) format=${arg#*=} ;;
    *) if [[ " $MISSING " == *" $arg "* || $MISSING == all ]]; then
         echo "dpkg-query: no packages found matching $arg" >&2
         unknown=1
         continue
       fi
       case "$format" in
         *Status-Abbrev*) printf 'ii  %s\n' "$arg" ;;
         *) printf 'install ok installed' ;;
       esac ;;
  esac
done
exit "$unknown"
STUB
# apt-get notes what it is asked; FAIL_APT makes it fail as an unreachable mirror does.
printf '#!/usr/bin/env bash\necho "apt-get $*" >>"$CALLS"\n[ -z "${FAIL_APT:-}" ] || { echo "E: Failed to fetch" >&2; exit 100; }\n' >"$work/bin/apt-get"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/usr/bin/env bash\necho "cmake $*" >>"$CALLS"\n' >"$work/bin/cmake"
printf '#!/usr/bin/env bash\necho "ninja $*" >>"$CALLS"\n' >"$work/bin/ninja"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" CALLS="$work/calls"

calls() { grep -c "^$1" "$CALLS" || true; }

# setup.sh with nothing missing, then with two packages missing.
: >"$CALLS"
MISSING="" bash "$source_dir/scripts/setup.sh" >/dev/null
[ "$(calls dpkg-query)" = 1 ] || fail "setup.sh asked dpkg $(calls dpkg-query) times with nothing missing, not once"
[ "$(calls apt-get)" = 0 ] || fail "setup.sh ran apt-get with nothing missing"
: >"$CALLS"
MISSING="xdotool mpv" bash "$source_dir/scripts/setup.sh" >/dev/null 2>&1 ||
  fail "setup.sh failed when dpkg knew none of two packages"
grep -qx "apt-get install -y -q --no-install-recommends mpv xdotool" "$CALLS" ||
  fail "setup.sh did not install exactly the two missing packages: $(grep install "$CALLS" || echo none)"
# A fresh machine: dpkg knows none of them; every one is installed and the script goes on.
: >"$CALLS"
if (MISSING=all bash "$source_dir/scripts/setup.sh" >/dev/null 2>&1 && echo "went on" >>"$CALLS"); then :; else
  fail "setup.sh failed on a machine where dpkg knows none of the packages"
fi
packages=$(sed -n '/^packages=(/,/^)/p' "$source_dir/scripts/setup.sh" | sed 's/#.*//' | tr -s ' \n' '\n' | grep -v '^packages=($\|^)$\|^$' | sort)
asked=$(grep "^apt-get install" "$CALLS" | tr ' ' '\n' | grep -v '^apt-get$\|^install$\|^-' | sort || true)
[ -n "$packages" ] && [ "$packages" = "$asked" ] ||
  fail "setup.sh on a fresh machine did not ask for every package: $(grep install "$CALLS" || echo none)"
grep -qx "went on" "$CALLS" || fail "setup.sh did not go on after installing"
# A failing step says which one failed.
: >"$CALLS"
if said=$(FAIL_APT=1 MISSING="mpv" bash "$source_dir/scripts/setup.sh" 2>&1 >/dev/null); then
  fail "setup.sh succeeded while apt-get failed"
elif [[ $said != *"apt-get"*"failed"* ]]; then
  fail "setup.sh failed without saying what failed: $said"
fi

# build.sh in a new folder, in one configured for its build type, and in one of another type.
checkout="$work/checkout"
mkdir -p "$checkout/scripts"
cp "$source_dir/scripts/build.sh" "$checkout/scripts/"
configures() {
  : >"$CALLS"
  (cd "$checkout" && bash scripts/build.sh mubixHD >/dev/null)
  calls "cmake -S"
}
[ "$(configures)" = 1 ] || fail "build.sh did not configure a new build folder"
mkdir -p "$checkout/build"
touch "$checkout/build/build.ninja"
echo "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo" >"$checkout/build/CMakeCache.txt"
[ "$(configures)" = 0 ] || fail "build.sh configured a build folder configured already"
grep -qx "ninja -C build -j [0-9]* mubixHD" "$CALLS" || fail "build.sh did not build: $(cat "$CALLS")"
echo "CMAKE_BUILD_TYPE:STRING=Debug" >"$checkout/build/CMakeCache.txt"
[ "$(configures)" = 1 ] || fail "build.sh did not configure a build folder of another build type"

# run-app.sh with stubs for the scripts it runs and the programs it starts: a service that ends
# at once (the script then waits no further) and an application that notes its arguments.
road="$work/road"
mkdir -p "$road/scripts" "$road/build/tools/demo-service"
cp "$source_dir/scripts/run-app.sh" "$road/scripts/"
printf '#!/usr/bin/env bash\n' >"$road/scripts/setup.sh"
printf '#!/usr/bin/env bash\necho "build.sh $*" >>"$CALLS"\n' >"$road/scripts/build.sh"
printf '#!/usr/bin/env bash\n' >"$road/build/tools/demo-service/demo-service"
printf '#!/usr/bin/env bash\necho "mubixHD $*" >>"$CALLS"\n' >"$road/build/mubixHD"
chmod +x "$road/scripts/"*.sh "$road/build/mubixHD" "$road/build/tools/demo-service/demo-service"
: >"$CALLS"
bash "$road/scripts/run-app.sh" --from-check >/dev/null
for target in mubixHD demo-service push-send; do
  grep -q "^build.sh.* $target\( \|$\)" "$CALLS" || fail "run-app.sh does not build $target: $(grep build.sh "$CALLS")"
done
grep -qx "mubixHD --from-check" "$CALLS" || fail "run-app.sh did not start the application with its arguments"

[ "$failures" = 0 ] && echo "newcomer road: every check passed"
exit "$((failures > 0))"
