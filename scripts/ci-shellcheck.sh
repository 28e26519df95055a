#!/usr/bin/env bash
# Runs shellcheck, at every severity, over the build, test and CI scripts (scripts/ and
# .ci/), and fails on any finding. A finding in a line that is right is silenced on its
# line with "# shellcheck disable=SCnnnn" and the reason.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh shellcheck git

mapfile -t scripts < <(git ls-files -- 'scripts/*.sh' '.ci/*')
if ((${#scripts[@]} == 0)); then
    echo "FAILED: no script under scripts/ or .ci/"
    exit 1
fi
if shellcheck "${scripts[@]}"; then
    echo "ok: shellcheck finds nothing in ${#scripts[@]} scripts"
else
    echo "FAILED: shellcheck reports findings in the scripts, shown above"
    exit 1
fi
