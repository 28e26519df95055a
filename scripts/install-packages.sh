#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing, and nothing else. On a
# busy machine another apt or dpkg may hold the package database: then this waits for it
# (up to lockWait seconds) rather than failing.
#
# Only root installs: no script here ever asks for more rights than it was run with. For
# anyone else, with a package missing, this names what to install, and how, and fails.
set -euo pipefail
lockWait=600

# Usable: configured, even if a trigger of another package has yet to run for it (dpkg's
# triggers-pending and triggers-awaited), whatever is wanted of it (install, or hold).
# Unpacked, half-configured, half-installed, config-files and not-installed are not.
usable() {
    case "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" in
        installed | triggers-pending | triggers-awaited) return 0 ;;
        *) return 1 ;;
    esac
}

missing=()
for package in "$@"; do
    usable "$package" || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "FAILED: these Debian packages are missing: ${missing[*]};" \
        "install them as root (apt-get install ${missing[*]}), then run this again" >&2
    exit 1
fi
wait=(-o "DPkg::Lock::Timeout=$lockWait")
echo "installing ${missing[*]} (waiting up to ${lockWait}s for another package manager to finish)"
# apt-get waits for dpkg's lock when told to, but not for the lock on the package lists
# that update takes: that one is waited for here, retrying while another holds it.
update() {
    local deadline=$((SECONDS + lockWait)) output
    until output="$(env LC_ALL=C apt-get "${wait[@]}" update 2>&1)"; do
        if [[ "$output" != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
            printf '%s\n' "$output" >&2
            return 1
        fi
        echo "waiting for another package manager to release the package lists"
        sleep 5
    done
    printf '%s\n' "$output"
}
update
DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y --no-install-recommends "${missing[@]}"
