#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the program.
# Without a display the program runs on a virtual display (Xvfb); once its
# main window shows, a screenshot is saved to build/screenshot.png and the
# program is ended.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/build/bin" -DKITLET_BUILD_TESTS=OFF -DKITLET_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

EXE="$PWD/build/bin/Kitlets_001_Sum"
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  exec "$EXE" "$@"
fi

exec bash scripts/screenshot.sh "$EXE" "$PWD/build/screenshot.png"
