#!/bin/sh
# Installs what is missing, builds the game and runs it: a window when there is a display,
# headless otherwise. Extra arguments go to the game (try --help).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- quorvex quorvex-server
exec "$root/build/app/quorvex" "$@"
