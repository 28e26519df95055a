#!/usr/bin/env bash
# Cross-compiles the Windows console build with MinGW-w64 and runs it under Wine: first for
# what needs no console (the message and exit status without a file name, and with a
# missing file), then on a pseudo-terminal, its screen read back as the POSIX end-to-end
# tests read theirs (the WindowsProgram and WindowsFiles tests), then in Wine's own console
# window on a virtual X display, driven by key events written into it (the
# WindowsConsoleWindow tests).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-win32 groff-base wine wine64 xvfb \
    build-essential pkg-config libgtest-dev libvterm-dev
cmake --workflow --preset windows
# What the tests run hexpage under: to leave the console's modes as another program might,
# to scroll the console's window back as a person might, to drive a console window of its
# own, to hold a file open as another program might.
cmake --build --preset windows --target consoleModesAround consoleScrollBack consoleWindowDriver holdOpen
export HEXPAGE_WINDOWS_MODES_HELPER="$PWD/build/windows/consoleModesAround.exe"
export HEXPAGE_WINDOWS_SCROLL_HELPER="$PWD/build/windows/consoleScrollBack.exe"
export HEXPAGE_WINDOWS_CONSOLE_DRIVER="$PWD/build/windows/consoleWindowDriver.exe"
export HEXPAGE_WINDOWS_HOLDER="$PWD/build/windows/holdOpen.exe"
# The end-to-end harness is the test build's; only its tests are needed.
cmake --preset test >/dev/null
cmake --build --preset test --target endToEndTests

# A prefix of its own, so nothing of the machine's is touched; no debug chatter, and no
# offer to install the .NET and HTML runtimes, which would wait for a dialog.
WINEPREFIX="$(mktemp -d)"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=""
trap 'wineserver -k 2>/dev/null || true; if [[ -n "$display" ]]; then kill "$display" 2>/dev/null || true; fi; rm -rf "$WINEPREFIX"' EXIT

# Wine's console window needs an X display: a virtual one of its own, on the first number
# free (Xvfb says which), so that other displays on the machine are left alone. Wine is
# given it from its first start in the prefix, which decides whether its windows have a
# display; a program without a terminal still gets no console, and one on a terminal a
# console without a window, as before.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$WINEPREFIX/display" 2>/dev/null &
display=$!
for _ in $(seq 100); do
    [[ -s "$WINEPREFIX/display" ]] && break
    sleep 0.1
done
if [[ ! -s "$WINEPREFIX/display" ]]; then
    echo "FAILED: Xvfb gave no display"
    exit 1
fi
DISPLAY=":$(head -n 1 "$WINEPREFIX/display")"
export DISPLAY
# Wine's first start in a new prefix takes tens of seconds; done once here, it is not
# paid inside a test's deadline.
echo "making the Wine prefix"
timeout 300 wineboot --init >/dev/null 2>&1
timeout 300 wineserver --wait

failures=0

# Runs the program with the given arguments and compares what it wrote to standard output,
# byte for byte (a line end is a bare LF, as on every other system), and its exit status.
check() {
    local what="$1" expectedOutput="$2" expectedStatus="$3"
    shift 3
    local status=0
    timeout 300 wine build/windows/hexpage.exe "$@" </dev/null >"$WINEPREFIX/output" 2>/dev/null || status=$?
    printf '%s' "$expectedOutput" >"$WINEPREFIX/expected"
    if cmp -s "$WINEPREFIX/output" "$WINEPREFIX/expected" && [[ "$status" == "$expectedStatus" ]]; then
        echo "ok: $what"
    else
        echo "FAILED: $what: exit status $status, expected $expectedStatus; output, then the expected:"
        od -c "$WINEPREFIX/output"
        od -c "$WINEPREFIX/expected"
        failures=$((failures + 1))
    fi
}

check "no file named: message and status 2" $'No input file specified\n' 2
check "missing file: message and status 1" 'Invalid input file' 1 "no such file.bin"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)"
check "--version: the project's version and status 0" "hexpage $version"$'\n' 0 --version

# Runs the Windows tests on the program named: on a pseudo-terminal, and in the console
# window. A skipped test here would be a check that silently did not happen.
windowsTests() {
    local program="$1" log="$2" status=0
    HEXPAGE_WINDOWS_PROGRAM="$program" timeout 1800 build/test/tests/endToEndTests \
        --gtest_filter='WindowsProgram.*:WindowsFiles.*:WindowsConsoleWindow.*' | tee "$log" || status=1
    if grep -q '^\[  SKIPPED \]' "$log"; then
        echo "FAILED: a Windows test of $program was skipped"
        status=1
    fi
    return "$status"
}

windowsTests "$PWD/build/windows/hexpage.exe" "$WINEPREFIX/tests" || failures=$((failures + 1))

# ---- The zip that ships ------------------------------------------------------------------
# It must hold the program, the licence, the manual and the README for Windows users, in
# one folder; the program as packed (stripped, so not the bytes tested above) is then
# unpacked and run under Wine as a user would run it: the same end-to-end tests, and its
# version.
cmake --workflow --preset windows-package
zipName="hexpage-$version-win64"
unpacked="$WINEPREFIX/unpacked"
mkdir "$unpacked"
cmake -E chdir "$unpacked" cmake -E tar xf "$PWD/build/windows/$zipName.zip"
expectedFiles="$(printf '%s\n' "$zipName/LICENSE.txt" "$zipName/MANUAL.txt" "$zipName/README.txt" "$zipName/hexpage.exe")"
if [[ "$(cd "$unpacked" && find . -type f -printf '%P\n' | LC_ALL=C sort)" == "$expectedFiles" ]] &&
    grep -qxF "Version $version."$'\r' "$unpacked/$zipName/README.txt"; then
    echo "ok: $zipName.zip holds hexpage.exe, LICENSE.txt, MANUAL.txt and README.txt, with Windows line ends"
else
    echo "FAILED: $zipName.zip holds, expected $expectedFiles:"
    (cd "$unpacked" && find . -type f)
    failures=$((failures + 1))
fi
packed="$unpacked/$zipName/hexpage.exe"
status=0
packedVersion="$(timeout 300 wine "$packed" --version </dev/null 2>/dev/null)" || status=$?
if [[ "$packedVersion" == "hexpage $version" && "$status" == 0 ]]; then
    echo "ok: the packed hexpage.exe runs and says its version"
else
    echo "FAILED: the packed hexpage.exe --version says '$packedVersion', status $status"
    failures=$((failures + 1))
fi
windowsTests "$packed" "$WINEPREFIX/packedTests" || failures=$((failures + 1))

((failures == 0))
