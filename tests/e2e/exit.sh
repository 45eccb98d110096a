#!/usr/bin/env bash
# Exit at any moment, under a real X server: with the Replace question open,
# and with a message box open (a Copy of a file onto itself says why it was
# not copied), a click on Exit, Alt+x in the open box and the window's close
# request (what a window manager's close button sends) each end the program
# within three seconds, with status 0.
#   exit.sh <kelvarn> <closewindow>
set -euo pipefail

kelvarn=$(realpath "$1")
closewindow=$(realpath "$2")

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./dev installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
kelvarn_pid=
cleanup() {
    set +e
    local pids=()
    for pid in "$kelvarn_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
    done
    [ ${#pids[@]} -gt 0 ] && wait "${pids[@]}" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/kelvarn.log" ] && sed 's/^/kelvarn: /' "$work/kelvarn.log" >&2
    exit 1
}

source "$(dirname "$0")/common.sh"

# The same file in the directory the program starts in and in its
# subdirectory, which the right pane opens for the question.
top=$work/files
mkdir -p "$top/sub" "$work/runtime"
chmod 700 "$work/runtime"
printf 'left\n' >"$top/a"
printf 'right\n' >"$top/sub/a"

start_xvfb

# Puts up the question or the box, and leaves its window in $box.
open_box() {
    if [ "$1" = question ]; then
        # Dir2 has the focus after four Tabs; sub is its last entry.
        xdotool key Tab Tab Tab Tab End Return
        sleep 0.5
    fi
    click File1 120 3000 2535 450
    xdotool key Home
    click copy1 120 3600 615 375
    if [ "$1" = question ]; then
        box=$(find_window '^Replace file') || fail "no question came up"
    else
        box=$(find_window '^KV') || fail "no box came up"
    fi
}

for what in question box; do
    for way in "Exit clicked" "Alt+x" "window closed"; do
        start_kelvarn "$top"
        # The lists are read on workers; a person is slower than xdotool.
        sleep 0.5
        open_box "$what"
        # A person takes a moment to see the box first.
        sleep 0.5
        case $way in
        "Exit clicked") click Command1 2280 3600 735 255 ;;
        "Alt+x") focus "$box" "the $what"; xdotool key alt+x ;;
        "window closed") "$closewindow" "$window" || fail "no close request could be sent" ;;
        esac
        start=$(now_us)
        while running "$kelvarn_pid"; do
            now=$(now_us)
            [ $((now - start)) -lt 3000000 ] || fail "$way with the $what open did not end the program within 3 s"
            sleep 0.05
        done
        status=0
        wait "$kelvarn_pid" || status=$?
        kelvarn_pid=
        [ "$status" -eq 0 ] || fail "$way with the $what open: the program ended with status $status"
        echo "$way with the $what open: the program ended within $((($(now_us) - start) / 1000)) ms"
        # The question counts as Skip: nothing was replaced.
        [ "$(cat "$top/sub/a")" = right ] || fail "$way with the $what open replaced the file"
    done
done
echo PASS
