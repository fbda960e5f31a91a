#!/usr/bin/env bash
# Builds the Debian package: a Release build for the prefix /usr, packed by CPack's
# DEB generator, whose dependencies dpkg-shlibdeps reads from the program itself.
# Every time in it (the archive members, the files) is SOURCE_DATE_EPOCH, which
# CPack honours, taken from the commit's time unless given, so two runs on one
# commit give the same package byte for byte.
#   scripts/package.sh [build-folder]     (default: build/package)
# The package lands in the build folder; its path is the last line printed.
# Install it with:  apt install ./build/package/jangleshanks_*.deb
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/package}
"$top/scripts/setup.sh" --tests cmake cpack ninja c++ dpkg-shlibdeps dpkg-deb gzip git
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct 2>/dev/null) ||
    { echo "jangleshanks: not a git checkout: set SOURCE_DATE_EPOCH for the package's times" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DJK_SANITIZE=OFF -DJK_BUILD_TESTS=OFF -DJK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JK_PACKAGE_JOBS:-6}" >/dev/null
rm -f "$build"/jangleshanks_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/jangleshanks_*.deb)
echo "$deb"
