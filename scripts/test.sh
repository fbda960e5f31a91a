#!/usr/bin/env bash
# Set up, build everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# start a private Xvfb for the tests that need a real window, and run every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The test list on top of the saver's, and the commands this script runs itself.
"$top/scripts/setup.sh" --tests cmake ninja c++ ctest Xvfb xwininfo
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJK_SANITIZE=ON >/dev/null
cmake --build "$build"

# A display number nobody else uses, so that a developer's own X server is untouched.
display=$("$top/scripts/free-display.sh")
# -noreset keeps the server (and the pointer) as it is when the last client leaves.
Xvfb "$display" -screen 0 1280x720x24 -noreset -nolisten tcp >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
xvfb_up=""
for _ in $(seq 100); do
  if DISPLAY=$display xwininfo -root >/dev/null 2>&1; then xvfb_up=1; break; fi
  sleep 0.05
done
[[ -n "$xvfb_up" ]] || { echo "jangleshanks tests: Xvfb did not start on $display (see $build/xvfb.log)" >&2; exit 1; }

export JK_TEST_DISPLAY=$display
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# CTEST_PARALLEL_LEVEL caps the tests run at once on a shared machine.
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"

# The display-ending fault trials in their short form, on the build just tested.
JK_FAULT_SAVER="$build/jangleshanks" "$top/scripts/faults/short.sh"

# The fuzz targets: a clang build of their own, all four at once for 20 s each.
"$top/scripts/fuzz.sh" -max_total_time=20

# The e2e tests once more under metacity, openbox and xfwm4 and on a server that resets
# when its last client leaves, each on an Xvfb of its own, all at once.
"$top/scripts/e2e-desktops.sh" "$build"
