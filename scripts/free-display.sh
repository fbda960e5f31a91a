#!/usr/bin/env bash
# Prints an X display number (":n", first <= n <= last) that no server uses.
#   free-display.sh [first] [last]        (default 90..140)
# A number is taken when its socket or lock file is in /tmp, or when a server holds
# its abstract socket: that name is shared by every root on the machine (a chroot
# or a container with a /tmp of its own), and a client tries it first.
set -euo pipefail
first=${1:-90}
last=${2:-140}
abstract=$(grep -ao '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix 2>/dev/null || true)
for n in $(seq "$first" "$last"); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  grep -qx "@/tmp/.X11-unix/X$n" <<<"$abstract" && continue
  echo ":$n"
  exit 0
done
echo "jangleshanks: no free X display number in $first..$last" >&2
exit 1
