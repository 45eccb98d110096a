#!/usr/bin/env bash
# Installs the package into a clean Debian 12 system, as a user would, starts
# the program there on an X server of its own and waits for its window, then
# under a headless Wayland compositor for its native window, then purges the
# package and checks that nothing of it is left.
#   run.sh <folder holding the one .deb>
#
# The clean system is the minimal base plus the package's dependencies, made
# with mmdebstrap from the Debian mirror that this machine's apt uses. Making
# it takes a minute or more, so it is kept as a tarball under
# /var/cache/kelvarn-tests (or $XDG_CACHE_HOME/kelvarn-tests when not root),
# named by a hash of what it holds: a change of the dependencies makes a new
# one, and one older than a month is made anew with the mirror's updates.
# Each run unpacks it
# into a temporary folder and works there, inside a mount namespace of its
# own whose mounts vanish with it. An ordinary user gets one through a user
# namespace with subordinate ids (/etc/subuid); where there is none, the test
# skips (exit status 77).
set -euo pipefail

skip() { echo "SKIP: install test: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

debs=("$1"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $1, found: ${debs[*]}"
deb=$(realpath "${debs[0]}")
self=$(realpath "$0")

if [ "${KELVARN_INSTALL_TEST_INSIDE:-}" != 1 ]; then
    for tool in mmdebstrap Xvfb xdotool weston unshare flock sha256sum; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
    done

    # As root the namespace needs nothing more; anyone else needs user
    # namespaces and subordinate ids, to own the system's files as dpkg sets them.
    if [ "$(id -u)" -eq 0 ]; then
        namespace=(unshare --mount --propagation private --pid --fork)
        mode=root
        cache=/var/cache/kelvarn-tests
        # The packages that apt here already holds need no download: linked
        # in where the file system allows it, checked by apt like any other.
        # mmdebstrap empties the archive folder again before it packs.
        reuse=(--setup-hook='mkdir -p "$1"/var/cache/apt/archives &&
            cp -l /var/cache/apt/archives/*.deb "$1"/var/cache/apt/archives/ 2>/dev/null || true')
    else
        namespace=(unshare --map-root-user --map-auto --mount --propagation private --pid --fork)
        "${namespace[@]}" true 2>/dev/null ||
            skip "not root, and no user namespace with subordinate ids (uidmap, /etc/subuid) for $(id -un)"
        mode=unshare
        reuse=()
        cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvarn-tests
    fi
    mkdir -p "$cache"

    # The mirror and suites of Debian 12 that apt here knows, else Debian's own.
    mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
        'Created-By: Packages' 'Origin: Debian' 2>/dev/null |
        awk '$2 ~ /^bookworm/ { print "deb " $1 " " $2 " main" }' | sort -u)
    if [ ${#sources[@]} -eq 0 ]; then
        sources=("deb http://deb.debian.org/debian bookworm main"
                 "deb http://deb.debian.org/debian bookworm-updates main"
                 "deb http://deb.debian.org/debian-security bookworm-security main")
    fi
    # The package's dependencies by name; of alternatives, the first.
    packages=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' |
        sed -e 's/|.*//' -e 's/(.*)//' -e 's/[[:space:]]//g' | grep . | sort -u | paste -sd,)
    options=(--variant=minbase --include="$packages" --aptopt='APT::Install-Recommends "false"'
             --dpkgopt=force-unsafe-io bookworm)
    # The versions the package asks for are part of the name too: a system
    # that holds older ones would refuse the package.
    key=$(printf '%s\n' "${options[@]}" "${sources[@]}" "$(dpkg-deb -f "$deb" Depends)" |
        sha256sum | cut -c1-16)
    tarball=$cache/bookworm-$key.tar

    # One run makes the system while others wait for it. It is written under
    # a temporary name and renamed only when complete, so a run that was cut
    # short leaves no half-made system under the real name.
    exec 9>"$cache/lock"
    flock -w 1200 9 || fail "waited 20 minutes for another run making the clean system"
    if [ ! -f "$tarball" ] || [ -n "$(find "$tarball" -mtime +30)" ]; then
        rm -f "$cache"/.making-*.tar
        partial=$cache/.making-$$.tar
        echo "Making a clean Debian 12 system in $tarball (once; a minute or more)"
        start=$SECONDS
        mmdebstrap --mode="$mode" --quiet "${reuse[@]}" "${options[@]}" "$partial" "${sources[@]}" \
            >"$cache/mmdebstrap.log" 2>&1 || {
            tail -n 30 "$cache/mmdebstrap.log" >&2
            rm -f "$partial"
            fail "mmdebstrap could not make the clean system"
        }
        mv "$partial" "$tarball"
        echo "made in $((SECONDS - start)) s"
    fi
    find "$cache" -maxdepth 1 -name 'bookworm-*.tar' -mtime +30 -delete
    exec 9>&-

    KELVARN_INSTALL_TEST_INSIDE=1 KELVARN_ROOT_TARBALL=$tarball exec "${namespace[@]}" "$self" "$@"
fi

# From here on: root of private mount and PID namespaces.
work=$(mktemp -d)
root=$work/root
xvfb_pid=
kelvarn_pid=
weston_pid=
cleanup() {
    [ -n "$kelvarn_pid" ] && kill "$kelvarn_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
    # The bound host folders must be gone before anything is removed; the
    # removal stays on this file system in any case.
    local mount
    for mount in "$root/tmp/wayland" "$root/tmp/.X11-unix" "$root/dev" "$root/proc"; do
        if mountpoint -q "$mount"; then umount -l "$mount" || true; fi
    done
    rm -rf --one-file-system "$work" || true
}
trap cleanup EXIT

fail_with_log() {
    local log
    for log in xvfb weston kelvarn; do
        [ -f "$work/$log.log" ] && sed "s/^/$log: /" "$work/$log.log" >&2
    done
    # The last of the protocol that the program logged under weston.
    [ -f "$work/kelvarn-wayland.log" ] && tail -n 40 "$work/kelvarn-wayland.log" | sed "s/^/kelvarn: /" >&2
    fail "$@"
}

# Polls a command every tenth of a second until it succeeds, for at most 30 s.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    fail_with_log "$what"
}

mkdir "$root"
# Device nodes cannot be made in a user namespace; the host's /dev is bound instead.
tar -xf "$KELVARN_ROOT_TARBALL" -C "$root" --exclude='./dev/*'
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"

# Everything the system holds, with type, mode and owner, but the run-time
# folders and dpkg's own log of what it did.
files() {
    (cd "$root" && find . \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./run \
        -o -path ./var/log/dpkg.log \) -prune -o -printf '%y %m %u:%g %p\n' | sort)
}
files >"$work/before"

cp "$deb" "$root/tmp/kelvarn.deb"
chroot "$root" dpkg -i /tmp/kelvarn.deb >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log" >&2
    fail "dpkg could not install the package in a clean system"
}
[ -x "$root/usr/bin/kelvarn" ] || fail "the package installed no /usr/bin/kelvarn"

