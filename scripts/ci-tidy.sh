#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the program's own sources (not the
# tests), as the clang test build compiles them, and fails on any finding. clang-tidy is
# clang's own version (16), so that it reads the compile database as that clang does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake ninja-build clang-16 clang-tidy-16 pkg-config \
    libgtest-dev libvterm-dev git
# The compile database is all clang-tidy needs: nothing is generated, so nothing is built.
cmake --preset test-clang >/dev/null

# The sources this system compiles; the other systems' files are not in the database.
mapfile -t sources < <(git ls-files -- 'console/*.cpp' 'editor/*.cpp' |
    grep -Fxf <(sed -n "s|^ *\"file\": \"$PWD/\(.*\)\",\?$|\1|p" build/test-clang/compile_commands.json))
if ((${#sources[@]} == 0)); then
    echo "FAILED: no source of console/ or editor/ is in build/test-clang/compile_commands.json"
    exit 1
fi
echo "checking ${#sources[@]} files"
if printf '%s\n' "${sources[@]}" | xargs -P 2 -n 4 clang-tidy-16 -p build/test-clang --quiet; then
    echo "ok: clang-tidy finds nothing in ${#sources[@]} files"
else
    echo "FAILED: clang-tidy reports findings, shown above"
    exit 1
fi
