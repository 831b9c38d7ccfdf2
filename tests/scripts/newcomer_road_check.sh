#!/usr/bin/env bash
# The scripts of the README's first command, each run in a checkout of stubs: setup.sh asks dpkg
# once about every package, and not again until dpkg's database changes, and installs only what is
# missing, through sudo for a user other than root, without questions; build.sh configures only a
# build folder that is new or of another build type; run-app.sh says at once, before any install
# or build, that it needs a display, builds push-send beside the application and the demo
# service, and hands its arguments to the application. It is a POSIX shell script, run by the
# system's small shell (dash on Debian), which starts in half the time bash takes.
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
# Asked about every package (no name given), it lists those INSTALLED_LINES holds, one a line.
if [ "$#" -eq 2 ]; then
  printf '%b' "${INSTALLED_LINES:-}"
  exit 0
fi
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
# apt-get notes what it is asked and whether debconf would ask questions; FAIL_APT makes it fail
# as an unreachable mirror does.
printf '#!/usr/bin/env bash\necho "apt-get $* (frontend ${DEBIAN_FRONTEND:-dialog})" >>"$CALLS"\n[ -z "${FAIL_APT:-}" ] || { echo "E: Failed to fetch" >&2; exit 100; }\n' >"$work/bin/apt-get"
# sudo resets the environment as Debian's does (env_reset), keeping only the path; it notes that
# it was asked. By default the user has a password, which sudo asks for (and is given) except
# with -n. SUDO_REFUSES makes it refuse the user, as for one not in the sudoers file.
# SUDO_NOPASSWD is a cloud image's default user: a locked password, the group sudo's rule (which
# needs a password) and one of its own that needs none; under Debian's default verifypw=all, -v
# asks for the password that user does not have, while a command goes through without one.
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $1" >>"$CALLS"
[ -z "${SUDO_REFUSES:-}" ] || { echo "newbie is not in the sudoers file." >&2; exit 1; }
no_question=""
[ "$1" != -n ] || { no_question=1; shift; }
if [ "$1" = -v ] || { [ -n "$no_question" ] && [ -z "${SUDO_NOPASSWD:-}" ]; }; then
  if [ -n "${SUDO_NOPASSWD:-}" ] || [ -n "$no_question" ]; then
    echo "sudo: a password is required" >&2
    exit 1
  fi
  exit 0
fi
exec env -i PATH="$PATH" CALLS="$CALLS" "$@"
STUB
# id answers as for the user USER_ID names (root when unset).
printf '#!/usr/bin/env bash\n[ "$*" = "-u" ] && { echo "${USER_ID:-0}"; exit 0; }\nexec /usr/bin/id "$@"\n' >"$work/bin/id"
printf '#!/usr/bin/env bash\necho "cmake $*" >>"$CALLS"\n' >"$work/bin/cmake"
printf '#!/usr/bin/env bash\necho "ninja $*" >>"$CALLS"\n' >"$work/bin/ninja"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" CALLS="$work/calls"

calls() { grep -c "^$1" "$CALLS" || true; }

# setup.sh in a checkout of its own (it keeps a stamp of its check in the build folder), against
# a dpkg database of stubs whose changes it watches.
setup_checkout="$work/setup"
mkdir -p "$setup_checkout/scripts" "$work/dpkg"
cp "$source_dir/scripts/setup.sh" "$setup_checkout/scripts/"
export DPKG_ADMINDIR="$work/dpkg"
touch "$DPKG_ADMINDIR/status"
setup() { bash "$setup_checkout/scripts/setup.sh" "$@"; }
dpkg_changes() { touch -d "@$(($(date +%s) + $1))" "$DPKG_ADMINDIR/status"; }

