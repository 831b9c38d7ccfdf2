#!/bin/sh
# Installs what is missing, builds the application, the demo service and push-send (not the tests
# and benchmarks), and runs the application against the demo service.
#
# Every process the script starts before the application's lies on the way to the window (under
# load a few hundredths of a second each), and so does every fork of the shell (its pages are
# copied as it writes them again): what the shell can do itself, it does, without a subshell. It
# is a plain POSIX shell script for the same reason: the system's small shell starts and forks in
# half the time bash takes, with a third of its page faults.
set -eu
case $0 in
  */*) cd "${0%/*}/.." ;;
  *) cd .. ;;
esac

# The window needs a display (a platform of Qt's that shows none, such as offscreen, is the
# user's choice). Without one Qt ends the application at its start, which a new machine met only
# after the whole install and build.
case "${QT_QPA_PLATFORM:-}" in
  offscreen* | minimal* | linuxfb* | eglfs* | vnc* | vkkhrdisplay*) ;;
  *)
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "scripts/run-app.sh: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
      if command -v xvfb-run >/dev/null; then
        echo "Run it in a desktop session, or on a virtual display: xvfb-run -a scripts/run-app.sh" >&2
      else
        echo "Run it in a desktop session, or on a virtual display (scripts/setup.sh installs xvfb-run):" >&2
        echo "  scripts/setup.sh && xvfb-run -a scripts/run-app.sh" >&2
      fi
      exit 1
    fi
    ;;
esac

# The look through the checkout for what is newer than the stamp of the last build (below) is
# the longest of the script's checks, some three thousand files and folders, and the last thing
# the window waits for: it starts first, and runs beside the service's start. It passes by the
# fuzzers' seeds (a tenth of the checkout), which no build reads: only the fuzzers do, as they run.
# It passes by every build folder too (build-asan, build-tsan, build-fuzz beside build/, as
# .gitignore names them): what another build writes there is no change to this one, and the
# fuzzers write their findings there while they run. What it finds, it writes beside the stamp.
stamp=build/.run-app-built
changes=build/.run-app-changes
finder=""
if [ -f "$stamp" ]; then
  find . \( -path './build*' -o -path ./.git -o -path ./fuzz/corpus \) -prune -o -newer "$stamp" -print -quit >"$changes" &
  finder=$!
fi

demo_service=build/tools/demo-service/demo-service
# The service's front loads the service itself from this module beside it.
demo_module=build/tools/demo-service/demo-service-routes.so
# The service's front says through this pipe that it listens (MUBIX_DEMO_BOUND_FD): the shell
# cannot ask the port itself, and a look every so often would start a process for each pause.
demo_bound=build/.run-app-demo-bound
demo=""
# The script ends by becoming the application (below), which the service then ends with, however
# it ends: the service asks the kernel for SIGTERM when the process that started it ends
# (MUBIX_DEMO_PARENT). Until then, a script that fails ends it here.
trap '[ -z "$demo" ] || kill $demo 2>/dev/null || true' EXIT
start_demo_service() {
  [ -p "$demo_bound" ] || { rm -f "$demo_bound" && mkfifo "$demo_bound"; } || true
  if [ -p "$demo_bound" ]; then
    # The service alone holds the pipe's writing end once it runs: the script opens that end
    # before it starts the service, which inherits it. (Opened by the service's own fork, it
    # could come after the script had read the end of the file and gone on: the service's word
    # then found no reader, and SIGPIPE ended the service.) The script holds the pipe open for
    # reading and writing meanwhile, so that neither open waits. What it reads on descriptor 5
    # is the service's word, or the end of the file once the service has ended. A word left
    # from a service ended before is dropped with the pipe's last descriptor.
    exec 5<&- 6<>"$demo_bound" 4>"$demo_bound"
    MUBIX_DEMO_PARENT=$$ MUBIX_DEMO_BOUND_FD=4 "$demo_service" 6<&- &
    demo=$!
    exec 5<"$demo_bound" 4>&- 6<&-
    bound_pipe=1
  else
    MUBIX_DEMO_PARENT=$$ "$demo_service" &
    demo=$!
    bound_pipe=""
  fi
}
# The service of the last build starts beside the checks and the build (its start takes
# longer than a build with nothing to do); the build's own, if it made a new one, replaces it.
[ ! -x "$demo_service" ] || start_demo_service

# A build with nothing to do still takes tenths of a second (CMake's look at the source folders
# for files added or removed, Ninja's at every input). It is skipped while the last build here
# ended well and nothing that could change what it builds has changed since: no file or folder of
# the checkout is newer than its start (an edit, a pull or a switch of branch writes the files it
# changes; a file added or removed changes its folder), nor dpkg's database (the system's
# libraries and headers); the build folder's configuration is no newer than its end (the build's
# own configure writes it while it runs: a configure after it is the user's); and what it built
# is all there.
targets="mubixHD demo-service push-send"
built="build/mubixHD $demo_service $demo_module build/tools/push-send/push-send"
ended=build/.run-app-ended
built_as="${BUILD_TYPE:-RelWithDebInfo} $targets"
# (-nt is not POSIX, but every shell that serves as /bin/sh has it: dash, bash, busybox, ksh.)
# shellcheck disable=SC3013
up_to_date() {
  [ -f "$stamp" ] && [ -f "$ended" ] && IFS= read -r f <"$stamp" && [ "$f" = "$built_as" ] || return 1
  for f in $built; do [ -x "$f" ] || return 1; done
  for f in build/CMakeCache.txt build/build.ninja; do
    [ ! "$f" -nt "$ended" ] || return 1
  done
  [ ! "${DPKG_ADMINDIR:-/var/lib/dpkg}/status" -nt "$stamp" ] || return 1
  [ -n "$finder" ] && wait "$finder" && finder="" && [ ! -s "$changes" ]
}
# The set-up's check is needed only where the build is not up to date: the last build that ended
# well started after it had found every package, and neither its list of packages (a file of the
# checkout) nor dpkg's database has changed since.
if ! up_to_date; then
  # The look compares with the stamp, which the build replaces: it ends first.
  if [ -n "$finder" ]; then
    wait "$finder" 2>/dev/null || true
    finder=""
  fi
  scripts/setup.sh
  # The stamp is taken before the build, so that a change made while it runs is newer than the
  # stamp; it stands only once the build has ended well, and the mark of its end with it.
  rm -f "$stamp" "$ended"
  echo "$built_as" >"$stamp.next"
  service_before="$(stat -c %.9Y.%s "$demo_service" "$demo_module" 2>/dev/null || true)"
  # shellcheck disable=SC2086 # the targets are words
  scripts/build.sh $targets
  touch "$ended"
  mv "$stamp.next" "$stamp"
  # A service the build made anew replaces the one started from the last build.
  [ -z "$demo" ] || [ "$(stat -c %.9Y.%s "$demo_service" "$demo_module")" = "$service_before" ] || restart_service=1
fi
if [ -x "$demo_service" ] && { [ -z "$demo" ] || [ -n "${restart_service:-}" ]; }; then
  if [ -n "$demo" ]; then
    kill $demo 2>/dev/null || true
    wait $demo 2>/dev/null || true
    # The word of the service ended may still lie in its pipe, unread: the new service says its
    # word in a new pipe, which the script cannot take for the old one's.
    rm -f "$demo_bound"
  fi
  start_demo_service
fi

# The service binds its port first thing, then makes its songs (or reads those it kept): the
# application's requests wait for them in the port's queue. Only a service just started may not
# be listening yet (the loading of its libraries): the script waits for its word.
# The service's word, the port it listens on, in $bound; none when it could not listen, and has
# then ended. It is waited for here, or the application would hold it as a zombie while it runs.
read_service_word() {
  bound=""
  [ -n "$bound_pipe" ] || return 0
  read -r bound <&5 || true
  exec 5<&-
  [ -n "$bound" ] && return 0
  wait "$demo" 2>/dev/null || true
  demo=""
}
if [ -n "${bound_pipe:-}" ]; then
  read_service_word
  if [ -z "$bound" ] && [ -z "${MUBIX_SERVICE:-}" ]; then
    # The default port is another program's, or another run's demo service's, whose end would
    # take this window's service with it: this run's service listens on a free port, which the
    # application is told.
    MUBIX_SERVICE=http://127.0.0.1:0
    export MUBIX_SERVICE
    rm -f "$demo_bound"
    start_demo_service
    read_service_word
    if [ -n "$bound" ]; then
      MUBIX_SERVICE=http://127.0.0.1:$bound
      echo "scripts/run-app.sh: port 8090 is taken (by another program, or another run's demo service); this run's demo service listens at $MUBIX_SERVICE" >&2
    else
      unset MUBIX_SERVICE
      echo "scripts/run-app.sh: the demo service did not start (its messages are above); the application starts without it" >&2
    fi
  elif [ -z "$bound" ]; then
    # A port the user named may be their own server's (a proxy in front of a service): the
    # application is left to whatever answers there.
    echo "scripts/run-app.sh: no demo service listens at $MUBIX_SERVICE (its messages say why); the application uses what answers there" >&2
  fi
fi
# The application takes the script's process rather than a new one (a fork of the shell, and a
# process more between the user and the application's status). What the script started and no
# longer needs is waited for first: the application would leave it a zombie while it runs.
[ -z "$finder" ] || wait "$finder" 2>/dev/null || true
exec build/mubixHD "$@"
