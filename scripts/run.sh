#!/usr/bin/env bash
# Set up, build the Release program and run the saver with the given arguments.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DJK_BUILD_TESTS=OFF -DJK_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build/release" --target jangleshanks
exec "$top/build/release/jangleshanks" "$@"
