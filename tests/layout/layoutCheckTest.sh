#!/usr/bin/env bash
# The include check on small trees of its own: one that keeps to its rules, which it must
# pass, and one for each way of breaking them, each of which it must refuse, naming the
# file and line. Prints a line per case and fails if any verdict is wrong. Its lines are
# indented, so that CI's count of checks takes this test for one.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/ci-layout.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A tree with two layers, a backend folder that reaches its layer through one header, a
# platform folder of the upper layer, and single headers allowed by name, all keeping to
# the rules below.
makeTree() {
    local tree="$1"
    mkdir -p "$tree"/docs "$tree"/console/terminal/posix "$tree"/editor/posix
    cat >"$tree/docs/architecture.md" <<'EOF'
Text before the tables is not read.

| Files in | may include |
|---|---|
| `console/terminal/` | `console/terminal/` |
| `console/terminal/posix/` | `console/terminal/backend.h`, `console/terminal/keys.h`, `console/terminal/posix/` |
| `console/` | `console/`, `console/terminal/terminal.h` |
| `editor/` | `editor/`, `console/` |
| `editor/posix/` | `editor/` |

Platform code:

| Platform code | named |
|---|---|
| folders | `console/terminal/posix/`, `editor/posix/` |
EOF
    printf '#pragma once\n#include <string>\n' >"$tree/console/terminal/terminal.h"
    printf '#pragma once\n#include "console/terminal/terminal.h"\n' >"$tree/console/terminal/backend.h"
    printf '#pragma once\n' >"$tree/console/terminal/keys.h"
    printf '#pragma once\n#include <poll.h>\n#include "console/terminal/backend.h"\n' \
        >"$tree/console/terminal/posix/posixBackend.h"
    printf '#include "console/terminal/posix/posixBackend.h"\n#include "console/terminal/keys.h"\n#ifdef SIGPWR\n#endif\n' \
        >"$tree/console/terminal/posix/reads.cpp"
    printf '#pragma once\n' >"$tree/console/console.h"
    printf '#include "console/console.h"\n  #  include "console/terminal/terminal.h"\n' >"$tree/console/page.cpp"
    printf '#pragma once\n' >"$tree/editor/main.h"
    printf '#include "editor/main.h"\n#include "console/console.h"\n#include <cstdio>\n' >"$tree/editor/main.cpp"
    printf '#include <unistd.h>\n#include "editor/main.h"\n' >"$tree/editor/posix/names.cpp"
}

failures=0
# case NAME EXPECTED-STATUS EXPECTED-LINE COMMAND...: the command changes a fresh tree; the
# check must end with the status and, when given, print the line.
case_() {
    local name="$1" status="$2" line="$3"
    shift 3
    local tree="$work/$((++cases))"
    makeTree "$tree"
    (cd "$tree" && "$@")
    local output actual=0
    output="$(bash "$check" "$tree" 2>&1)" || actual=$?
    if [[ "$actual" == "$status" && (-z "$line" || "$output" == *"$line"*) ]]; then
        echo "  right: $name"
    else
        echo "  wrong: $name: status $actual, expected $status; the check said:"
        printf '    %s\n' "$output"
        [[ -z "$line" ]] || echo "    expected a line with: $line"
        failures=$((failures + 1))
    fi
}
add() { printf '%s\n' "$2" >>"$1"; }
cases=0

case_ "a tree that keeps to its rules passes" 0 "ok: every include of the 10 files" true
case_ "an include of a folder the rules leave out" 1 \
    'FAILED: console/page.cpp:3: includes "editor/main.h", which docs/architecture.md does not allow the files in console/' \
    add console/page.cpp '#include "editor/main.h"'
case_ "a backend's header from the layer above it: a folder is not its subfolders" 1 \
    'FAILED: editor/main.cpp:4: includes "console/terminal/posix/posixBackend.h"' \
    add editor/main.cpp '#include "console/terminal/posix/posixBackend.h"'
case_ "a backend that reaches its layer by another header than its own" 1 \
    'FAILED: console/terminal/posix/reads.cpp:5: includes "console/terminal/terminal.h"' \
    add console/terminal/posix/reads.cpp '#include "console/terminal/terminal.h"'
case_ "a header of a folder allowed only one of its headers" 1 \
    'FAILED: console/page.cpp:3: includes "console/terminal/keys.h"' \
    add console/page.cpp '#include "console/terminal/keys.h"'
case_ "a system header outside platform code" 1 \
    'FAILED: editor/main.cpp:4: includes the system header <sys/stat.h>, which only platform code may' \
    add editor/main.cpp '#include <sys/stat.h>'
case_ "a system header or a conditional in a platform folder, and the C++ library's anywhere" 0 "" \
    bash -c 'printf "#include <sys/stat.h>\n#if defined(O_PATH)\n#endif\n" >>editor/posix/names.cpp &&
        printf "#include <vector>\n" >>console/page.cpp'
case_ "a system header in a file named for a platform, outside the platform folders" 1 \
    'FAILED: editor/namesWindows.cpp:1: includes the system header <windows.h>, which only platform code may' \
    add editor/namesWindows.cpp '#include <windows.h>'
case_ "a file named for a platform outside the platform folders, though it includes no system header" 1 \
    'FAILED: console/terminal/posixKeys.h: named for a platform, outside the platform folders' \
    add console/terminal/posixKeys.h '#pragma once'
case_ "a name that only begins as a platform's does" 0 "" add console/terminal/posixly.h '#pragma once'
case_ "a file named for a platform by its last word" 1 \
    'FAILED: editor/fileSystemPosix.cpp: named for a platform, outside the platform folders' \
    add editor/fileSystemPosix.cpp '#include "editor/main.h"'
case_ "a conditional outside the platform folders, where the build chooses instead" 1 \
    'FAILED: editor/main.cpp:4: compiles conditionally, which only platform code may' \
    bash -c 'printf "#ifdef _WIN32\n#endif\n" >>editor/main.cpp'
case_ "a folder named for a platform that is not listed as one" 1 \
    'FAILED: console/posix/: named for a platform, and not among the platform folders' \
    bash -c 'mkdir console/posix && printf "#include \"console/console.h\"\n" >console/posix/page.cpp'
case_ "a folder with no rule" 1 'FAILED: editor/files/load.cpp: no rule in docs/architecture.md for the files in editor/files/' \
    bash -c 'mkdir editor/files && printf "#include \"editor/main.h\"\n" >editor/files/load.cpp'
case_ "a rule that names a header that is not there" 1 \
    'FAILED: docs/architecture.md names console/terminal/terminal.h, which is not there' \
    rm console/terminal/terminal.h
case_ "no table of rules" 1 'FAILED: docs/architecture.md: no table of what may include what' \
    bash -c 'printf "No rules here.\n" >docs/architecture.md'

((failures == 0))
