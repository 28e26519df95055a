#!/usr/bin/env bash
# Builds hexpage and its tests under AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Run as root (as CI runs it), it installs the packages that are missing;
# run as anyone else, it names them and stops (see install-packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake ninja-build pkg-config libgtest-dev libvterm-dev
cmake --workflow --preset test
