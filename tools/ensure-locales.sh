#!/usr/bin/env bash
# Makes sure the locales the tests and the screenshots run in exist: ru_RU.UTF-8 (the classroom's,
# decimal comma) and en_US.UTF-8 (a point locale). As root it generates the missing ones and
# enables them in /etc/locale.gen, so that a later locale-gen keeps them.
set -euo pipefail

# Other names may be given as arguments.
if (($# > 0)); then
    wanted=("$@")
else
    wanted=(ru_RU.UTF-8 en_US.UTF-8)
fi

# locale -a writes ru_RU.utf8 for ru_RU.UTF-8.
have() {
    locale -a 2>/dev/null | grep -qx "${1%%.*}.utf8"
}

missing=()
for name in "${wanted[@]}"; do
    have "$name" || missing+=("$name")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "These locales are missing: ${missing[*]}" >&2
    echo "Generate them as root, for example:" >&2
    for name in "${missing[@]}"; do
        echo "  sudo localedef -i ${name%%.*} -f UTF-8 $name" >&2
    done
    exit 1
fi

for name in "${missing[@]}"; do
    echo "Generating the locale $name"
    localedef -i "${name%%.*}" -f UTF-8 "$name"
    if ! have "$name"; then
        echo "The locale $name could not be generated" >&2
        exit 1
    fi
    if [[ -f /etc/locale.gen ]] && ! grep -qx "$name UTF-8" /etc/locale.gen; then
        if grep -qx "# $name UTF-8" /etc/locale.gen; then
            sed -i "s/^# $name UTF-8\$/$name UTF-8/" /etc/locale.gen
        else
            echo "$name UTF-8" >>/etc/locale.gen
        fi
    fi
done
