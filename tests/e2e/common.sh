# What the end-to-end scripts share. Sourced by a script that has set $work
# (its scratch directory) and $kelvarn (the program), and defined fail().

# Starts an X server of its own, leaves its pid in $xvfb_pid and exports
# DISPLAY for it.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 150); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(cat "$work/display")
}

# Whether a process runs still: not gone, and not a zombie.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" != Z ]
}

# Microseconds on the wall clock.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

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

# Gives a window the keyboard, as a window manager would on a click. It
# tells a window that went away from one that would not take the focus.
focus() {
    local id=$1 what=$2
    for _ in $(seq 8); do
        timeout 2 xdotool windowfocus --sync "$id" 2>/dev/null && return 0
        xdotool getwindowname "$id" >/dev/null 2>&1 || fail "$what went away before it took the focus"
    done
    fail "$what did not take the focus"
}

# Polls for a visible window whose title matches, for at most 15 s, and
# prints its id.
find_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Starts the program in a directory, under this script's X server and
# whatever platform or scaling the caller's environment asks Qt for, and
# waits for its window, which it leaves in $window with the keyboard; its
# pid goes into $kelvarn_pid, what it prints into $work/kelvarn.log.
start_kelvarn() {
    (cd "$1" && exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI \
        QT_QPA_PLATFORM=xcb LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" KELVARN_CHECK_BLOCKING=1 \
        "$kelvarn" >>"$work/kelvarn.log" 2>&1) &
    kelvarn_pid=$!
    window=$(find_window '^Kelvarn$') || fail "the window did not open"
    # With no window manager the program does not get the keyboard by itself.
    focus "$window" "the window"
}

# Clicks at the centre of a control of $window, given in twips as in the
# layout table: click <name> <left> <top> <width> <height>.
click() {
    xdotool mousemove --window "$window" $((($2 + $4 / 2) / 15)) $((($3 + $5 / 2) / 15)) click 1 ||
        fail "could not click $1"
}
