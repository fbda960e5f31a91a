#!/usr/bin/env bash
# One run of the installed hack under Debian's XScreenSaver daemon, on a private
# Xvfb, as an unprivileged user with a private home (the daemon refuses root):
# activate, see the saver's pictures on the screen, deactivate, and find in the
# daemon's log that the hack ended by SIGTERM.
#   scripts/daemon-trial.sh [build-folder]     (default: build/test, as scripts/test.sh leaves it)
#   scripts/daemon-trial.sh --as-test <build-folder>
#   scripts/daemon-trial.sh --hack <command> [build-folder]
# The second form is the test suite's: the build and the packages are already there.
# The third names the hack in the daemon's list as given (say "jangleshanks", as
# the package installs it) instead of a private install of the build.
# As root it runs the daemon as the user nobody (65534); otherwise as the caller.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
as_test=""
hack=""
log=""
if [[ ${1:-} == --as-test ]]; then as_test=1; shift; fi
if [[ ${1:-} == --hack ]]; then hack=$2; shift 2; fi
build=${1:-$top/build/test}
if [[ -z $as_test ]]; then
  "$top/scripts/setup.sh" --tests cmake Xvfb xwininfo xdotool xscreensaver xscreensaver-command setpriv
  cmake --build "$build" --target jangleshanks screen_probe >/dev/null
fi
# The daemon's user must be able to reach the installed hack.
umask 022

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
if [[ -z $hack ]]; then
  DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
  hack=$work/root/usr/libexec/xscreensaver/jangleshanks
fi

if [[ $(id -u) -eq 0 ]]; then
  uid=65534
  as_user=(setpriv --reuid=$uid --regid=$uid --clear-groups)
else
  uid=$(id -u)
  as_user=()
fi
home=$work/home
log=$home/xscreensaver.log
# The last look at the screen stays in the build folder.
shot=$build/daemon-trial.png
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

# The pid and window of the hack the daemon forked after line $1 of its log.
forked() {
  local after=$1 line=""
  for _ in $(seq 100); do
    line=$(tail -n +"$((after + 1))" "$log" | grep -F "forked \"$hack --root\" in pid" | tail -n 1 || true)
    [[ -n $line ]] && break
    sleep 0.05
  done
  [[ -n $line ]] || fail "the daemon did not run the hack"
  pid=$(sed -n 's/.* in pid \([0-9]*\) on window .*/\1/p' <<<"$line")
  window=$(sed -n 's/.* on window \(0x[0-9a-f]*\).*/\1/p' <<<"$line")
  say "the daemon forked the hack as pid $pid on window $window"
}

# The saver's pictures on the screen, far more than a blank screen's one colour,
# within 3 s, from the hack in the daemon's window and no window of its own.
pictures() {
  local since=$1 probe=""
  for _ in $(seq 60); do
    probe=$("$build/tests/install/screen_probe" "$display" "$shot")
    read -r width height lit colours _ <<<"$probe"
    (( lit * 20 > width * height && colours >= 4 )) && break
    sleep 0.05
  done
  (( lit * 20 > width * height && colours >= 4 )) ||
    fail "no pictures on the screen after 3 s (probe: $probe; the screen is in $shot)"
  say "pictures after $(($(now_ms) - since)) ms: $lit of $((width * height)) pixels lit, $colours colours"
  kill -0 "$pid" 2>/dev/null || fail "the hack is not running"
  # The daemon's window carries the hack's pid too: only another window counts.
  for id in $(DISPLAY=$display xdotool search --pid "$pid" 2>/dev/null || true); do
    printf -v hex '0x%x' "$id"
    [[ $hex == "$window" ]] || fail "the hack made a window of its own ($hex)"
  done
}

# Waits for the hack $1 to end (a zombie has ended) and says how long it took.
ended() {
  local old=$1 since=$2 what=$3 state
  for _ in $(seq 200); do
    state=$(awk '{print $3}' "/proc/$old/stat" 2>/dev/null || echo gone)
    if [[ $state == gone || $state == Z ]]; then
      say "the hack ended $(($(now_ms) - since)) ms after $what"
      return 0
    fi
    sleep 0.01
  done
  fail "the hack still runs 2 s after $what"
}

# The daemon's line on how the hack $1 ended, waiting up to $2 tenths of a second.
death_line() {
  local old=$1 line=""
  for _ in $(seq "$2"); do
    line=$(grep -E "child pid $old \(.*\) (exited|terminated|died)" "$log" || true)
    [[ -n $line ]] && break
    sleep 0.1
  done
  echo "${line#*: }"
}

xss_command -activate || fail "xscreensaver-command -activate failed"
started=$(now_ms)
forked 0
pictures "$started"
first=$pid

# Cycling stops the hack with SIGTERM while the daemon's graphics process lives
# on, so the daemon waits for it and logs how it ended.
sleep 1
lines=$(wc -l <"$log")
xss_command -cycle || fail "xscreensaver-command -cycle failed"
cycled=$(now_ms)
ended "$first" "$cycled" "-cycle"
line=$(death_line "$first" 20)
[[ -n $line ]] || fail "the daemon's log does not say how the hack ended"
say "the daemon's log: $line"
grep -q "exited normally with SIGTERM" <<<"$line" || fail "the hack did not end by SIGTERM"
forked "$lines"
pictures "$cycled"

sleep 1
xss_command -deactivate || fail "xscreensaver-command -deactivate failed"
stopped=$(now_ms)
ended "$pid" "$stopped" "-deactivate"
grep -q "killing pid $pid " "$log" || fail "the daemon's log does not say it stopped the hack"
# On -deactivate the graphics process is itself stopped and often leaves before it
# has waited for the hack: then its log says only that it sent the signal.
line=$(death_line "$pid" 10)
if [[ -n $line ]]; then
  say "the daemon's log: $line"
  grep -q "exited normally with SIGTERM" <<<"$line" || fail "the hack did not end by SIGTERM"
else
  say "the daemon's log: $(grep -o "killing pid $pid .*" "$log") (it left before logging the end)"
fi
say "passed"
