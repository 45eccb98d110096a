#!/usr/bin/env bash
# Runs the built program in an X server of its own, as a person would: it
# opens a directory in the right pane by keyboard, then copies, moves and
# erases files between the panes with clicks and keys, checks each result on
# disk, and saves a screenshot. Then it starts a long copy onto a slow FAT
# stick, checks that the window repaints meanwhile, cancels with Esc and
# checks the disk again, and ends the program with Alt+x. Where no stick can
# be mounted, that part is skipped and so is the test, with exit status 77.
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
stick_mounted=
cleanup() {
    # Every step runs, whatever the one before it found already gone.
    set +e
    [ -n "$kelvarn_pid" ] && kill "$kelvarn_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "$stick_mounted" ] && fusermount -u -z "$work/files/sub/stick"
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
# that the right pane moves into, with the stick's mount point in it.
top=$work/files
mkdir -p "$top/sub/stick" "$work/runtime"
chmod 700 "$work/runtime"
printf 'copy me\n' >"$top/copyme"
printf 'erase me\n' >"$top/eraseme"
head -c 300000 /dev/urandom >"$top/moveme"
cp "$top/moveme" "$work/moveme.expected"

# A FAT image through FUSE: a slow stick, some tens of MB/s.
export PATH=$PATH:/usr/sbin:/sbin
if truncate -s 600M "$work/stick.img" && mkfs.fat -F 32 "$work/stick.img" >/dev/null 2>&1 &&
    fusefat -o rw+ "$work/stick.img" "$top/sub/stick" >/dev/null 2>&1 &&
    [ "$(stat -c %d "$top/sub/stick")" != "$(stat -c %d "$top/sub")" ]; then
    stick_mounted=yes
fi

# An X server on the first free display; it writes the display's number once
# it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until "Xvfb did not start: $(cat "$work/xvfb.log")" test -s "$work/display"
export DISPLAY=:$(cat "$work/display")

(cd "$top" && exec env QT_QPA_PLATFORM=xcb LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" KELVARN_CHECK_BLOCKING=1 \
    "$kelvarn" >"$work/kelvarn.log" 2>&1) &
kelvarn_pid=$!

window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Kelvarn$' | head -n 1) ||
    fail "the window did not open"
# With no window manager the program does not get the keyboard by itself.
timeout 15 xdotool windowfocus --sync "$window" || fail "the window did not take the focus"

# A Copy or Move goes on after its bytes are on disk: it reads both lists
# again, and until then the window takes no input. A person is slower than
# that; xdotool is not, so it waits a moment.
settle() { sleep 0.5; }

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
settle

# Move: the last file on the left. With no current entry any movement key
# lands on the first one, hence Home before End.
click_file1
xdotool key Home End
click_move1
wait_until "moveme was not moved" eval '[ ! -e "$top/moveme" ] && cmp -s "$work/moveme.expected" "$top/sub/moveme"'
settle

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
[ "$(cd "$top/sub" && ls -A | tr '\n' ' ')" = "moveme stick " ] || fail "right directory holds: $(ls -A "$top/sub")"
cmp -s "$top/copyme" <(printf 'copy me\n') || fail "copyme changed"

"$screenshot" "$window" "$picture" 2>/dev/null || fail "no screenshot"

if [ -n "$stick_mounted" ]; then
    head -c 384M /dev/urandom >"$top/zbig"
    sum=$(cksum <"$top/zbig")
    # The right pane into the stick, the last entry of Dir2, under sub.
    click 2640 480 2535 1440
    xdotool key End Return
    # A Copy from the empty stick copies nothing but reads both lists again,
    # so zbig shows on the left, as the last file there.
    click 4560 3600 615 375
    click_file1
    xdotool key Home End
    click_copy1
    # The dialog's title holds the name isolated, between U+2068 and U+2069.
    progress_title='^Copying .*zbig'
    dialog=$(timeout 15 xdotool search --sync --onlyvisible --name "$progress_title" | head -n 1) ||
        fail "no progress dialog for a long copy"

    # The window repaints meanwhile: the clock label, grabbed alone at its
    # place in the layout table, shows the time, then the date, then another
    # time within three seconds. Two pictures a second apart could both catch
    # a date on a slow machine, so it takes one each half second.
    clock_label() { "$screenshot" "$window" "$work/clock-$1.png" 136 256 81 17 2>/dev/null; }
    for i in 1 2 3 4 5 6; do
        clock_label "$i" || fail "no picture of the clock"
        sleep 0.5
    done
    [ "$(cksum "$work"/clock-*.png | cut -d' ' -f1 | sort -u | wc -l)" -ge 2 ] ||
        fail "the window did not repaint during the copy"
    [ -n "$(ls -A "$top/sub/stick")" ] || [ -n "$(xdotool search --onlyvisible --name "$progress_title")" ] ||
        fail "the copy ended before it could be cancelled"

    # Esc in the dialog cancels: nothing on the stick, not even a temporary
    # file, and the source whole.
    timeout 15 xdotool windowfocus --sync "$dialog" || fail "the dialog did not take the focus"
    xdotool key Escape
    wait_until "the dialog did not go after Esc" eval '! xdotool search --onlyvisible --name "$progress_title" >/dev/null'
    [ -z "$(ls -A "$top/sub/stick")" ] || fail "the cancelled copy left on the stick: $(ls -A "$top/sub/stick")"
    [ "$(cksum <"$top/zbig")" = "$sum" ] || fail "the source of the cancelled copy changed"
    timeout 15 xdotool windowfocus --sync "$window" || fail "the window did not take the focus back"
fi

xdotool key alt+x
wait_until "Alt+x did not end the program" eval '! kill -0 "$kelvarn_pid" 2>/dev/null'
status=0
wait "$kelvarn_pid" || status=$?
kelvarn_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if [ -z "$stick_mounted" ]; then
    echo "SKIP: no FAT stick could be mounted here (needs fusefat and FUSE), so no long copy was tried"
    exit 77
fi
echo "PASS; screenshot in $picture"
