#!/usr/bin/env bash
# Builds hexpage and opens a fresh copy of the sample file with it, so that trying e and
# s never changes examples/sample.bin; or opens the file named as the first argument, a
# relative name taken from the directory this was run in.
set -euo pipefail
if (($# > 0)); then
    file="$(realpath -m -- "$1")"
fi
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake ninja-build
# The first build takes a while: its progress shows, then the screen is hexpage's.
cmake --workflow --preset release
if [[ -z "${file:-}" ]]; then
    file=build/sample.bin
    cp examples/sample.bin "$file"
fi
exec build/release/hexpage "$file"
