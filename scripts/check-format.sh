#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what clang-format (Debian 12's,
# version 14) makes of it; `ninja -C <build> format` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$CLANG_FORMAT" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' \
  'bench/*.h' 'bench/*.cpp' 'tools/*.h' 'tools/*.cpp')
if ! "$CLANG_FORMAT" --style=file --dry-run -Werror "${files[@]}"; then
  echo "check-format: the files above differ from .clang-format; run: ninja -C build/asan format" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
