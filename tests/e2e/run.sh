#!/usr/bin/env bash
# Runs the built program in an X server of its own, as a person would: it
# opens a directory in the right pane by keyboard, then copies, moves and
# erases files between the panes with clicks and keys, checks each result on
# disk, and saves a screenshot. Then, on a FAT stick through FUSE:
#  - a long copy onto it, cancelled with Esc as soon as its dialog shows,
#    leaves nothing on the stick;
#  - a copy that the stick stops answering midway (its daemon stopped): the
#    window repaints meanwhile, Esc gives it back, Alt+x ends the program at
#    once, and the transfer's own process removes its partial file once the
#    stick answers again;
#  - in a second run of the program, a pane opens the stick's directory while
#    the stick does not answer: the window repaints, and Alt+x ends it at once.
# Where no stick can be mounted, those parts are skipped and so is the test,
# with exit status 77.
#   run.sh <kelvarn> <screenshot tool> <screenshot.png>
set -euo pipefail

kelvarn=$(realpath "$1")
screenshot=$(realpath "$2")
picture=$3

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./dev installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
kelvarn_pid=
grabber_pid=
stick_pid=
stick_mounted=
cleanup() {
    # Every step runs, whatever the one before it found already gone.
    set +e
    # A stopped stick answers again first, so that nothing stays held on it.
    [ -n "$stick_pid" ] && kill -CONT "$stick_pid" 2>/dev/null
    local pids=()
    for pid in "$grabber_pid" "$kelvarn_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
    done
    [ ${#pids[@]} -gt 0 ] && wait "${pids[@]}" 2>/dev/null
    # The stick's daemon ends once the stick is unmounted and let go.
    [ -n "$stick_mounted" ] && fusermount -u -z "$stick"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # What the window showed at the failure, when there is a window.
    [ -n "${window:-}" ] && shot "$window" "$picture" 2>/dev/null &&
        echo "screenshot of the failure in $picture" >&2
    [ -f "$work/kelvarn.log" ] && sed 's/^/kelvarn: /' "$work/kelvarn.log" >&2
    exit 1
}

source "$(dirname "$0")/common.sh"

# The screenshot tool on this test's X server, whatever platform or scaling
# the caller's environment asks Qt for.
shot() {
    env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
        QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$screenshot" "$@"
}

# The files: three in the directory the program starts in, and a subdirectory
# that the right pane moves into, with the stick's mount point in it.
top=$work/files
stick=$top/sub/stick
mkdir -p "$stick" "$work/runtime"
chmod 700 "$work/runtime"
printf 'copy me\n' >"$top/copyme"
printf 'erase me\n' >"$top/eraseme"
head -c 300000 /dev/urandom >"$top/moveme"
cp "$top/moveme" "$work/moveme.expected"

# A FAT image through FUSE: a slow stick. Its daemon runs in the foreground
# as this script's child, so that the script can stop it (a stick that stops
# answering) and resume it.
export PATH=$PATH:/usr/sbin:/sbin
on_stick() { [ "$(stat -c %d "$stick")" != "$(stat -c %d "$top/sub")" ]; }
if command -v fusefat >/dev/null && truncate -s 600M "$work/stick.img" &&
    mkfs.fat -F 32 "$work/stick.img" >/dev/null 2>&1; then
    fusefat -f -o rw+ "$work/stick.img" "$stick" >"$work/fusefat.log" 2>&1 &
    stick_pid=$!
    # Should this script be killed outright, where no trap runs, a watcher
    # resumes the stick and unmounts it: a stopped FUSE daemon would hold
    # every process that looks at its mount.
    setsid sh -c 'while kill -0 "$1"; do sleep 1; done 2>/dev/null
                  grep -qF "$3" "/proc/$2/cmdline" && kill -CONT "$2" && fusermount -u -z "$4"' \
        sh $$ "$stick_pid" "$work/stick.img" "$stick" </dev/null >/dev/null 2>&1 &
    for _ in $(seq 150); do
        on_stick && { stick_mounted=yes; break; }
        kill -0 "$stick_pid" 2>/dev/null || { stick_pid=; break; }
        sleep 0.1
    done
fi

# An X server on the first free display; it writes the display's number once
# it accepts clients.
start_xvfb

# Alt+x ends the program within about a second, with status 0, whatever it
# waits for; $1 says when.
exit_at_once() {
    xdotool key alt+x
    local start
    start=$(now_us)
    while running "$kelvarn_pid"; do
        [ $(($(now_us) - start)) -lt 1000000 ] || fail "Alt+x did not end the program within a second $1"
        sleep 0.05
    done
    echo "Alt+x $1: the program ended within $((($(now_us) - start) / 1000)) ms"
    local status=0
    wait "$kelvarn_pid" || status=$?
    kelvarn_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status $1"
}

start_kelvarn "$top"

# A Copy or Move goes on after its bytes are on disk: it reads both lists
# again, and until then the window takes no input. A person is slower than
# that; xdotool is not, so it waits a moment.
settle() { sleep 0.5; }

click_file1() { click File1 120 3000 2535 450; }  # the empty foot of each file list
click_file2() { click File2 2640 3000 2535 450; }
click_copy1() { click copy1 120 3600 615 375; }
click_move1() { click move1 720 3600 615 375; }
click_erase1() { click erase1 1320 3600 615 375; }
click_erase2() { click erase2 3360 3600 615 375; }

# Pictures of a control alone at its place in the layout table, in pixels.
grab_copy1() { shot "$window" "$work/$1.png" 8 240 41 25; }
# The clock label: grab_clock <name> <count> takes that many pictures a
# quarter second apart, by one process in the background ($grabber_pid),
# while the steps after it go on.
grab_clock() { shot "$window" "$work/$1.png" 136 256 81 17 "$2" 250 2>/dev/null & grabber_pid=$!; }
# The label shows the time, then the date, then another time, each second:
# pictures over two seconds or more differ if the window repainted.
clock_repainted() {
    wait "$grabber_pid" || fail "no pictures of the clock"
    grabber_pid=
    [ "$(cksum "$work/$1"-*.png | cut -d' ' -f1 | sort -u | wc -l)" -ge 2 ]
}

# Drive1 has the focus; Tab four times reaches Dir2, where the subdirectory
# is the last entry and Enter opens it.
xdotool key Tab Tab Tab Tab End Return

# Once the window is up, the program starts the launcher that forks its
# transfers: the commands below run through it.
wait_until "the program did not start its transfer launcher" eval '
    launcher=$(pgrep -P "$kelvarn_pid" -x kelvarn-launch)'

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

shot "$window" "$picture" 2>/dev/null || fail "no screenshot"

if [ -z "$stick_mounted" ]; then
    exit_at_once "at the end"
    echo "SKIP: no FAT stick could be mounted here (needs fusefat and FUSE), so no long copy was tried"
    exit 77
fi

# 512 MiB: some seconds onto the stick even on a fast machine, which a loaded
# one only makes longer.
head -c 8M /dev/urandom >"$work/chunk"
for _ in $(seq 64); do cat "$work/chunk"; done >"$top/zbig"
sum=$(cksum <"$top/zbig")
# The right pane into the stick, the last entry of Dir2, under sub.
click Dir2 2640 480 2535 1440
xdotool key End Return
# A Copy from the empty stick copies nothing but reads both lists again,
# so zbig shows on the left, as the last file there.
click copy2 4560 3600 615 375
settle

# The dialog's title holds the name isolated, between U+2068 and U+2069.
progress_title='^Copying .*zbig'
dialog_shown() { xdotool search --onlyvisible --name "$progress_title" 2>/dev/null | head -n 1 || true; }
# Copies zbig onto the stick and waits for the progress dialog, which it
# leaves in $dialog.
copy_zbig() {
    click_file1
    xdotool key Home End
    click_copy1
    for _ in $(seq 300); do
        dialog=$(dialog_shown)
        [ -n "$dialog" ] && return 0
        sleep 0.05
    done
    fail "no progress dialog for $1"
}
cancel_in_dialog() {
    focus "$dialog" "the progress dialog"
    xdotool key Escape
    wait_until "the dialog did not go after Esc $1" eval '[ -z "$(dialog_shown)" ]'
    focus "$window" "the window, after the dialog went,"
}

# Esc in the dialog, sent as soon as it shows, cancels: nothing on the
# stick, not even a temporary file, and the source whole.
copy_zbig "a long copy"
cancel_in_dialog ""
wait_until "the cancelled copy left a file on the stick" eval '[ -z "$(ls -A "$stick")" ]'
[ "$(cksum <"$top/zbig")" = "$sum" ] || fail "the source of the cancelled copy changed"

# The same copy again, and midway the stick stops answering: its daemon
# stopped, the transfer waits in the kernel with its partial file open.
copy_zbig "a second copy, after a cancelled one"
compgen -G "$stick/.kelvarn-*.part" >/dev/null || fail "no partial file on the stick during the copy: $(ls -A "$stick")"
kill -STOP "$stick_pid"
grab_clock held 10
clock_repainted held || fail "the window did not repaint while the stick held the copy"
# Every control but Exit is disabled while the copy runs.
grab_copy1 copy1-busy
cancel_in_dialog "while the stick held the copy"
# The Copy button works again: enabled, and a click on it disables the
# controls for a new command (which waits on the stick until its reads give up).
wait_until "the Copy button stayed disabled after the cancel" eval '
    grab_copy1 copy1-back && ! cmp -s "$work/copy1-back.png" "$work/copy1-busy.png"'
click_copy1
wait_until "the Copy button did nothing after the cancel" eval '
    grab_copy1 copy1-again && cmp -s "$work/copy1-again.png" "$work/copy1-busy.png"'
exit_at_once "while the stick held a copy"
wait_until "the transfer launcher outlived the program" eval '! running "$launcher"'

# Once the stick answers, the transfer's own process, left behind by the
# program, removes its partial file.
kill -CONT "$stick_pid"
wait_until "the copy the stick held left a file on it" eval '[ -z "$(ls -A "$stick")" ]'
[ "$(cksum <"$top/zbig")" = "$sum" ] || fail "the source of the held copy changed"

# A second run, in sub: the stick is the last entry of Dir2 there. Once the
# list shows it, the stick stops answering, and Enter opens it.
start_kelvarn "$top/sub"
xdotool key Tab Tab Tab Tab End
settle
kill -STOP "$stick_pid"
xdotool key Return
grab_clock opening 10
# One of the window's threads waits on the stick: the pane did open it.
wait_until "no thread of the program waits on the stick" eval '
    grep -qx request_wait_answer /proc/$kelvarn_pid/task/*/wchan'
clock_repainted opening || fail "the window did not repaint while the stick did not answer"
exit_at_once "while the stick did not answer"
kill -CONT "$stick_pid"

echo "PASS; screenshot in $picture"