# With nothing missing dpkg is asked once; not again while its database stays as it was.
: >"$CALLS"
MISSING="" setup >/dev/null
[ "$(calls dpkg-query)" = 1 ] || fail "setup.sh asked dpkg $(calls dpkg-query) times with nothing missing, not once"
[ "$(calls apt-get)" = 0 ] || fail "setup.sh ran apt-get with nothing missing"
: >"$CALLS"
MISSING="" setup >/dev/null
[ "$(calls dpkg-query)" = 0 ] || fail "setup.sh asked dpkg again with nothing changed since it found everything"
# A package removed since: dpkg's database is newer than the check (for the rest of the checks,
# which each expect dpkg to be asked, however slow the machine).
dpkg_changes 3600
: >"$CALLS"
MISSING="mpv" setup >/dev/null 2>&1 || fail "setup.sh failed when a package was removed"
grep -q "^apt-get install.* mpv " "$CALLS" || fail "setup.sh did not see a package removed since its last check"
rm -rf "$setup_checkout/build"

# Two packages missing, for root, for another user with a password, and for a cloud image's
# default user (through sudo, which resets the environment): exactly those are installed, and
# apt-get asks nothing.
for user in 0 1000 cloud; do
  : >"$CALLS"
  user_id=${user/cloud/1000}
  nopasswd=""
  [ "$user" != cloud ] || nopasswd=1
  USER_ID=$user_id SUDO_NOPASSWD=$nopasswd MISSING="xdotool mpv" setup >/dev/null 2>&1 ||
    fail "setup.sh failed for user $user when dpkg knew none of two packages"
  grep -qx "apt-get install -y -q --no-install-recommends mpv xdotool (frontend noninteractive)" "$CALLS" ||
    fail "setup.sh for user $user did not install exactly the two missing packages without questions:" \
      "$(grep apt-get "$CALLS" || echo none)"
  if [ "$user_id" = 0 ]; then
    [ "$(calls sudo)" = 0 ] || fail "setup.sh for root ran sudo $(calls sudo) times"
  else
    [ "$(calls "sudo env")" = 2 ] || fail "setup.sh for user $user ran apt-get through sudo $(calls "sudo env") times, not twice"
  fi
done
# Run by root in a checkout of another user's, it leaves no build folder of root's there.
if [ "$(/usr/bin/id -u)" = 0 ]; then
  rm -rf "$setup_checkout/build"
  chown 65534 "$setup_checkout"
  MISSING="" setup >/dev/null || fail "setup.sh failed for root in another user's checkout"
  [ ! -e "$setup_checkout/build" ] || fail "setup.sh made a build folder of root's in another user's checkout"
  chown 0 "$setup_checkout"
fi
# A user that sudo refuses is told to run the set-up as root, and nothing is asked of apt-get.
: >"$CALLS"
if said=$(SUDO_REFUSES=1 USER_ID=1000 MISSING="mpv" setup 2>&1); then
  fail "setup.sh succeeded while sudo refused the user"
elif [[ $said != *"su -c scripts/setup.sh"* ]] || grep -q "^apt-get" "$CALLS"; then
  fail "setup.sh did not say to run it as root when sudo refused: $said"
fi
# The fuzz build's compiler, named to setup.sh by scripts/fuzz.sh, the same way.
: >"$CALLS"
USER_ID=1000 MISSING="clang-14" setup clang-14 libclang-rt-14-dev >/dev/null 2>&1 ||
  fail "setup.sh failed for named packages"
grep -qx "apt-get install -y -q --no-install-recommends clang-14 (frontend noninteractive)" "$CALLS" ||
  fail "setup.sh did not install the missing one of the packages named: $(grep apt-get "$CALLS" || echo none)"
# A fresh machine: dpkg knows none of them; every one is installed and the script goes on.
rm -rf "$setup_checkout/build"
: >"$CALLS"
if (MISSING=all setup >/dev/null 2>&1 && echo "went on" >>"$CALLS"); then :; else
  fail "setup.sh failed on a machine where dpkg knows none of the packages"
fi
packages=$(sed -n '/^packages=(/,/^)/p' "$source_dir/scripts/setup.sh" | sed 's/#.*//' | tr -s ' \n' '\n' | grep -v '^packages=($\|^)$\|^$' | sort)
asked=$(grep "^apt-get install" "$CALLS" | sed 's/ (frontend.*//' | tr ' ' '\n' | grep -v '^apt-get$\|^install$\|^-' | sort || true)
[ -n "$packages" ] && [ "$packages" = "$asked" ] ||
  fail "setup.sh on a fresh machine did not ask for every package: $(grep install "$CALLS" || echo none)"
