#!/usr/bin/env bash
# Builds the program for installing (prefix /usr, Debian's hardening flags,
# no tests) in build/deb and makes the Debian package motong-sum from it with
# CPack; the last line printed is the package's path.
#
#   scripts/make-deb.sh
#
# Environment: DEB_BUILD_DIR (default build/deb), KITLET_UPDATE_PUBLIC_KEY
# (the minisign key portable copies check update archives with),
# KITLET_APT_ARCHIVE_KEY (a file with the OpenPGP public key that signs the
# vendor's APT repository; without one the package configures no repository
# and installs no updates) and KITLET_FILES_ROOT_URL (the vendor's file
# server, default https://files.motong.example; the repository is <root>/apt/).
# The package's version is the project's (CMakeLists.txt, project(... VERSION)).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >&2

BUILD_DIR=${DEB_BUILD_DIR:-build/deb}
# Debian's flags (-O2, hardening) as they are, without debug information:
# the package's programs are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS=$(echo " $CXXFLAGS " | sed 's/ -g / /g')
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" \
  -DKITLET_BUILD_TESTS=OFF -DKITLET_BUILD_BENCHMARKS=OFF \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/$BUILD_DIR/bin" \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
  -DKITLET_UPDATE_PUBLIC_KEY="${KITLET_UPDATE_PUBLIC_KEY:-}" \
  -DKITLET_APT_ARCHIVE_KEY="${KITLET_APT_ARCHIVE_KEY:-}" \
  -DKITLET_FILES_ROOT_URL="${KITLET_FILES_ROOT_URL:-https://files.motong.example}" >&2
cmake --build "$BUILD_DIR" --parallel "$(nproc)" >&2
rm -f "$BUILD_DIR"/motong-sum_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >&2)
deb=$(ls "$PWD/$BUILD_DIR"/motong-sum_*.deb)
echo "$deb"
