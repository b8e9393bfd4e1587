#!/usr/bin/env bash
# Installs what is missing, builds the package, installs it with its demo course into
# build/run/package and starts the shell there.
#   ./run.sh                     start the package (needs a display)
#   ./run.sh --screenshots DIR   render every window to PNG files in DIR (no display needed)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
top=$(pwd)

shots=""
if [[ "${1:-}" == "--screenshots" ]]; then
    shots=${2:?"usage: ./run.sh --screenshots DIR"}
    mkdir -p "$shots"
    shots=$(cd "$shots" && pwd)
fi

./tools/install-deps.sh

build=build/run
package="$top/$build/package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOURSE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$package"
cmake --install "$build" --prefix "$package" >/dev/null
echo "Package installed in $package"

# The web engine's sandbox refuses to run as root; users never run the package as root.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [[ -n "$shots" ]]; then
    export QT_QPA_PLATFORM=offscreen
    # Render as a Russian classroom machine shows it: comma separator, day.month.year dates.
    export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
    while IFS= read -r program; do
        [[ -n "$program" ]] || continue
        echo "Rendering: $(basename "$program")"
        "$program" "$package" "$shots"
    done <"$build/screenshot-programs.txt"
    echo "Screenshots written to $shots"
    exit 0
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "There is no display here. Use ./run.sh --screenshots DIR to render the windows to PNG." >&2
    exit 1
fi

if [[ -x "$package/shell" ]]; then
    cd "$package" && exec ./shell
fi
echo "The shell is not built yet. Programs in the package folder:"
find "$package" -maxdepth 3 -type f -perm -u+x -printf '  %P\n' | sort
