#!/usr/bin/env bash
# The hack's preview in the real settings programs of Debian, on a private Xvfb, as an
# unprivileged user with a private home: XScreenSaver's xscreensaver-settings on the
# hack's own page (at the dialog's first size and dragged to the whole screen), and
# MATE's mate-screensaver-preferences with the hack's theme. Each preview's window size
# is read with xwininfo and its light compared with the saver's on the whole screen, same
# settings (backdrops off): a preview must look like the screen in small, within the
# factor given. The previews must write nothing into the user's folder; the screen's run
# keeps its bricks as ever. Screenshots stay in the build folder.
#   scripts/settings-preview-trial.sh [-g WxH] [-f factor] [build-folder]   (default: build/test)
#   scripts/settings-preview-trial.sh --as-test <build-folder>
# The second form is the test suite's: the build and the packages are already there.
# Both programs read a hack's page and theme only from their fixed folders under /usr, so
# the trial lays the install over /usr in a mount namespace of its own (and a network
# namespace, for the single-copy locks): nothing is written to the machine's folders.
# That needs root; the programs then run as the user nobody (65534).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
as_test=""
size=1920x1080
factor=1.5
if [[ ${1:-} == --as-test ]]; then as_test=1; shift; fi
while [[ ${1:-} == -g || ${1:-} == -f ]]; do
  case $1 in -g) size=$2 ;; -f) factor=$2 ;; esac
  shift 2
done
build=$(cd "${1:-$top/build/test}" && pwd)
say() { printf 'settings trial: %s\n' "$*"; }
if [[ $(id -u) -ne 0 ]]; then
  say "SKIPPED: needs root (a private mount namespace, and a user to run the programs as)"
  exit 77
fi
if [[ -z ${JK_TRIAL_PRIVATE_USR:-} ]]; then
  exec env JK_TRIAL_PRIVATE_USR=1 unshare --mount --net --propagation private \
    "$0" ${as_test:+--as-test} -g "$size" -f "$factor" "$build"
fi
if [[ -z $as_test ]]; then
  "$top/scripts/setup.sh" --tests cmake Xvfb xwininfo xdotool setpriv unshare mount xscreensaver \
    xscreensaver-settings mate-screensaver-preferences dbus-run-session gsettings pgrep
  cmake --build "$build" --target jangleshanks screen_probe screen_light >/dev/null
fi
umask 022

