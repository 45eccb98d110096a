#!/usr/bin/env bash
# Runs the built program natively under headless Wayland compositors, as a
# person at its keyboard would. Under sway: the window shows with the desktop
# entry's name as its app id, a Copy by keyboard lands in the other pane's
# directory, and Alt+x ends the program. Keys come from wtype through the
# compositor's virtual keyboard, the way an on-screen keyboard sends them.
# Under weston, the reference compositor, which offers no virtual keyboard:
# the window maps with that app id and goes on painting (its clock).
# Neither run may draw a warning from the program, its placing of the window
# included. Where a compositor cannot start, the test is skipped (status 77)
# once the other has been tried.
#   wayland.sh <kelvarn> <desktop entry>
set -euo pipefail

kelvarn=$(realpath "$1")
app_id=$(basename "$2" .desktop)

for tool in sway swaymsg wtype setpriv weston; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./dev installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
sway_pid=
keyboard_pid=
kelvarn_pid=
weston_pid=
cleanup() {
    set +e
    local pids=()
    for pid in "$kelvarn_pid" "$keyboard_pid" "$sway_pid" "$weston_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
    done
    [ ${#pids[@]} -gt 0 ] && wait "${pids[@]}" 2>/dev/null
    rm -rf "$work" "${runtime:-}" "${weston_runtime:-}"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in sway weston kelvarn; do
        # The last of it: the program's log may hold its side of the protocol.
        [ -s "$work/$log.log" ] && tail -n 40 "$work/$log.log" | sed "s/^/$log: /" >&2
    done
    exit 1
}

source "$(dirname "$0")/common.sh"

# A file in the directory the program starts in, and a subdirectory that the
# right pane moves into.
top=$work/files
mkdir -p "$top/sub"
printf 'copy me over Wayland\n' >"$top/copyme"

# Under sway, driven by keyboard; fails, or returns 1 where sway cannot start.
under_sway() {
    # sway refuses to run as root, since root could take back what it drops; as
    # root, the compositor runs as nobody, in a runtime folder of its own. The
    # program and the keyboard stay this script's user and reach the compositor
    # by its socket's full path.
    runtime=$(mktemp -d)
    as_compositor=()
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody: "$runtime"
        as_compositor=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    # No X server: a window that shows here can only be a Wayland one.
    printf 'xwayland disable\n' >"$runtime/sway.config"
    (cd / && exec "${as_compositor[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman sway --config "$runtime/sway.config") >"$work/sway.log" 2>&1 &
    sway_pid=$!

    socket=
    ipc=
    for _ in $(seq 150); do
        socket=$(compgen -G "$runtime/wayland-*[0-9]" | head -n 1) || true
        ipc=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1) || true
        [ -n "$socket" ] && [ -n "$ipc" ] && break
        running "$sway_pid" || break
        sleep 0.1
    done
    if [ -z "$socket" ] || [ -z "$ipc" ]; then
        echo "sway could not start here; it said:"
        sed 's/^/  /' "$work/sway.log"
        return 1
    fi
    local SWAYSOCK=$ipc WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$work/runtime
    export SWAYSOCK WAYLAND_DISPLAY XDG_RUNTIME_DIR
    mkdir -m 700 "$XDG_RUNTIME_DIR"

    # One virtual keyboard held for the whole run, so that the seat has a
    # keyboard from the start, as a desktop's has; each wtype below types
    # through one of its own.
    wtype -s 3600000 &
    keyboard_pid=$!
    type_keys() { wtype "$@" || fail "wtype could not type $*"; }

    (cd "$top" && exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI -u DISPLAY \
        QT_QPA_PLATFORM=wayland LANG=C.UTF-8 KELVARN_CHECK_BLOCKING=1 "$kelvarn" >"$work/kelvarn.log" 2>&1) &
    kelvarn_pid=$!

    # The window as the compositor lists it: a Wayland toplevel whose app id is
    # the desktop entry's name. Focusing it by that id finds it only then.
    shown() { swaymsg -q "[app_id=\"^${app_id//./\\.}\$\" title=\"^Kelvarn\$\"] focus" 2>/dev/null; }
    wait_until "no window with the app id $app_id and the title Kelvarn showed" \
        eval 'running "$kelvarn_pid" || fail "the program ended before its window showed"; shown'
    tree=$(swaymsg -t get_tree)
    [[ $tree == *'"shell": "xdg_shell"'* ]] || fail "the window is not an xdg-shell toplevel: $tree"

    # Drive1 has the focus; Tab four times reaches Dir2, where the subdirectory
    # is the last entry and Enter opens it. Shift+Tab twice comes back to File1,
    # where Home selects the one file, and Tab four times reaches the left Copy.
    type_keys -k Tab -k Tab -k Tab -k Tab -k End -k Return
    type_keys -M shift -k Tab -k Tab -m shift -k Home -k Tab -k Tab -k Tab -k Tab -k space
    wait_until "copyme was not copied into the right pane's directory" cmp -s "$top/copyme" "$top/sub/copyme"
    [ "$(cd "$top" && ls -A | tr '\n' ' ')" = "copyme sub " ] || fail "left directory holds: $(ls -A "$top")"

    # Alt+x ends the program, with status 0.
    type_keys -M alt -k x -m alt
    wait_until "Alt+x did not end the program" eval '! running "$kelvarn_pid"'
    status=0
    wait "$kelvarn_pid" || status=$?
    kelvarn_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    running "$sway_pid" || fail "the compositor ended during the run"

    # Nothing the program did, its placing of the window included, drew a
    # warning from Qt's Wayland plugin or anything else.
    [ ! -s "$work/kelvarn.log" ] || fail "the program wrote to its standard error under sway"
    echo "sway: shown as $app_id, a Copy landed, Alt+x ended the program"
}

# Under weston, watched; fails, or returns 1 where weston cannot start.
under_weston() {
    # weston runs as root too. The program logs its side of the protocol
    # (WAYLAND_DEBUG=client), from which the window's state is read.
    weston_runtime=$(mktemp -d)
    XDG_RUNTIME_DIR=$weston_runtime weston --no-config --backend=headless-backend.so \
        --socket=wayland-test --idle-time=0 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 150); do
        [ -S "$weston_runtime/wayland-test" ] && break
        running "$weston_pid" || break
        sleep 0.1
    done
    if [ ! -S "$weston_runtime/wayland-test" ]; then
        echo "weston could not start here; it said:"
        sed 's/^/  /' "$work/weston.log"
        return 1
    fi

    mkdir -m 700 "$work/weston-client"
    (cd "$top" && exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI -u DISPLAY \
        QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$weston_runtime/wayland-test" WAYLAND_DEBUG=client \
        XDG_RUNTIME_DIR="$work/weston-client" \
        LANG=C.UTF-8 KELVARN_CHECK_BLOCKING=1 "$kelvarn" >"$work/kelvarn.log" 2>&1) &
    kelvarn_pid=$!

    # How many buffers the toplevel with the app id has shown since it was first
    # configured: a surface is mapped by its first buffer after ack_configure.
    frames() {
        awk -v id="\"$app_id\"" '
            match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+/) {
                split(substr($0, RSTART, RLENGTH), f, /[(@, ]+/); surface[f[5]] = f[7] }
            match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+/) {
                split(substr($0, RSTART, RLENGTH), f, /[@.( ]+/); toplevel[f[7]] = f[2] }
            match($0, /xdg_toplevel@[0-9]+\.set_app_id\(/) && index($0, id ")") {
                split(substr($0, RSTART, RLENGTH), f, /[@.]/); mine = surface[toplevel[f[2]]]
                xdg = toplevel[f[2]] }
            xdg != "" && index($0, "xdg_surface@" xdg ".ack_configure(") { configured = 1 }
            configured && index($0, "wl_surface@" mine ".attach(wl_buffer@") { n++ }
            END { print n + 0 }' "$work/kelvarn.log"
    }
    wait_until "no window with the app id $app_id mapped under weston" eval '
        running "$kelvarn_pid" || fail "the program ended under weston"; [ "$(frames)" -ge 1 ]'
    # The clock writes the time each second: the window goes on painting.
    wait_until "the window did not paint again under weston" eval '[ "$(frames)" -ge 3 ]'
    grep -v '^\[' "$work/kelvarn.log" >"$work/kelvarn.warnings" || true
    [ ! -s "$work/kelvarn.warnings" ] ||
        fail "the program wrote to its standard error under weston: $(cat "$work/kelvarn.warnings")"
    running "$weston_pid" || fail "weston ended during the run"
    echo "weston: mapped as $app_id and painting"
}

# A run that could not start one compositor is skipped, once the other
# has been tried: the program's part there still fails the test.
started=0
under_sway && started=$((started + 1))
under_weston && started=$((started + 1))
case $started in
    2) echo "PASS" ;;
    1) echo "SKIP: only one of the two headless compositors could start here"; exit 77 ;;
    *) echo "SKIP: no headless Wayland compositor could start here"; exit 77 ;;
esac
