#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and tests with.
# Idempotent: prints nothing and touches nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev lld
  googletest libgtest-dev libbenchmark-dev libsamplerate0-dev
  libtinyxml-dev libexpat1-dev uuid-dev locales ccache clang-format
  libsndfile1-dev libmad0-dev libmp3lame-dev sox liboscpack-dev liblo-tools
  juce-modules-source fst-dev xvfb libasound2-dev libfreetype-dev
  libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxext-dev libxcomposite-dev libgl-dev duktape-dev
  # Off-screen drawing and fonts; the font tests need both font families.
  pkg-config libcairo2-dev libfontconfig-dev fonts-dejavu-core fonts-urw-base35
  # Characters those fonts lack (Chinese and Japanese ideographs, kana, hangul)
  # are drawn from this one: a single TrueType file, which the toolkit's font
  # list reads (it skips font collections), under the Apache licence.
  fonts-droid-fallback
  # OpenGL on Mesa: headless tests draw through OSMesa, bitmap text through freeglut.
  libgl1-mesa-dev libosmesa6-dev freeglut3-dev
  # Image files: PNG, JPEG and TIFF.
  libpng-dev libjpeg-dev libtiff-dev
  # xvfb-run needs xauth; the plug-in hosting tests load real LV2 and VST effects.
  xauth x42-plugins lsp-plugins-vst
  # The audio devices are tested on a JACK server with its dummy back end.
  jackd2 libjack-jackd2-dev jack-capture
  # The program's end-to-end tests type keys into its windows through libxdo
  # (the library of the xdotool command, which the benchmark scripts run),
  # some under a window manager that raises and focuses them as a desktop does.
  xdotool libxdo-dev openbox
)

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

# The text-form tests switch to a locale whose decimal separator is ",".
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  command -v localedef >/dev/null 2>&1 || return 0
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then ensure_comma_locale; exit 0; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to allow real-time priority: the tests run it without.
if command -v debconf-set-selections >/dev/null 2>&1; then
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
fi
# Another installation (an unattended upgrade on a new machine, or the other
# set-up command started alongside) may hold the package manager's lock: wait
# for it, bounded, saying what is awaited, rather than fail at once.
lock_wait=${ORVEL_APT_LOCK_WAIT:-1800}
apt_get() {
  local log status waited=0
  log=$(mktemp)
  while true; do
    status=0
    $sudo apt-get -o DPkg::Lock::Timeout=0 "$@" 2>"$log" || status=$?
    if [[ $status -eq 0 ]]; then rm -f "$log"; return 0; fi
    if ! grep -q 'Could not get lock\|Unable to lock\|Unable to acquire' "$log"; then
      cat "$log" >&2; rm -f "$log"; return $status
    fi
    if [[ $waited -ge $lock_wait ]]; then
      cat "$log" >&2; rm -f "$log"
      echo "install-deps: the package manager stayed locked by another installation for ${lock_wait} s" >&2
      return $status
    fi
    if [[ $waited -eq 0 ]]; then
      echo "Waiting for another package installation to finish (it holds the package manager's lock; up to ${lock_wait} s)..."
    fi
    sleep 2
    waited=$((waited + 2))
  done
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_comma_locale
