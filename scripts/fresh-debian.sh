#!/usr/bin/env bash
# Proves the README's two commands on a clean Debian 12, as a new user would run
# them. It builds a minimal root with debootstrap in a new temporary folder,
# clones the commit checked out here (HEAD, so a branch can be tried before it is
# merged) into it, and there
#   1. runs scripts/run.sh with no display: the run list alone must install, build
#      and start the saver, which then ends with exit code 2, and no package of
#      scripts/packages-test.txt may have been asked for;
#   2. starts an Xvfb inside the root (only xvfb and x11-utils added, for the
#      display and for looking at it) and runs scripts/run.sh on it: the saver's
#      full-screen window must come up, and SIGTERM must end it with exit code 1;
#   3. runs scripts/test.sh, which must pass.
# Every mount and the folder go again afterwards, also when it is interrupted.
#
#   scripts/fresh-debian.sh [parent folder]        (as root; default parent /var/tmp)
#
# The root takes about 2 GB. JK_FRESH_JOBS caps the build and test jobs (default:
# all cores). The packages come from the Debian mirror this machine's apt sources
# name (JK_DEBIAN_MIRROR overrides it). debootstrap is a developer's tool that
# neither the saver nor its tests need, so it is in neither package list: when it
# is missing, this script installs it with the machine's own apt-get.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
parent=${1:-/var/tmp}
jobs=${JK_FRESH_JOBS:-$(nproc)}
started=$SECONDS
phase_start=$SECONDS
timings=()

