#!/usr/bin/env bash
# Installs what is missing, checks the code's format, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors, the
# benchmarks are built too), and runs every test with CTest on the offscreen
# platform. Then the Debian package is built and tested (scripts/test-package.sh,
# its own release build in build/deb), and every fuzzer of fuzz/ runs for 20
# seconds (a clang build of its own, build/fuzz; scripts/fuzz.sh); anything
# it finds fails the run.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/check-format.sh

BUILD_DIR=build/asan
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKITLET_SANITIZE=ON \
  -DKITLET_WERROR=ON -DKITLET_BUILD_BENCHMARKS=ON
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries (fontconfig, the Firebird client, Qt WebEngine)
# are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Qt WebEngine's browser runs inside the program and frees some of its
# objects through a base of another size, which ASan would stop on.
export ASAN_OPTIONS="detect_odr_violation=0:new_delete_type_mismatch=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900

# The Debian package: built, validated, installed, started as a user, removed
# (scripts/test-package.sh; KITLET_SKIP_PACKAGE_TEST=1 leaves it out).
if [ -z "${KITLET_SKIP_PACKAGE_TEST:-}" ]; then
  bash scripts/test-package.sh
fi

# A short run of every fuzzer: each harness 20 s, one per core at a time.
bash scripts/fuzz.sh 20
