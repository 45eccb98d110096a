#!/bin/sh
# Runs a test that mounts file systems of its own, in a mount namespace and a
# PID namespace of its own: what it mounts is seen nowhere else, and when the
# test ends in any way (a crash, a time-out that kills this script) every
# process it started, a FUSE daemon too, ends with it and its mounts go with
# the namespace. The test runs under a shell that is the namespace's first
# process, not as that process itself, which the kernel treats apart (signals
# without a handler do not reach it, orphans become its children). Anyone but
# root runs it as root of a new user namespace besides. Where no such
# namespace can be had, the test runs as it is and skips what it cannot mount.
isolate="--mount --propagation private --pid --fork --mount-proc --kill-child"
if [ "$(id -u)" -ne 0 ]; then
    isolate="--user --map-root-user $isolate"
fi
# shellcheck disable=SC2086
if unshare $isolate true 2>/dev/null; then
    exec unshare $isolate sh -c '"$@" & wait $!' sh "$@"
fi
echo "note: no mount namespace here, so tests that mount will skip" >&2
exec "$@"
