#!/bin/sh
# Installs what is missing, builds everything and runs every test; then rebuilds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests again (all but the ones that
# open a real window: system libraries behind SDL leak at exit).
# A Release build (the benchmarks' build) is compiled in between. Soak tests and benchmarks are
# not run (ctest -L soak runs the soak tests).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build" -j "$jobs" -LE "soak|realtime" --output-on-failure

# The online match of separate processes (label realtime) mostly waits on the clock: it runs
# while the Release tree compiles.
realtime_log="$root/build/realtime-tests.log"
ctest --test-dir "$root/build" -j "$jobs" -L realtime --output-on-failure >"$realtime_log" 2>&1 &
realtime=$!
trap 'kill "$realtime" 2>/dev/null || true' EXIT

# The optimised build the benchmarks are measured with: compiled warning-free, not run.
"$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF

if ! wait "$realtime"; then
    cat "$realtime_log"
    echo "real-time tests failed"
    exit 1
fi
trap - EXIT
cat "$realtime_log"

# Sanitizer pass.
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON -DQUORVEX_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" \
    ctest --test-dir "$root/build-asan" -j "$jobs" -LE "soak|display" --output-on-failure
echo "all tests passed"
