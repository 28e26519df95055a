#!/usr/bin/env bash
# Builds the Debian package and the Windows zip twice from the last commit, in two clones
# in directories of different lengths, one after the other, in different time zones,
# locales and umasks, and requires the same bytes from both builds. Then checks that the
# Debian package is dated by the last commit, not by the build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh build-essential cmake ninja-build dpkg-dev git g++-mingw-w64-x86-64-win32 groff-base

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# Clones the commit into the directory and builds both packages there, in the given time
# zone, locale and umask; the time of the commit is the build's to find. The clone is made
# under that umask too, as a user's own clone would be.
build() {
    local directory="$1" zone="$2" locale="$3" mask="$4"
    (umask "$mask" && git clone --quiet "$PWD" "$directory")
    echo "building both packages in $directory (TZ=$zone, LC_ALL=$locale, umask $mask)"
    if ! (cd "$directory" && umask "$mask" && env -u SOURCE_DATE_EPOCH TZ="$zone" LC_ALL="$locale" \
        bash -c 'cmake --workflow --preset package && cmake --workflow --preset windows-package') \
        >"$directory.log" 2>&1; then
        cat "$directory.log"
        echo "FAILED: the packages do not build in $directory"
        exit 1
    fi
}
build "$work/first" UTC C 022
build "$work/the-second-clone-of-the-same-commit" Asia/Tokyo C.UTF-8 077

# What an archive holds, for telling where two builds differ.
describe() {
    case "$1" in
    *.deb) dpkg-deb --info "$1" && dpkg-deb --contents "$1" ;;
    *.zip) cmake -E tar tvf "$1" ;;
    esac
}

for first in "$work"/first/build/release/hexpage_*_amd64.deb "$work"/first/build/windows/hexpage-*-win64.zip; do
    second="$work/the-second-clone-of-the-same-commit/${first#"$work"/first/}"
    name="$(basename "$first")"
    if cmp -s "$first" "$second"; then
        echo "ok: $name is the same bytes from both builds ($(sha256sum <"$first" | cut -c1-16)...)"
    else
        echo "FAILED: $name differs between the two builds; what each holds, and the first bytes that differ:"
        diff <(describe "$first") <(describe "$second") || true
        cmp -l "$first" "$second" | head -n 20 || true
        failures=$((failures + 1))
    fi
done

# Dated by the commit: every file time in the package, and the changelog's date.
commitTime="$(git log -1 --format=%ct)"
deb=("$work"/first/build/release/hexpage_*_amd64.deb)
fileTimes="$(dpkg-deb --fsys-tarfile "${deb[0]}" | TZ=UTC tar -t -v --numeric-owner --full-time | awk '{ print $4 " " $5 }' | sort -u)"
changelogDate="$(dpkg-deb --fsys-tarfile "${deb[0]}" | tar -x -O ./usr/share/doc/hexpage/changelog.gz | gzip -dc |
    sed -n 's/^ -- .*>  //p')"
if [[ "$fileTimes" == "$(TZ=UTC date -d "@$commitTime" '+%F %T')" &&
    "$changelogDate" == "$(LC_ALL=C date -u -d "@$commitTime" '+%a, %d %b %Y %H:%M:%S +0000')" ]]; then
    echo "ok: the package's files and changelog are dated by the last commit"
else
    echo "FAILED: the package's file times ($fileTimes) or changelog date ($changelogDate) are not the last commit's ($commitTime)"
    failures=$((failures + 1))
fi

((failures == 0))
