#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing (with --tests also
# those of tools/debian-packages-tests.txt), then makes sure the locales the tests and the
# screenshots need exist (tools/ensure-locales.sh).
# As root: one 'apt-get update', then 'apt-get install' of the missing names only.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lists=("$here/debian-packages.txt")
if [[ "${1:-}" == "--tests" ]]; then
    lists+=("$here/debian-packages-tests.txt")
fi
mapfile -t wanted < <(cat "${lists[@]}" | grep -Ev '^\s*(#|$)')

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    exec "$here/ensure-locales.sh"
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, for example:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
"$here/ensure-locales.sh"
