#!/usr/bin/env bash
# One run of the installed hack under Debian's XScreenSaver daemon, on a private
# Xvfb, as an unprivileged user with a private home (the daemon refuses root):
# activate, see the saver's pictures on the screen, deactivate, and find in the
# daemon's log that the hack ended by SIGTERM.
#   scripts/daemon-trial.sh [build-folder]     (default: build/test, as scripts/test.sh leaves it)
# As root it runs the daemon as the user nobody (65534); otherwise as the caller.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/test}
"$top/scripts/setup.sh" --tests cmake Xvfb xwininfo xdotool xscreensaver xscreensaver-command setpriv
cmake --build "$build" --target jangleshanks screen_probe >/dev/null

work=$(mktemp -d /tmp/jk-daemon-trial-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
say() { printf 'daemon trial: %s\n' "$*"; }
fail() { say "FAIL: $*"; [[ -f $log ]] && { echo "--- the daemon's log:"; cat "$log"; }; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The hack as a user installs it, from an install of this build.
DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
hack=$work/root/usr/libexec/xscreensaver/jangleshanks

if [[ $(id -u) -eq 0 ]]; then
  uid=65534
  as_user=(setpriv --reuid=$uid --regid=$uid --clear-groups)
else
  uid=$(id -u)
  as_user=()
fi
home=$work/home
log=$home/xscreensaver.log
mkdir -p "$home"
cat > "$home/.xscreensaver" <<XSS
mode:		one
selected:	0
timeout:	1:00:00
cycle:		0:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
captureStderr:	True
programs:	$hack --root \\n\\

XSS
chown -R "$uid" "$home"
chmod 700 "$home"

display=$("$top/scripts/free-display.sh" 141 189)
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

# The user's environment only: nothing of this shell's (no lock scope, no config folder).
user_env=(env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin LANG=C.UTF-8)
"${as_user[@]}" "${user_env[@]}" xscreensaver -no-splash -verbose -log "$log" >"$work/daemon.out" 2>&1 &
pids+=($!)
xss_command() { "${as_user[@]}" "${user_env[@]}" xscreensaver-command "$@" >/dev/null 2>&1; }
for _ in $(seq 100); do xss_command -time && break; sleep 0.1; done
xss_command -time || fail "the daemon did not start"
say "XScreenSaver $(dpkg-query -W -f='${Version}' xscreensaver) on $display as uid $uid"

xss_command -activate || fail "xscreensaver-command -activate failed"
started=$(now_ms)
pid=""
for _ in $(seq 100); do
  pid=$(sed -n "s|.*forked \"$hack --root\" in pid \([0-9]*\).*|\1|p" "$log" | tail -n 1)
  [[ -n $pid ]] && break
  sleep 0.05
done
[[ -n $pid ]] || fail "the daemon did not run the hack"
window=$(sed -n "s|.*forked \"$hack --root\" in pid $pid on window \(0x[0-9a-f]*\).*|\1|p" "$log")
say "the daemon forked the hack as pid $pid on window $window"

# The saver's pictures: far more than a blank screen's one colour, within 3 s.
probe=""
for _ in $(seq 60); do
  probe=$("$build/tests/install/screen_probe" "$display")
  read -r width height lit colours <<<"$probe"
  (( lit * 20 > width * height && colours >= 4 )) && break
  sleep 0.05
done
(( lit * 20 > width * height && colours >= 4 )) ||
  fail "no pictures on the screen after 3 s (probe: $probe)"
say "pictures after $(($(now_ms) - started)) ms: $lit of $((width * height)) pixels lit, $colours colours"
kill -0 "$pid" 2>/dev/null || fail "the hack is not running"
if DISPLAY=$display xdotool search --pid "$pid" >/dev/null 2>&1; then
  fail "the hack made a window of its own"
fi

sleep 1
xss_command -deactivate || fail "xscreensaver-command -deactivate failed"
stopped=$(now_ms)
gone=""
for _ in $(seq 200); do
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
  [[ $state == gone || $state == Z ]] && { gone=$(($(now_ms) - stopped)); break; }
  sleep 0.01
done
[[ -n $gone ]] || fail "the hack still runs 2 s after -deactivate"
say "the hack ended $gone ms after -deactivate"
line=""
for _ in $(seq 20); do
  line=$(grep -E "child pid $pid \(.*\) (exited|terminated)" "$log" || true)
  [[ -n $line ]] && break
  sleep 0.1
done
[[ -n $line ]] || fail "the daemon's log does not say how the hack ended"
say "the daemon's log: ${line#*: }"
grep -q "exited normally with SIGTERM" <<<"$line" || fail "the hack did not end by SIGTERM"
say "passed"
