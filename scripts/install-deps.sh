#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Non-interactive and idempotent: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-qpa-plugins
  qt6-webengine-dev
  firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  # The tests start this server in a folder of their own; its system
  # service is not used.
  firebird3.0-server
  libboost-dev
  # The shared database's password lives in the desktop's keyring.
  # QtKeychain reaches the Secret Service through libsecret, which it loads
  # at run time; without it the keyring is never used. The keyring test runs
  # gnome-keyring-daemon on a bus of its own and looks in with secret-tool.
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus-daemon libsecret-tools
  # Excel workbooks of the history.
  libxlsxwriter-dev
  # The history chart, and reading printed PDFs back in the tests.
  qt6-charts-dev poppler-utils
  libqscintilla2-qt6-dev
  libzip-dev libsodium-dev minisign e2fsprogs
  fonts-noto-cjk qt6-translations-l10n
  # Printed receipts and PDFs: a Ming (宋体) font whose ideographs share no
  # glyph with the radicals, so text copied out of a PDF stays the same.
  fonts-arphic-uming
  xvfb xdotool x11-utils imagemagick openbox
  bc time
  clang-format-14 git
  clang-14 libclang-rt-14-dev
  qt6-svg-dev file desktop-file-utils appstream lintian
  # The package's APT repository: its key checked and converted at build
  # time, its index made by dpkg-scanpackages and signed (make-update --apt),
  # and served on 127.0.0.1 by the package test.
  gnupg dpkg-dev python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