say() { echo "fresh-debian: $*"; }
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
phase_done() {
  timings+=("$1 $(elapsed $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
# fail message [exit code]
fail() {
  say "$1"
  say "FAIL after $(elapsed $((SECONDS - started)))"
  exit "${2:-1}"
}

[[ $(id -u) -eq 0 ]] || fail "needs root (debootstrap, chroot and mounts); run it with sudo"
command -v git >/dev/null || fail "needs git to clone this checkout"
commit=$(git -C "$top" rev-parse HEAD)
[[ -z $(git -C "$top" status --porcelain --untracked-files=no) ]] ||
  say "note: uncommitted changes are not tried, only commit $commit"

# The first Debian (and Debian security) archive of this machine's apt sources,
# in either of their two formats.
apt_uri() {
  local pattern=$1 file found=""
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    found+=$(sed -nE -e 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/p' \
                      -e 's/^URIs:[[:space:]]*//p' "$file" | tr ' ' '\n' | grep -E "$pattern" || true)$'\n'
  done
  found=$(awk 'NF { print; exit }' <<<"$found")
  echo "${found%/}"
}
mirror=${JK_DEBIAN_MIRROR:-$(apt_uri '/debian/?$')}
mirror=${mirror:-http://deb.debian.org/debian}
security=$(apt_uri '/debian-security/?$')

if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap on this machine"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends debootstrap || fail "could not install debootstrap"
fi

mkdir -p "$parent"
work=$(mktemp -d "$parent/jk-fresh-debian.XXXXXX")
root=$work/root
mounted=()
background=()

# Processes left in the root hold its mounts busy: end them first, then unmount
# in reverse order (lazily when a mount stays busy), and delete the folder only
# when nothing is mounted below it any more.
cleanup() {
  local rc=$? pid link mount left
  trap - EXIT INT TERM
  for pid in "${background[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for signal in TERM KILL; do
    for pid in /proc/[0-9]*; do
      link=$(readlink "$pid/root" 2>/dev/null) || continue
      [[ $link == "$root" || $link == "$root"/* ]] && kill -"$signal" "${pid#/proc/}" 2>/dev/null
    done
    sleep 1
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    mount=${mounted[i]}
    umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || say "could not unmount $mount"
  done
  # Anything mounted below the root by its own programs goes too, deepest first.
  while read -r mount; do
    umount -l "$mount" 2>/dev/null || true
  done < <(awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r)
  left=$(awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo)
  if [[ -n $left ]]; then
    say "still mounted, so $work is kept: $left"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'fail interrupted 130' INT
trap 'fail terminated 143' TERM

# A command inside the root, with the clean environment of a new login.
enter=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
       HOME=/root LANG=C.UTF-8 TERM=dumb
       CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$jobs")
# Runs a command line there in the clone's folder; in the background, so that an
# interruption is handled at once.
in_root() {
  "${enter[@]}" "${extra_env[@]}" /bin/bash -c "cd /root/jangleshanks && $1" &
  local pid=$!
  wait "$pid"
}
extra_env=()
root_has() { in_root "command -v $1" >/dev/null 2>&1; }

say "commit $commit, mirror $mirror, root $root, $jobs jobs"
debootstrap --variant=minbase bookworm "$root" "$mirror" || fail "debootstrap failed"
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [[ -n $security ]] && echo "deb $security bookworm-security main"
} > "$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
phase_done debootstrap

# Each mount is made a slave, so that nothing mounted below it in the root shows
# up in the machine's own /dev.
mount_in_root() {
  mount "$@"
  mounted+=("${*: -1}")
  mount --make-slave "${*: -1}"
}
# The root is a mount point of its own, as a machine's / is, so that a mount
# namespace made inside it (the MATE trial's) can make its mounts private.
mount_in_root --bind "$root" "$root"
mount_in_root -t proc proc "$root/proc"
mount_in_root -t sysfs sys "$root/sys"
mount_in_root --bind /dev "$root/dev"
mount_in_root --bind /dev/pts "$root/dev/pts"
mount_in_root -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
# X servers of every root on this machine share one abstract socket name per
# display number; with the host's socket folder both sides see which are taken.
[[ -d /tmp/.X11-unix ]] || install -d -m 1777 /tmp/.X11-unix
mkdir -p "$root/tmp/.X11-unix"
mount_in_root --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

git clone --quiet --no-checkout "$top" "$root/root/jangleshanks" || fail "could not clone $top"
git -C "$root/root/jangleshanks" checkout --quiet --detach "$commit" || fail "could not check out $commit"
phase_done mounts-and-clone

# 1. The run command on the fresh root, where nothing can show it: it must have
#    built and started the saver, which ends with 2 when there is no display.
say "1. scripts/run.sh with no display"
# What the bare root already holds (its essential packages count as asked for by
# hand) is no install of the run command's.
before=$(in_root "dpkg-query -W -f='\${Package}\n'")
set +e
in_root 'scripts/run.sh 2>/tmp/run-stderr.txt'
rc=$?
set -e
stderr_text=$(cat "$root/tmp/run-stderr.txt" 2>/dev/null || true)
echo "$stderr_text" | tail -n 5
[[ $rc -eq 2 ]] || fail "scripts/run.sh without a display ended with $rc, not 2"
[[ $(tail -n 1 <<<"$stderr_text") == jangleshanks:*display* ]] ||
  fail "scripts/run.sh did not end with the saver's no-display line"
manual=$(in_root 'apt-mark showmanual')
asked=() pulled=()
while read -r package _; do
  if grep -qx "$package" <<<"$before"; then continue
  elif grep -qx "$package" <<<"$manual"; then asked+=("$package")
  elif in_root "dpkg-query -W -f='\${Status}' $package 2>/dev/null | grep -q 'ok installed'"; then
    pulled+=("$package")
  fi
done < <(sed -e 's/#.*//' "$top/scripts/packages-test.txt" | awk 'NF')
[[ ${#asked[@]} -eq 0 ]] || fail "the run command installed test packages: ${asked[*]}"
for command in Xvfb xdotool xwininfo; do
  ! root_has "$command" || fail "the run command brought the test tool $command"
done
say "no test package asked for; pulled in by the saver's own packages: ${pulled[*]:-none}"
phase_done run-without-display

# 2. The saver on an Xvfb inside the root.
say "2. scripts/run.sh on an Xvfb inside the root"
in_root 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb x11-utils' \
  >/dev/null || fail "could not install xvfb and x11-utils in the root"
display=$(in_root 'scripts/free-display.sh') || fail "no free X display"
extra_env=(DISPLAY="$display")
"${enter[@]}" Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
background+=("$xvfb")
for _ in $(seq 100); do in_root 'xwininfo -root' >/dev/null 2>&1 && break; sleep 0.1; done
in_root 'xwininfo -root' >/dev/null 2>&1 || fail "Xvfb did not start in the root: $(cat "$work/xvfb.log")"
# chroot, env, bash and run.sh each replace themselves: $! ends up the saver.
"${enter[@]}" DISPLAY="$display" /bin/bash -c 'cd /root/jangleshanks && exec scripts/run.sh' \
  >"$work/saver.log" 2>&1 &
saver=$!
background+=("$saver")
window=""
for _ in $(seq 300); do
  window=$(in_root 'xwininfo -root -tree' 2>/dev/null | grep -E '1280x720\+0\+0' | head -n 1 || true)
  [[ -n $window ]] && break
  kill -0 "$saver" 2>/dev/null || break
  sleep 0.2
done
[[ -n $window ]] || fail "no full-screen saver window came up: $(tail -n 5 "$work/saver.log")"
say "window:$window"
[[ $(readlink "/proc/$saver/exe") == */jangleshanks ]] || fail "the window is not the saver's"
kill -TERM "$saver"
set +e
wait "$saver"
rc=$?
set -e
[[ $rc -eq 1 ]] || fail "SIGTERM ended the saver with $rc, not 1"
say "SIGTERM ended the saver with exit code 1"
extra_env=()
kill -TERM "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
phase_done run-on-xvfb

# 3. The test command.
say "3. scripts/test.sh"
in_root 'scripts/test.sh' || fail "scripts/test.sh failed"
phase_done test

say "root size: $(du -sh --one-file-system "$root" | cut -f1)"
say "times: ${timings[*]}"
say "PASS in $(elapsed $((SECONDS - started)))"
