#!/usr/bin/env bash
# Runs the built program in an X server and a desktop bus of its own, with
# the screen reader's bus (AT-SPI), and reads its window through it with
# accessible.py: every control's name, the focus through them by Tab, and a
# drive list's name as its drive changes. The program starts on a tmpfs of
# its own, in a mount namespace of this script's. Where no AT-SPI bus or no
# mount namespace can be had, the test is skipped with exit status 77.
#   accessible.sh <kelvarn>
set -euo pipefail
here=$(dirname "$(realpath "$0")")

skip() {
    echo "SKIP: $*" >&2
    exit 77
}

if [ -z "${KELVARN_ACCESSIBLE_NS:-}" ]; then
    for tool in Xvfb xdotool dbus-run-session; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (./dev installs it)"
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        skip "python3-pyatspi is not installed (./dev installs it)"
    [ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
        skip "at-spi2-core is not installed (./dev installs it)"
    userns=()
    [ "$(id -u)" -eq 0 ] || userns=(--user --map-root-user)
    unshare "${userns[@]}" --mount true 2>/dev/null || skip "no mount namespace can be made here"
    exec env KELVARN_ACCESSIBLE_NS=1 unshare "${userns[@]}" --mount \
        dbus-run-session -- "$0" "$@"
fi

kelvarn=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
    set +e
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    umount "$work/stick" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/stick" "$work/runtime"
chmod 700 "$work/runtime"
mount -t tmpfs -o size=1m tmpfs "$work/stick"
mkdir "$work/stick/sub"
printf 'x\n' >"$work/stick/file.txt"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$here/common.sh"
start_xvfb
pids+=("$xvfb_pid")
export XDG_RUNTIME_DIR=$work/runtime

# The screen reader's bus, started the way a desktop starts it on demand.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>"$work/bus.log" || skip "the AT-SPI bus does not start: $(cat "$work/bus.log")"

(cd "$work/stick" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    KELVARN_CHECK_BLOCKING=1 LANG=C.UTF-8 LC_ALL=C.UTF-8 "$kelvarn") >"$work/kelvarn.log" 2>&1 &
pids+=($!)
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Kelvarn$' | head -n 1)
[ -n "$window" ] || { echo "FAIL: no window"; cat "$work/kelvarn.log"; exit 1; } >&2
timeout 15 xdotool windowfocus --sync "$window"

/usr/bin/python3 "$here/accessible.py" "$work/stick" || { sed 's/^/kelvarn: /' "$work/kelvarn.log" >&2; exit 1; }
