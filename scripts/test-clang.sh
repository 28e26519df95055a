#!/usr/bin/env bash
# Builds hexpage and its tests with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer with warnings as errors, and runs every test: the other
# compiler's warnings and its sanitizers' view of the same code. The test build also
# compiles the file calls of POSIX systems other than Linux, which the program here does
# not use. Clang 16, as the tests take std::source_location from GCC's library, which
# clang 14 cannot compile.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake ninja-build clang-16 libclang-rt-16-dev pkg-config \
    libgtest-dev libvterm-dev
cmake --workflow --preset test-clang
