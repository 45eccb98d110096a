#!/bin/sh
# Runs a test that mounts file systems of its own. Root runs it as it is;
# anyone else runs it as root of a new user and mount namespace, where a
# tmpfs or a FUSE file system may be mounted and nothing outside is touched.
# Where no such namespace can be had, the test runs as it is and skips what
# it cannot mount.
if [ "$(id -u)" -ne 0 ]; then
    if unshare --user --map-root-user --mount true 2>/dev/null; then
        exec unshare --user --map-root-user --mount "$@"
    fi
    echo "note: no user namespace here, so tests that mount will skip" >&2
fi
exec "$@"
