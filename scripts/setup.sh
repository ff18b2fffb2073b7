#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and quick
# when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6printsupport6 libqt6opengl6-dev
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  libcurl4-openssl-dev libssl-dev curl
  pxlib-dev
  nlohmann-json3-dev libpugixml-dev libzip-dev
  python3 python3-dbf python3-dbfread python3-pyftpdlib python3-aiosmtpd
  libdbd-xbase-perl
  xvfb xauth python3-pil qt6-image-formats-plugins poppler-utils
  qt6-translations-l10n fonts-liberation
)

# Other scripts name the packages only they need: bash scripts/setup.sh NAME...
if (($#)); then PACKAGES=("$@"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installation des paquets manquants : ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
