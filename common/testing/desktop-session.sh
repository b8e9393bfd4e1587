#!/bin/sh
# Runs a command on a desktop of its own: a virtual X screen (Xvfb, on a display number the X
# server picks itself, so that runs side by side never meet) with a real window manager (openbox)
# on it. The command finds the display in DISPLAY; Qt programs draw there (QT_QPA_PLATFORM=xcb).
#
# Usage: desktop-session.sh [--size WxH] COMMAND [ARGS...]
#
# The session fails (exit 97) when the X server or the window manager did not start: a window test
# that ran without them would have tested nothing of the desktop. The window manager counts as
# started once it has named itself on the root window (_NET_SUPPORTING_WM_CHECK, the window whose
# _NET_WM_NAME is "Openbox"). The command's exit status is the session's; the X server and the
# window manager are ended afterwards, also when the command fails.

set -u

size=1024x768
if [ "${1:-}" = "--size" ]; then
    size=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--size WxH] COMMAND [ARGS...]" >&2
    exit 2
fi

fail() {
    echo "desktop-session: $*" >&2
    exit 97
}

for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "$tool is missing (Debian packages xvfb, openbox, x11-utils, xdotool: tools/debian-packages-tests.txt)"
done

work=$(mktemp -d) || fail "no temporary folder"
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 98' INT TERM

# Xvfb writes the display number it took to the descriptor given with -displayfd.
mkfifo "$work/display" || fail "no pipe for the display number"
# No key repeats: on a busy machine a key held by xdotool a moment too long would repeat.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -ardelay 30000 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=$(timeout 20 head -n 1 "$work/display")
[ -n "$number" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$number"
export DISPLAY

# openbox with its default configuration, away from the user's own.
HOME="$work" XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
tries=0
while :; do
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    if [ -n "$check" ] &&
        xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'; then
        break
    fi
    tries=$((tries + 1))
    if [ $tries -ge 100 ] || ! kill -0 "$wm_pid" 2>/dev/null; then
        fail "the window manager (openbox) did not start on $DISPLAY: $(cat "$work/openbox.log")"
    fi
    sleep 0.1
done

export QT_QPA_PLATFORM=xcb
export COURSE_DESKTOP_SESSION="openbox $DISPLAY"
"$@"
status=$?
exit $status
