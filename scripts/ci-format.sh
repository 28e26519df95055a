#!/usr/bin/env bash
# Checks that every C++ file under console/, editor/ and tests/ is formatted as
# .clang-format says, by the clang-format version it was written for. Names each file
# that differs, with how many lines a format would change, and the command that fixes
# them all.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh clang-format-14 git
format=clang-format-14

mapfile -t files < <(git ls-files -- 'console/*.cpp' 'console/*.h' 'editor/*.cpp' 'editor/*.h' 'tests/*.cpp' 'tests/*.h')
changedLines=0
changedFiles=0
for file in "${files[@]}"; do
    count="$("$format" --style=file "$file" | diff "$file" - | grep -c '^>' || true)"
    if ((count > 0)); then
        echo "$file: $count lines would change"
        changedLines=$((changedLines + count))
        changedFiles=$((changedFiles + 1))
    fi
done

if ((changedFiles == 0)); then
    echo "ok: all ${#files[@]} C++ files are formatted"
else
    echo "FAILED: $changedLines lines in $changedFiles of ${#files[@]} C++ files are not formatted;" \
        "git ls-files -z -- 'console/*.cpp' 'console/*.h' 'editor/*.cpp' 'editor/*.h' 'tests/*.cpp' 'tests/*.h'" \
        "| xargs -0 $format -i formats them"
    exit 1
fi