grep -qx "went on" "$CALLS" || fail "setup.sh did not go on after installing"
# PulseAudio's server is left out, and PipeWire's installed instead (what of it is missing), where
# an installed package conflicts with it (on Debian 12, PipeWire's desktop set: apt-get would
# remove that package) or where PipeWire serves PulseAudio's clients (pipewire-pulse): it is said.
# A package that only breaks older versions of it does not keep it out. Each case: the line of a
# package installed, the packages missing, and what is installed (pulseaudio or pipewire, and the
# packages apt-get is asked for).
for case in "pipewire-audio: pulseaudio, pulseaudio-module-bluetooth, ,|mpv pulseaudio|pipewire|mpv" \
  "pipewire-audio: pulseaudio, pulseaudio-module-bluetooth, ,|mpv pulseaudio wireplumber|pipewire|mpv wireplumber" \
  "pipewire-pulse: , ,|mpv pulseaudio|pipewire|mpv" \
  "pulseaudio-utils: , pulseaudio (<< 14.2-3~),|mpv pulseaudio pipewire-pulse|pulseaudio|mpv pulseaudio"; do
  IFS='|' read -r line missing server expected <<<"$case"
  rm -rf "$setup_checkout/build"
  : >"$CALLS"
  said=$(INSTALLED_LINES="ii  $line\n" MISSING="$missing" setup 2>&1 >/dev/null) ||
    fail "setup.sh failed beside '$line': $said"
  asked=$(grep "^apt-get install" "$CALLS" | sed 's/.*--no-install-recommends //; s/ (frontend.*//' || true)
  [ "$asked" = "$expected" ] ||
    fail "setup.sh beside '$line' without '$missing' installed '$asked', not '$expected'"
  if [ "$server" = pipewire ] && [[ $said != *"pulseaudio is not installed: ${line%%:*}"*"PipeWire's"* ]]; then
    fail "setup.sh beside '$line' did not say why pulseaudio is not installed: '$said'"
  fi
done
# A failing step says which one failed.
rm -rf "$setup_checkout/build"
: >"$CALLS"
if said=$(FAIL_APT=1 MISSING="mpv" setup 2>&1 >/dev/null); then
  fail "setup.sh succeeded while apt-get failed"
elif [[ $said != *"apt-get"*"failed"* ]]; then
  fail "setup.sh failed without saying what failed: $said"
fi
unset DPKG_ADMINDIR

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
# Run by the shell its first line names on Debian, whatever the shell of this check.
posix_sh=$(command -v dash || echo /bin/sh)
run_app() { "$posix_sh" "$road/scripts/run-app.sh" "$@"; }
printf '#!/usr/bin/env bash\necho "setup.sh $*" >>"$CALLS"\n' >"$road/scripts/setup.sh"
printf '#!/usr/bin/env bash\necho "build.sh $*" >>"$CALLS"\n' >"$road/scripts/build.sh"
printf '#!/usr/bin/env bash\n' >"$road/build/tools/demo-service/demo-service"
printf '#!/usr/bin/env bash\necho "mubixHD $*" >>"$CALLS"\n' >"$road/build/mubixHD"
chmod +x "$road/scripts/"*.sh "$road/build/mubixHD" "$road/build/tools/demo-service/demo-service"
: >"$CALLS"
DISPLAY=:98 run_app --from-check >/dev/null
for target in mubixHD demo-service push-send; do
  grep -q "^build.sh.* $target\( \|$\)" "$CALLS" || fail "run-app.sh does not build $target: $(grep build.sh "$CALLS")"
done
grep -qx "mubixHD --from-check" "$CALLS" || fail "run-app.sh did not start the application with its arguments"
# It becomes the application: the user sees the application's status, the service it started is
# told to end with the application's process (the script's own), and what else it started has
# been waited for.
printf '#!/usr/bin/env bash\necho "demo-service parent=${MUBIX_DEMO_PARENT:-}" >>"$CALLS"\n' \
  >"$road/build/tools/demo-service/demo-service"
