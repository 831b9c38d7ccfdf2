#!/usr/bin/env bash
# Installs what the build, the application and the tests need from Debian 12's packages.
# Only packages that are missing are installed, so a prepared machine starts at once.
#   scripts/setup.sh [package...]     (with packages named, those instead of the project's list)
set -euo pipefail
# Whatever step fails says which one it was: a set-up that ends with no word leaves a new user
# nothing to go on.
trap 'status=$?; echo "scripts/setup.sh: \"$BASH_COMMAND\" failed (status $status, line $LINENO)" >&2; exit $status' ERR

packages=(
  cmake ninja-build ccache pkg-config g++ git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins qt6-svg-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
  libcurl4-openssl-dev ca-certificates libsqlite3-dev zlib1g-dev libxml2-dev nettle-dev
  libtag1-dev libicu-dev libcpp-httplib-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk dbus
  # Titles, names and messages with emoji (song tags, list names, share texts) show their
  # emoji: the CJK fonts have none, and each one was drawn as an empty box.
  fonts-noto-color-emoji
  # Activity pages and the share platforms' authorisation pages show in the window through a
  # web view plugin built on Qt WebEngine (loaded only when the first page opens).
  qt6-webengine-dev
  # The saved password goes to the desktop's Secret Service when one runs.
  libsecret-1-dev
  # The playback benchmark sets the engine's real-time CPU beside mpv's on the same song URL.
  mpv
  # The peer-to-peer benchmark sets the engine beside aria2c fetching the same file.
  aria2
  # The MV proxy benchmark sets the proxy beside nginx caching the same video (it starts its
  # own nginx on a free loopback port).
  nginx
  # The start-up benchmark also measures both windows on a real X display, and taps the library
  # tab there (xdotool) to measure the application's memory on it.
  xvfb
  xdotool
  # xvfb-run, which shows the window where there is no desktop session (the README names it),
  # needs xauth: Xvfb only recommends it.
  xauth
  # The fuzz targets that read their input through libFuzzer's data provider (its header) are
  # built in the normal build too, where their seeds are replayed.
  libclang-rt-14-dev
  # The tests play through a sound server of their own (scripts/sound-server.sh), and ask it
  # whether it answers and what plays (pactl). Beside PipeWire's desktop set, which conflicts
  # with pulseaudio, PipeWire's server is installed instead (below).
  pulseaudio pulseaudio-utils
)

[ $# -eq 0 ] || packages=("$@")

# A stamp of the last time every package of the project's list was found installed. While dpkg's
# database has not changed since, nothing can have been removed, so a later start skips dpkg's
# answer (a few tenths of a second on every run of the README's commands).
stamp=""
if [ $# -eq 0 ]; then
  # The checkout's folder without a dirname process: the check is on the way to the window.
  scripts_dir=.
  if [[ $0 == */* ]]; then scripts_dir=${0%/*}; fi
  stamp="$scripts_dir/../build/.setup-checked"
  dpkg_status="${DPKG_ADMINDIR:-/var/lib/dpkg}/status"
  listed="${packages[*]}"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$dpkg_status" ] && [ "$(<"$stamp")" = "$listed" ]; then
    exit 0
  fi
fi
stamp_checked() {
  [ -z "$stamp" ] && return 0
  # Run as root in a user's checkout (by one who may not use sudo), the build folder it made would
  # be root's, and the user's build could not write there.
  [ -O "$scripts_dir/.." ] || return 0
  mkdir -p "$(dirname "$stamp")"
  echo "$listed" >"$stamp"
}

# One question to dpkg for every package ("ii" is installed and without error): a process for each
# took seconds on every start.
# dpkg-query exits 1 when it knows none of some of them (as on a fresh machine, for every package
# never installed there), printing the lines of those it knows: that is an answer, not a failure.
status=0
answer="$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null)" || status=$?
if [ "$status" -gt 1 ]; then
  echo "scripts/setup.sh: dpkg-query could not say which packages are installed (status $status)" >&2
  exit "$status"
fi
installed=" $(awk '$1 == "ii" { printf "%s ", $2 }' <<<"$answer") "
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  stamp_checked
  exit 0
fi

# PipeWire's desktop set (pipewire-audio, GNOME's sound on Debian 12) conflicts with PulseAudio's
# server: apt-get would remove the desktop's sound to install it. Where PipeWire serves the
# desktop's PulseAudio clients without that set (pipewire-pulse), PulseAudio installed beside it
# would start for the user too, a second server on the same socket. The tests' server is
# PipeWire's then (scripts/sound-server.sh): what it needs is installed instead, and that is said.
if [[ " ${missing[*]} " == *" pulseaudio "* ]]; then
  conflicting="$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}: ${Conflicts}, ${Breaks},\n' 2>/dev/null |
    awk '$1 == "ii" && / pulseaudio,/ { sub(":", "", $2); print $2 }' | tr '\n' ' ')" || true
  pipewire_server=(pipewire pipewire-pulse wireplumber)
  pipewire_answer="$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${pipewire_server[@]}" 2>/dev/null)" || true
  pipewire_installed=" $(awk '$1 == "ii" { printf "%s ", $2 }' <<<"$pipewire_answer") "
  [[ -n $conflicting || $pipewire_installed != *" pipewire-pulse "* ]] || conflicting="pipewire-pulse "
  if [ -n "$conflicting" ]; then
    echo "scripts/setup.sh: pulseaudio is not installed: ${conflicting}(installed here) stands in its way; the" \
      "tests' sound server is PipeWire's (${pipewire_server[*]})" >&2
    kept=()
    for p in "${missing[@]}"; do [ "$p" = pulseaudio ] || kept+=("$p"); done
    for p in "${pipewire_server[@]}"; do
      [[ $pipewire_installed == *" $p "* ]] || kept+=("$p")
    done
    missing=("${kept[@]}")
    if [ ${#missing[@]} -eq 0 ]; then
      stamp_checked
      exit 0
    fi
  fi
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
# Ends the set-up with why root is out of reach and what the user does then.
no_root() {
  echo "scripts/setup.sh: $1" >&2
  echo "Have scripts/setup.sh run as root (su -c scripts/setup.sh, with root's password), then this command again." >&2
  exit 1
}
if [ -n "$sudo" ] && ! command -v sudo >/dev/null; then
  no_root "these packages are missing and installing them needs root (no sudo here): ${missing[*]}"
fi
# sudo is asked as apt-get will be, to run a command: first without a question, which a user whose
# rules need no password passes (a cloud image's default user, whose own password is locked),
# then with one. "sudo -v" would not do: under Debian's default verifypw=all it asks for the
# password of every user who has one rule that needs it, as the group sudo's does.
# sudo's own word for a user it refuses ("not in the sudoers file", or no terminal to ask the
# password at) does not say what to do.
if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
  echo "(as root, through sudo, which asks for your password)"
  sudo true || no_root "installing the missing packages needs root, which sudo did not grant (its word is above)."
fi
# Through env: sudo resets the environment, and apt-get's debconf would try its dialogs (and, at a
# terminal, could stop on a question) without DEBIAN_FRONTEND.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
stamp_checked
