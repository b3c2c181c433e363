#!/bin/sh
# Configures and builds one tree. usage: scripts/build.sh <build-dir> [cmake -D options...] [-- targets...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
opts=""
targets=""
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then
        shift
        targets="$*"
        break
    fi
    opts="$opts $1"
    shift
done
generator=""
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$dir" $generator $opts
else
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$dir" $opts >/dev/null
fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
if [ -n "$targets" ]; then
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$jobs" --target $targets
else
    cmake --build "$dir" -j "$jobs"
fi