# An X server on the first free display, reached from inside the system
# through its socket folder.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until "Xvfb did not start" test -s "$work/display"
display=:$(cat "$work/display")
mkdir -p "$root/tmp/.X11-unix" "$root/tmp/runtime"
chmod 700 "$root/tmp/runtime"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

# The program as the system starts it for root, with nothing of this
# machine's environment. Its home is compared too: it writes no files.
chroot "$root" /usr/bin/env -i DISPLAY="$display" LANG=C.UTF-8 HOME=/root XDG_RUNTIME_DIR=/tmp/runtime \
    PATH=/usr/bin:/bin /usr/bin/kelvarn >"$work/kelvarn.log" 2>&1 &
kelvarn_pid=$!
export DISPLAY=$display
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kelvarn$' | head -n 1) ||
    fail_with_log "no window titled Kelvarn opened"
echo "window $window titled Kelvarn is open"

# With no window manager the program does not get the keyboard by itself.
timeout 15 xdotool windowfocus --sync "$window" || fail_with_log "the window did not take the focus"
xdotool key alt+x
wait_until "Alt+x did not end the program" eval '! kill -0 "$kelvarn_pid" 2>/dev/null'
status=0
wait "$kelvarn_pid" || status=$?
kelvarn_pid=
[ "$status" -eq 0 ] || fail_with_log "the program ended with status $status"

# The package brings what a native Wayland window needs: under a headless
# weston, whose socket folder the system sees, the program maps a window with
# the desktop entry's app id. It logs its side of the protocol, where the
# window is read from, and is then ended by a signal, having no keyboard.
app_id=$(basename "$root"/usr/share/applications/*.desktop .desktop)
mkdir -m 700 "$work/wayland" "$root/tmp/wayland"
XDG_RUNTIME_DIR=$work/wayland weston --no-config --backend=headless-backend.so \
    --socket=wayland-test --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_until "weston did not start" test -S "$work/wayland/wayland-test"
mount --bind "$work/wayland" "$root/tmp/wayland"
chroot "$root" /usr/bin/env -i QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=/tmp/wayland/wayland-test \
    WAYLAND_DEBUG=client LANG=C.UTF-8 HOME=/root XDG_RUNTIME_DIR=/tmp/runtime PATH=/usr/bin:/bin \
    /usr/bin/kelvarn >"$work/kelvarn-wayland.log" 2>&1 &
kelvarn_pid=$!
wait_until "no Wayland window with the app id $app_id mapped" eval '
    kill -0 "$kelvarn_pid" 2>/dev/null || fail_with_log "the program ended under weston"
    grep -q "set_app_id(\"$app_id\")" "$work/kelvarn-wayland.log" &&
    grep -q "attach(wl_buffer@" "$work/kelvarn-wayland.log"'
echo "a Wayland window with the app id $app_id is mapped"
kill "$kelvarn_pid" "$weston_pid"
wait "$kelvarn_pid" "$weston_pid" 2>/dev/null || true
kelvarn_pid= weston_pid=
umount "$root/tmp/wayland"

chroot "$root" dpkg --purge kelvarn >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log" >&2
    fail "dpkg could not purge the package"
}
chroot "$root" dpkg-query -W kelvarn >/dev/null 2>&1 && fail "dpkg still knows the package after the purge"
files >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || {
    cat "$work/left" >&2
    fail "the system is not as it was before the package came (< before, > after)"
}
sed 's/^/kelvarn: /' "$work/kelvarn.log"
echo "PASS: installed, opened its window, purged without a trace"
