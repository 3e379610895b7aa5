#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Skein need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ make pkgconf ninja-build
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6 libfontconfig-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  gophernicus systemd python3 util-linux
  curl lynx time
  poppler-utils
  xdg-utils inetutils-telnet
  fonts-dejavu-core
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file lintian man-db
  xvfb xauth openbox x11-utils xdotool wmctrl dbus at-spi2-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