# Its look for changes lingers after its last word, so that it ends once the script has become the
# application; the application here is not a shell (bash reaps whatever children it is handed,
# which would hide a zombie) but perl, which every Debian system has.
mkdir -p "$work/slow-find"
printf '#!/usr/bin/env bash\necho $$ >>"$FINDS"\n%q "$@"\nexec >&-\nsleep 0.3\n' "$(command -v find)" >"$work/slow-find/find"
chmod +x "$work/slow-find/find"
# What the application stubs below (perl) note of their children that have ended and not been
# waited for.
cat >"$work/zombies.pl" <<'PERL'
sub note_zombies {
    my ($out) = @_;
    for my $file (glob '/proc/[0-9]*/stat') {
        open(my $in, '<', $file) or next;
        my $stat = <$in> // next;
        my ($pid) = $stat =~ /^(\d+)/;
        my ($state, $parent) = (split ' ', substr($stat, rindex($stat, ')') + 2))[0, 1];
        print $out "zombie $pid\n" if $state eq 'Z' && $parent == $$;
    }
}
1;
PERL
export ZOMBIES="$work/zombies.pl"
cat >"$road/build/mubixHD" <<'STUB'
#!/usr/bin/perl
use strict;
use warnings;
my $calls = $ENV{CALLS};
sub said { open(my $in, '<', $calls) or return 0; return grep { /^demo-service/ } <$in>; }
for (1 .. 100) { last if said(); select(undef, undef, undef, 0.05); }
select(undef, undef, undef, 0.6);
open(my $out, '>>', $calls) or die "$calls: $!";
print $out "mubixHD pid=$$ parent-in-env=" . ($ENV{MUBIX_DEMO_PARENT} // '') . "\n";
do $ENV{ZOMBIES} or die "$ENV{ZOMBIES}: $@ $!";
note_zombies($out);
exit 3;
STUB
: >"$CALLS"
status=0
FINDS="$work/finds" PATH="$work/slow-find:$PATH" DISPLAY=:98 run_app >/dev/null || status=$?
[ "$status" = 3 ] || fail "run-app.sh ended with status $status, not the application's 3"
app_pid=$(sed -n 's/^mubixHD pid=\([0-9]*\) .*/\1/p' "$CALLS")
grep -qx "demo-service parent=$app_pid" "$CALLS" ||
  fail "the service was not told to end with the application's process ($app_pid): $(cat "$CALLS")"
grep -qx "mubixHD pid=$app_pid parent-in-env=" "$CALLS" || fail "the application was handed the service's MUBIX_DEMO_PARENT"
[ -s "$work/finds" ] || fail "run-app.sh did not look for changes"
! grep -qxFf <(sed 's/^/zombie /' "$work/finds") "$CALLS" ||
  fail "the application was handed the script's look for changes as a zombie child"
# The application starts once the service listens, which the service says by writing its port on
# the descriptor MUBIX_DEMO_BOUND_FD names (the shell cannot ask the port), and not only when the
# service has ended: the service here takes 0.3 s to bind and lives 3 s.
cat >"$road/build/tools/demo-service/demo-service" <<'STUB'
#!/usr/bin/env bash
echo $$ >"$ROAD/service.pid"
sleep 0.3
echo 8090 >&"$MUBIX_DEMO_BOUND_FD"
echo "demo-service bound" >>"$CALLS"
sleep 2.7
echo "demo-service ended" >>"$CALLS"
STUB
printf '#!/usr/bin/env bash\necho "mubixHD" >>"$CALLS"\n' >"$road/build/mubixHD"
: >"$CALLS"
ROAD="$road" DISPLAY=:98 run_app >/dev/null || fail "run-app.sh failed with a service slow to bind"
got=$(grep -x "demo-service bound\|demo-service ended\|mubixHD" "$CALLS" | tr '\n' ' ')
[ "$got" = "demo-service bound mubixHD " ] ||
  fail "the application did not start between the service's bind and its end: $got"
kill "$(cat "$road/service.pid")" 2>/dev/null || true
rm -f "$road/service.pid"
# A service that cannot listen says no word and ends. Where the user named no service, the default
# port is taken (by another program, or another run's service): a service on a free port is
# started and the application is told its address; a port the user named is left to what answers
# there. Either way the application is not handed the service that ended as a zombie.
cat >"$road/build/tools/demo-service/demo-service" <<'STUB'
#!/usr/bin/env bash
echo "demo-service at ${MUBIX_SERVICE:-the default}" >>"$CALLS"
[[ ${MUBIX_SERVICE:-} == *:0 ]] || exit 1
echo $$ >"$ROAD/service.pid"
echo 41234 >&"$MUBIX_DEMO_BOUND_FD"
sleep 3
STUB
cat >"$road/build/mubixHD" <<'STUB'
#!/usr/bin/perl
open(my $out, '>>', $ENV{CALLS}) or die "$ENV{CALLS}: $!";
print $out "mubixHD at " . ($ENV{MUBIX_SERVICE} // 'the default') . "\n";
do $ENV{ZOMBIES} or die "$ENV{ZOMBIES}: $@ $!";
note_zombies($out);
STUB
for named in "" http://127.0.0.1:18000; do
  : >"$CALLS"
  said=$(ROAD="$road" DISPLAY=:98 MUBIX_SERVICE=$named run_app 2>&1 >/dev/null) || fail "run-app.sh failed with the port taken"
  kill "$(cat "$road/service.pid" 2>/dev/null)" 2>/dev/null || true
  rm -f "$road/service.pid"
  got=$(grep "^demo-service\|^mubixHD\|^zombie" "$CALLS" | tr '\n' ';')
  if [ -z "$named" ]; then
    [ "$got" = "demo-service at the default;demo-service at http://127.0.0.1:0;mubixHD at http://127.0.0.1:41234;" ] ||
      fail "run-app.sh with the default port taken did not start the service on a free port for the application: $got"
    [[ $said == *"port 8090 is taken"*"http://127.0.0.1:41234"* ]] || fail "run-app.sh did not say that port 8090 is taken: $said"
  else
    [ "$got" = "demo-service at $named;mubixHD at $named;" ] ||
      fail "run-app.sh with the port it was named taken did not leave the application to it: $got"
    [[ $said == *"no demo service listens at $named"* ]] || fail "run-app.sh did not say that no service listens at $named: $said"
  fi
done
printf '#!/usr/bin/env bash\n' >"$road/build/tools/demo-service/demo-service"
printf '#!/usr/bin/env bash\necho "mubixHD $*" >>"$CALLS"\n' >"$road/build/mubixHD"
# A later run builds nothing while nothing that could change the build has changed since the
# last build that ended well began; after any such change, or a build that failed, it builds.
mkdir -p "$road/src/a" "$road/build/tools/push-send"
echo "add_subdirectory(src)" >"$road/CMakeLists.txt"
echo "int a;" >"$road/src/a/a.cpp"
printf '#!/usr/bin/env bash\n' >"$road/build/tools/push-send/push-send"
: >"$road/build/tools/demo-service/demo-service-routes.so"
chmod +x "$road/build/tools/push-send/push-send" "$road/build/tools/demo-service/demo-service-routes.so"
# The stub build notes its call; CONFIGURE writes the build folder's configuration as a first
# configure does, CHANGE_DURING_BUILD edits a source while it runs, FAIL_BUILD fails.
cat >"$road/scripts/build.sh" <<'STUB'
#!/usr/bin/env bash
echo "build.sh $*" >>"$CALLS"
[ -z "${CONFIGURE:-}" ] || { sleep 0.05; echo "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo" >"$ROAD/build/CMakeCache.txt"; : >"$ROAD/build/build.ninja"; }
[ -z "${CHANGE_DURING_BUILD:-}" ] || { sleep 0.05; echo "int b;" >>"$ROAD/src/a/a.cpp"; }
[ -z "${FAIL_BUILD:-}" ] || exit 1
STUB
export ROAD="$road" DPKG_ADMINDIR="$work/dpkg"
dpkg_changes -3600
# Runs run-app.sh once; says "built" or "not built". Afterwards the files it found unchanged, and
# its stamp, are made a while old, as on a later start: what changes next is newer than both.
builds() {
  : >"$CALLS"
  DISPLAY=:98 run_app >/dev/null 2>&1 || echo "failed" >>"$CALLS"
  grep -q "^mubixHD\|^failed" "$CALLS" || echo "run-app.sh did not start the application" >&2
  local stamp="$road/build/.run-app-built"
  if [ -f "$stamp" ]; then
    find "$road" "$DPKG_ADMINDIR" ! -newer "$stamp" ! -path "$stamp" -exec touch -h -d "@$(($(date +%s) - 3600))" {} +
    touch -d "@$(($(date +%s) - 60))" "$stamp"
  fi
  # The set-up's check comes before every build; a run that builds nothing needs none (the last
  # build began after it, and neither its list nor dpkg's database has changed since).
  local first
  first=$(grep -m1 -o "^setup.sh\|^build.sh" "$CALLS" || true)
  case "$first" in
    setup.sh) if grep -q "^build.sh" "$CALLS"; then echo built; else echo "not built, but checked the set-up"; fi ;;
    build.sh) echo "built without the set-up's check" ;;
    *) echo "not built" ;;
  esac
}
expect_build() { # what; expected
  local got
  got=$(builds)
  [ "$got" = "$2" ] || fail "run-app.sh $1: $got, not $2"
}
# The fuzzers' build folder stands beside this one from before (its making changes the checkout's
# folder, which the look counts as a change).
mkdir -p "$road/build-fuzz/corpus/tags"
expect_build "on its first run" built
expect_build "with nothing changed" "not built"
echo "found" >"$road/build-fuzz/corpus/tags/input"
expect_build "while a fuzzer writes into a build folder of its own" "not built"
echo "int a2;" >>"$road/src/a/a.cpp"
expect_build "after a source was edited" built
expect_build "after the build of that edit" "not built"
rm "$road/src/a/a.cpp"
expect_build "after a source was removed" built
touch "$road/src/a/new.cpp" && touch -d "@$(($(date +%s) - 3600))" "$road/src/a/new.cpp"
expect_build "after a source was added (with an old time, as a copy keeps it)" built
echo "# changed" >>"$road/CMakeLists.txt"
expect_build "after a CMake file was edited" built
echo "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo" >"$road/build/CMakeCache.txt"
expect_build "after the build folder was configured again" built
dpkg_changes 0
expect_build "after dpkg's database changed" built
rm "$road/build/tools/push-send/push-send"
expect_build "after what it built was removed" built
printf '#!/usr/bin/env bash\n' >"$road/build/tools/push-send/push-send"
: >"$road/build/tools/demo-service/demo-service-routes.so"
chmod +x "$road/build/tools/push-send/push-send" "$road/build/tools/demo-service/demo-service-routes.so"
BUILD_TYPE=Debug expect_build "for another build type" built
expect_build "back from another build type" built
echo "int c;" >>"$road/src/a/new.cpp"
CHANGE_DURING_BUILD=1 expect_build "while a source is edited during its build" built
expect_build "after a source was edited during the last build" built
echo "int d;" >>"$road/src/a/new.cpp"
FAIL_BUILD=1 expect_build "with a build that fails" built
grep -q "^failed" "$CALLS" || fail "run-app.sh went on after a failed build"
expect_build "after a build that failed" built
expect_build "after that build ended well" "not built"
# A first run in a build folder not yet configured: the build configures it, after the stamp.
rm -f "$road/build/CMakeCache.txt" "$road/build/build.ninja" "$road/build/.run-app-built"
CONFIGURE=1 expect_build "in a build folder not yet configured" built
expect_build "on the run after a first configure" "not built"
unset DPKG_ADMINDIR

# Without a display it stops before the install and the build, saying what to run instead (here
# started as the README says, through its first line).
printf '#!/usr/bin/env bash\necho "setup.sh $*" >>"$CALLS"\n' >"$road/scripts/setup.sh"
: >"$CALLS"
if said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$road/scripts/run-app.sh" 2>&1); then
  fail "run-app.sh went on without a display"
elif [ -s "$CALLS" ]; then
  fail "run-app.sh without a display ran: $(cat "$CALLS")"
elif [[ $said != *"display"*"xvfb-run -a scripts/run-app.sh"* ]]; then
  fail "run-app.sh without a display did not say to run it under xvfb-run: $said"
fi

[ "$failures" = 0 ] && echo "newcomer road: every check passed"
exit "$((failures > 0))"
