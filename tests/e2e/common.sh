# What the end-to-end scripts share. Sourced by a script that has set $work
# (its scratch directory) and defined fail().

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
