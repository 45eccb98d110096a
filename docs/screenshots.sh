#!/usr/bin/env bash
# Takes pictures of the window at desktop fonts of 9 and 13 points, and in
# German at 9 points, each in an X server of its own. The font is set the way a desktop without a Qt
# settings service of its own sets it: through the qt6ct platform theme
# (Debian package qt6ct) and its configuration file.
#   docs/screenshots.sh <kelvarn> <screenshot tool> <folder for the pictures>
# The screenshot tool is the end-to-end test's: build/tests/kelvarn-e2e-screenshot.
set -euo pipefail

# The documents stand in a /home of their own, a tmpfs in a mount namespace
# of this script's, so the pictures show a home and no temporary folder.
if [ -z "${KELVARN_SCREENSHOT_NS:-}" ]; then
    userns=()
    [ "$(id -u)" -eq 0 ] || userns=(--user --map-root-user)
    exec env KELVARN_SCREENSHOT_NS=1 unshare "${userns[@]}" --mount "$0" "$@"
fi
mount -t tmpfs -o size=1m tmpfs /home

kelvarn=$(realpath "$1")
screenshot=$(realpath "$2")
out=$(realpath "$3")

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A home with a few documents, and an archive beside them.
top=/home/ann/Documents
mkdir -p "$top/Archive 2025" "$top/Invoices" "$work/runtime"
chmod 700 "$work/runtime"
for name in "Quarterly report 2026, final version (approved).odt" "budget.ods" \
            "IMG_2.jpg" "IMG_10.jpg" "Élan notes.txt" "zebra.txt"; do
    printf 'x\n' >"$top/$name"
done
printf 'x\n' >"$top/Archive 2025/old letter.txt"

# English at 9 and 13 points, and German at 9, whose longer captions grow the window.
for shot in "9 C" "13 C" "9 de_DE"; do
    read -r points language <<<"$shot"
    name=window-${points}pt
    [ "$language" = C ] || name=window-${language%%_*}-${points}pt
    mkdir -p "$work/config$name/qt6ct"
    cat >"$work/config$name/qt6ct/qt6ct.conf" <<CONF
[Appearance]
style=Fusion
custom_palette=false

[Fonts]
general="Sans Serif,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
fixed="Monospace,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
CONF

    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display$name" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display$name" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display$name")

    (cd "$top" && exec env QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=qt6ct LANG="$language.UTF-8" \
        LANGUAGE= LC_ALL= XDG_CONFIG_HOME="$work/config$name" XDG_RUNTIME_DIR="$work/runtime" "$kelvarn") &
    pids+=($!)
    window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Kelvarn$' | head -n 1)
    timeout 15 xdotool windowfocus --sync "$window"
    # The right pane into the archive (Drive1 has the focus, Dir2 is four
    # Tabs on), then back to File1 to select a file there.
    xdotool key Tab Tab Tab Tab Down Return
    xdotool key shift+Tab shift+Tab Home Down Down Down
    sleep 2.5 # the clock shows the date
    "$screenshot" "$window" "$out/$name.png"
done
