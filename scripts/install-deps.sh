#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run Vantorel.
# Only packages that are missing are installed, so a second run is quick.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
  qt6-charts-dev libqt6opengl6-dev qt6-tools-dev qt6-l10n-tools
  qtkeychain-qt6-dev libsodium-dev libcurl4-openssl-dev libmariadb-dev libzip-dev
  mariadb-server mariadb-client openssl
  galera-4 rsync stunnel4 iproute2 procps
  pure-ftpd
  libmosquitto-dev mosquitto mosquitto-clients
  xvfb xauth
  qt6-translations-l10n
  at-spi2-core dbus-daemon python3-pyatspi gir1.2-atspi-2.0 python3-gi
  dpkg-dev desktop-file-utils appstream
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# policy-rc.d keeps apt from starting system-wide MariaDB, FTP or MQTT services: we run private instances.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
