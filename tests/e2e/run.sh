#!/usr/bin/env bash
# Runs the built program in an X server of its own, as a person would: it
# opens a directory in the right pane by keyboard, then copies, moves and
# erases files between the panes with clicks and keys, checks each result on
# disk, saves a screenshot, and ends the program with Alt+x.
#   run.sh <kelvarn> <screenshot tool> <screenshot.png>
set -euo pipefail

kelvarn=$1
screenshot=$2
picture=$3

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./dev installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
kelvarn_pid=
cleanup() {
    [ -n "$kelvarn_pid" ] && kill "$kelvarn_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # What the window showed at the failure, when there is a window.
    [ -n "${window:-}" ] && "$screenshot" "$window" "$picture" 2>/dev/null &&
        echo "screenshot of the failure in $picture" >&2
    [ -f "$work/kelvarn.log" ] && sed 's/^/kelvarn: /' "$work/kelvarn.log" >&2
    exit 1
}

# Polls a command every tenth of a second until it succeeds, for at most 15 s.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 150); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what"
}

# The files: three in the directory the program starts in, and a subdirectory
# that the right pane moves into.
top=$work/files
mkdir -p "$top/sub" "$work/runtime"
chmod 700 "$work/runtime"
printf 'copy me\n' >"$top/copyme"
printf 'erase me\n' >"$top/eraseme"
head -c 300000 /dev/urandom >"$top/moveme"
cp "$top/moveme" "$work/moveme.expected"

# An X server on the first free display; it writes the display's number once
# it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until "Xvfb did not start: $(cat "$work/xvfb.log")" test -s "$work/display"
export DISPLAY=:$(cat "$work/display")

(cd "$top" && exec env QT_QPA_PLATFORM=xcb LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
    "$kelvarn" >"$work/kelvarn.log" 2>&1) &
kelvarn_pid=$!

window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Kelvarn$' | head -n 1) ||
    fail "the window did not open"
# With no window manager the program does not get the keyboard by itself.
timeout 15 xdotool windowfocus --sync "$window" || fail "the window did not take the focus"

# Clicks at the centre of a control, given in twips as in the layout table.
click() {
    local left=$1 top=$2 width=$3 height=$4
    xdotool mousemove --window "$window" $(((left + width / 2) / 15)) $(((top + height / 2) / 15)) click 1
}
click_file1() { click 120 3000 2535 450; }  # the empty foot of each file list
click_file2() { click 2640 3000 2535 450; }
click_copy1() { click 120 3600 615 375; }
click_move1() { click 720 3600 615 375; }
click_erase1() { click 1320 3600 615 375; }
click_erase2() { click 3360 3600 615 375; }

# Drive1 has the focus; Tab four times reaches Dir2, where the subdirectory
# is the last entry and Enter opens it.
xdotool key Tab Tab Tab Tab End Return

# Copy: the first file on the left into the right pane's directory.
click_file1
xdotool key Home
click_copy1
wait_until "copyme was not copied" cmp -s "$top/copyme" "$top/sub/copyme"

# Move: the last file on the left. With no current entry any movement key
# lands on the first one, hence Home before End.
click_file1
xdotool key Home End
click_move1
wait_until "moveme was not moved" eval '[ ! -e "$top/moveme" ] && cmp -s "$work/moveme.expected" "$top/sub/moveme"'

# Erase on the right: the first file there, the copy.
click_file2
xdotool key Home
click_erase2
wait_until "the copy was not erased" test ! -e "$top/sub/copyme"

# Erase on the left: eraseme, now the last file there.
click_file1
xdotool key Home End
click_erase1
wait_until "eraseme was not erased" test ! -e "$top/eraseme"

[ "$(cd "$top" && ls -A | tr '\n' ' ')" = "copyme sub " ] || fail "left directory holds: $(ls -A "$top")"
[ "$(cd "$top/sub" && ls -A | tr '\n' ' ')" = "moveme " ] || fail "right directory holds: $(ls -A "$top/sub")"
cmp -s "$top/copyme" <(printf 'copy me\n') || fail "copyme changed"

"$screenshot" "$window" "$picture" 2>/dev/null || fail "no screenshot"

xdotool key alt+x
wait_until "Alt+x did not end the program" eval '! kill -0 "$kelvarn_pid" 2>/dev/null'
status=0
wait "$kelvarn_pid" || status=$?
kelvarn_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS; screenshot in $picture"
