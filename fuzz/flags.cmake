# Compiler flags of a fuzzing build (KITLET_BUILD_FUZZERS), included by the
# root CMakeLists.txt before the libraries are defined: libFuzzer's coverage
# instrumentation must be in every library a fuzzer links, not only in the
# harness, or the fuzzer is blind to the code it is meant to explore.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR
    "KITLET_BUILD_FUZZERS needs clang (libFuzzer ships with it), but the C++ compiler is "
    "${CMAKE_CXX_COMPILER_ID} (${CMAKE_CXX_COMPILER}). Configure a separate build: "
    "cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 "
    "-DKITLET_BUILD_FUZZERS=ON -DKITLET_BUILD_TESTS=OFF (scripts/fuzz.sh does this).")
endif()

# Fail here, not at the first harness's link, when the libFuzzer runtime is
# missing (Debian's clang-14 package ships it).
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
]] KITLET_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT KITLET_HAVE_LIBFUZZER)
  message(FATAL_ERROR "KITLET_BUILD_FUZZERS: ${CMAKE_CXX_COMPILER} cannot link a libFuzzer "
    "program (-fsanitize=fuzzer); install the clang-14 package (scripts/install-deps.sh).")
endif()

# Undefined behaviour must stop the run so that libFuzzer keeps the input.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
