#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and quick when everything is present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6sql6-sqlite libxcb1-dev
  librtmidi-dev librtmidi-doc libasound2-dev libjack-jackd2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra
  jackd2 python3 python3-jack-client
  pipewire pipewire-jack dbus  # the end-to-end test through PipeWire's JACK emulation
  clang libclang-rt-14-dev
  desktop-file-utils appstream libxml2-utils shared-mime-info man-db lintian file dpkg-dev fakeroot
  librsvg2-bin openbox alsa-utils
  gdb  # QtTest prints the stacks of a test that crashed or hung with it
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 nsis xz-utils  # scripts/windows.sh
  stress-ng  # scripts/test.sh --under-load keeps every core busy with it
  lv2-dev liblilv-dev lilv-utils sordi  # the LV2 plugin, its test host and lv2_validate (sord_validate)
  jalv python3-mido  # hosting the plugin headless; reading MIDI files back in the tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# jackd2 asks about realtime priority; answer it before the install.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