work=$(mktemp -d /tmp/jk-settings-trial-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  umount /usr 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { say "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
mount -t overlay overlay -o "ro,lowerdir=$work/root/usr:/usr" /usr || fail "cannot lay the install over /usr"
ours=/usr/libexec/xscreensaver/jangleshanks
# How a program runs it: by that name, or by its name alone from the PATH it gives its hacks.
running="^(/usr/libexec/xscreensaver/)?jangleshanks( |\$)"

uid=65534
as_user=(setpriv --reuid=$uid --regid=$uid --clear-groups)
home=$work/home
folder=$home/.config/jangleshanks
mkdir -p "$folder"
# Backdrops off and one long scene of space hoppers: what the light compares is the
# skeletons; brick saving on, so that a preview that kept the bricks would show.
printf '[ScreenSaver.Jangleshanks]\nBackgrounds=1\nChange=0\nBounce=A\nBricks=1\nSaveBricks=1\n' >"$folder/Control.ini"
cat >"$home/.xscreensaver" <<XSS
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
splash:		False
programs:	jangleshanks --root \\n\\

XSS
chown -R "$uid:$uid" "$home"
chmod 700 "$home"

display=$("$top/scripts/free-display.sh" 141 189)
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=$display xwininfo -root >/dev/null 2>&1 || fail "Xvfb did not start on $display"
user_env=(env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin LANG=C.UTF-8)
say "on a ${size} Xvfb ($display) as uid $uid"

# Every process started by the process $1, and by those.
descendants() {
  local child
  for child in $(pgrep -P "$1" || true); do echo "$child"; descendants "$child"; done
}
# The copies of the hack that the program started as process $1 runs.
hacks_of() {
  local pid
  for pid in $(descendants "$1"); do
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -Eq "$running" && echo "$pid"
  done
  return 0
}
# The one copy of the hack that the program started as process $1 runs, after up to 5 s.
hack_pid() {
  local found=""
  for _ in $(seq 100); do
    found=$(hacks_of "$1")
    [[ -n $found && $(wc -w <<<"$found") == 1 ]] && break
    sleep 0.05
  done
  [[ -n $found ]] || fail "the hack does not run"
  echo "$found"
}
# Ends the program $1 started under process $2 and waits up to 2 s for its hack to end
# with it.
end_program() {
  local name=$1 root=$2 pid p
  pid=$(for p in $(descendants "$root"); do
    [[ $(cat "/proc/$p/comm" 2>/dev/null) == "${name:0:15}" ]] && echo "$p"; done | head -n 1 || true)
  kill -TERM "${pid:-$root}" 2>/dev/null || true
  for _ in $(seq 40); do [[ -z $(hacks_of "$root") ]] && return 0; sleep 0.05; done
  fail "the hack outlived $name"
}
# "W H X Y" of a window: its size and where it lies on the screen.
geometry() {
  DISPLAY=$display xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { if (w) print w, h, x, y }'
}
# The light of a part of the screen over 3 s, once the hack has run 2 s.
light() {
  sleep 2
  "$build/tests/install/screen_light" "$display" "$@" 15 200
}
declare -A shown
# Compares a preview's light with the screen's, and keeps the verdict.
compare() {
  local name=$1 preview=$2 screen=$3
  awk -v p="$preview" -v s="$screen" -v f="$factor" -v n="$name" 'BEGIN {
    r = s > 0 ? p / s : 0
    printf "settings trial: %s: light %.2f%% against the screen'"'"'s %.2f%%: %.2f times\n", n, p / 1e4, s / 1e4, r
    exit !(r > 0 && r <= f && r >= 1 / f) }' || fail "$name does not look like the screen in small (within $factor times)"
}
nothing_written() {
  local files
  files=$(cd "$folder" && ls -A)
  [[ $files == Control.ini ]] || fail "$1 wrote into the user's folder: $(tr '\n' ' ' <<<"$files")"
}

# --- The screen: the saver standalone over the whole of it -------------------------------
"${as_user[@]}" "${user_env[@]}" "$ours" --root >"$work/screen.log" 2>&1 &
pids+=($!)
screen_pid=$!
read -r screen_w screen_h <<<"${size/x/ }"
read -r screen_light _ < <(light 0 0 "$screen_w" "$screen_h")
"$build/tests/install/screen_probe" "$display" "$build/settings-trial-screen.png" >/dev/null
kill -TERM "$screen_pid"
wait "$screen_pid" 2>/dev/null || true
[[ -s $folder/flyshank.dat ]] || fail "the saver on the screen did not keep its bricks"
rm "$folder/flyshank.dat"
say "the screen: light $(awk -v s="$screen_light" 'BEGIN { printf "%.2f%%", s / 1e4 }'), its bricks kept"

# --- XScreenSaver's settings on the hack's page ------------------------------------------
"${as_user[@]}" "${user_env[@]}" xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
pids+=($!)
"${as_user[@]}" "${user_env[@]}" xscreensaver-settings >"$work/settings.log" 2>&1 &
pids+=($!)
settings_pid=$!
xss_preview() {
  local window
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
      awk '/"XScreenSaver Settings Preview"/ { print $1; exit }')
    [[ -n $window ]] && break
    sleep 0.05
  done
  [[ -n $window ]] || fail "xscreensaver-settings shows no preview"
  echo "$window"
}
xss_run() {
  local what=$1 window pid w h x y
  window=$(xss_preview)
  pid=$(hack_pid "$settings_pid")
  read -r w h x y <<<"$(geometry "$window")"
  say "xscreensaver-settings $what: the preview is ${w}x${h} at +$x+$y (xwininfo), the hack pid $pid"
  read -r shown[$what] _ < <(light "$x" "$y" "$w" "$h")
  "$build/tests/install/screen_probe" "$display" "$build/settings-trial-xscreensaver-$what.png" >/dev/null
  compare "xscreensaver-settings $what" "${shown[$what]}" "$screen_light"
}
xss_run first-size
# Dragged to the whole screen, the dialog's preview grows with it.
dialog=""
for id in $(DISPLAY=$display xdotool search --name "^XScreenSaver: .* Settings$"); do
  read -r w _ <<<"$(geometry "$id")"
  (( w > 1 )) && dialog=$id
done
[[ -n $dialog ]] || fail "no xscreensaver-settings dialog"
before=$(geometry "$(xss_preview)")
DISPLAY=$display xdotool windowsize "$dialog" "$screen_w" "$screen_h"
for _ in $(seq 60); do [[ $(geometry "$(xss_preview)") != "$before" ]] && break; sleep 0.05; done
xss_run dragged
end_program xscreensaver-settings "$settings_pid"
wait "$settings_pid" 2>/dev/null || true
nothing_written "xscreensaver-settings' preview"

# --- MATE's preferences with the hack's theme --------------------------------------------
"${as_user[@]}" "${user_env[@]}" XDG_CURRENT_DESKTOP=MATE dbus-run-session -- sh -c '
  gsettings set org.mate.screensaver mode single &&
  gsettings set org.mate.screensaver themes "[\"screensavers-jangleshanks\"]" &&
  exec mate-screensaver-preferences' >"$work/mate.log" 2>&1 &
pids+=($!)
mate_pid=$!
pid=$(hack_pid "$mate_pid")
window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[[ -n $window ]] || fail "the hack has no XSCREENSAVER_WINDOW"
read -r w h x y <<<"$(geometry "$window")"
say "mate-screensaver-preferences: the preview is ${w}x${h} at +$x+$y (xwininfo), the hack pid $pid"
read -r mate_light _ < <(light "$x" "$y" "$w" "$h")
"$build/tests/install/screen_probe" "$display" "$build/settings-trial-mate.png" >/dev/null
compare "mate-screensaver-preferences" "$mate_light" "$screen_light"
end_program mate-screensaver-preferences "$mate_pid"
wait "$mate_pid" 2>/dev/null || true
nothing_written "mate-screensaver-preferences' preview"
say "passed"
