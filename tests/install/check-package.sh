#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks its control fields
# and its contents as dpkg-deb lists them.
#   check-package.sh <source-folder> <package-build-folder>
set -euo pipefail
top=$1
build=$2
# The build shares the machine with the other tests.
deb=$(JK_PACKAGE_JOBS=4 "$top/scripts/package.sh" "$build" | tail -n 1)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[[ $(basename "$deb") == jangleshanks_1.0.0_*.deb ]] || fail "the package is called $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == jangleshanks ]] || fail "wrong package name"
[[ $(dpkg-deb -f "$deb" Version) == 1.0.0 ]] || fail "wrong version"
depends=$(dpkg-deb -f "$deb" Depends)
# Read from the program by dpkg-shlibdeps: its C library and SDL at least.
for lib in libc6 libsdl2-2.0-0 libpng16-16 libfreetype6 libfontconfig1; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -q -- '-dev' <<<"$depends" && fail "Depends names a development package: $depends"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/jangleshanks ./usr/share/xscreensaver/config/jangleshanks.xml \
            ./usr/share/man/man6/jangleshanks.6.gz ./usr/share/applications/jangleshanks.desktop \
            ./usr/share/applications/screensavers/jangleshanks.desktop \
            ./usr/share/icons/hicolor/256x256/apps/jangleshanks.png; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
grep -q ' ./usr/libexec/xscreensaver/jangleshanks -> ../../bin/jangleshanks$' <<<"$contents" ||
  fail "the hack's link is not in the package"
# Owned by root and not writable by others, as dpkg would install it.
grep -v ' root/root ' <<<"$contents" && fail "files not owned by root"
grep -v '^l' <<<"$contents" | grep -E '^.{8}w' && fail "files anyone may write"
grep -q '/usr/local/' <<<"$contents" && fail "the package installs into /usr/local"
# The manual as Debian keeps it: compressed, and still a page man can show.
page=$(mktemp)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man6/jangleshanks.6.gz >"$page"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "the packaged manual does not show"
rm -f "$page"

[[ $failures == 0 ]] || exit 1
echo "package: $deb"
