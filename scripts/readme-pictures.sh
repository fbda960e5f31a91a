#!/usr/bin/env bash
# Makes the README's pictures again: builds the picture maker (a Release build in
# build/pictures) and writes the scenes, brick play, the setup dialog and the About
# box, from fixed seeds on the headless host, into docs/pictures/ (or the folder
# given). The same build writes the same bytes; after a change to the art, the
# scenes or the dialogs, run it and look at the pictures before committing them.
#   scripts/readme-pictures.sh [folder]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The commands this script runs itself, checked by the set-up with the list's own.
"$top/scripts/setup.sh" cmake ninja c++
cmake -S "$top" -B "$top/build/pictures" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DJK_BUILD_TESTS=OFF -DJK_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build/pictures" --target readme_pictures
exec "$top/build/pictures/tools/pictures/readme_pictures" "${1:-$top/docs/pictures}"
