#!/usr/bin/env bash
# The program on a Wayland desktop with no X server: sway's headless backend (no
# XWayland, no input devices but the virtual keyboard wtype makes), with a private
# XDG_RUNTIME_DIR, as an unprivileged user (sway refuses root). The saver shows its
# pictures and moves them (grim screenshots), a key ends it with 1, a second start
# ends at once, SIGTERM ends it with 1; the setup dialog shows with its title and app
# id, and its close box writes nothing; a window id with no X server and no display
# at all end with 2 and one line; SDL_VIDEODRIVER=wayland beside a working DISPLAY
# still shows the saver on X; and a lost compositor ends the saver.
#   scripts/wayland-trial.sh [build-folder]      (default: build/test, as scripts/test.sh leaves it)
#   scripts/wayland-trial.sh --as-test <build-folder>
# The second form is the test suite's: the build and the packages are already there.
# As root it runs sway and the program as the user nobody (65534); otherwise as the caller.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
as_test=""
if [[ ${1:-} == --as-test ]]; then as_test=1; shift; fi
build=${1:-$top/build/test}
if [[ -z $as_test ]]; then
  "$top/scripts/setup.sh" --tests cmake sway swaymsg grim wtype setpriv Xvfb xwininfo
  cmake --build "$build" --target jangleshanks shot_probe screen_probe >/dev/null
fi
umask 022

work=$(mktemp -d /tmp/jk-wayland-trial-XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # The last looks at the output stay in the build folder.
  mkdir -p "$build/wayland-trial"
  cp "$work"/shots/*.png "$build/wayland-trial/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
say() { printf 'wayland trial: %s\n' "$*"; }
fail() {
  say "FAIL: $*"
  for f in "$work"/*.err; do [[ -s $f ]] && { echo "--- $(basename "$f"):"; cat "$f"; }; done
  [[ -f $work/sway.log ]] && { echo "--- sway's log (tail):"; tail -n 20 "$work/sway.log"; }
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

if [[ $(id -u) -eq 0 ]]; then
  uid=65534
  as_user=(setpriv --reuid=$uid --regid=$uid --clear-groups)
else
  uid=$(id -u)
  as_user=()
fi
home=$work/home
runtime=$work/runtime
empty_runtime=$work/no-compositor
mkdir -p "$home/config" "$runtime" "$empty_runtime" "$work/shots"
chown -R "$uid" "$home" "$runtime" "$empty_runtime" "$work/shots"
chmod 700 "$runtime" "$empty_runtime"
settings=$home/config/jangleshanks/Control.ini
saver=$build/jangleshanks
probe=$build/tests/wayland/shot_probe

cat >"$work/sway.conf" <<'SWAY'
xwayland disable
output * resolution 1024x768 bg #203040 solid_color
SWAY

# The user's environment only (nothing of this shell's but the sanitizers' options),
# with the single-copy lock scoped to this trial.
user_env=(env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/config"
          PATH=/usr/bin:/bin LANG=C.UTF-8 JANGLESHANKS_LOCK_SCOPE="$work")
for v in LSAN_OPTIONS UBSAN_OPTIONS; do
  [[ -n ${!v:-} ]] && user_env+=("$v=${!v}")
done
# A sanitizer build's leak check stays off here: the Wayland path's GL libraries are
# unloaded before it reports, so their own leaks cannot be told from ours (the X tests
# keep it on).
user_env+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
"${as_user[@]}" "${user_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
pids+=("$sway_pid")
socket="" ipc=""
for _ in $(seq 100); do
  socket=$(cd "$runtime" && ls -1 wayland-? 2>/dev/null | head -n 1 || true)
  ipc=$(ls -1 "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
  [[ -n $socket && -n $ipc ]] && break
  sleep 0.05
done
[[ -n $socket && -n $ipc ]] || fail "sway did not start"
wl_env=("${user_env[@]}" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc")
as_wl() { "${as_user[@]}" "${wl_env[@]}" "$@"; }
# Starts a command as the user in the background, stderr into $1: $! is its own pid
# (a backgrounded function would be a subshell's).
bg_wl() {
  local err=$1
  shift
  "${as_user[@]}" "${wl_env[@]}" "$@" 2>"$err" &
}
say "sway $(sway --version | awk '{print $3}') headless on $socket as uid $uid"

# Takes a shot into shots/$1.png and prints what it shows (shot_probe's line).
shot() {
  as_wl grim "$work/shots/$1.png" || fail "grim failed"
  "$probe" "$work/shots/$1.png"
}
# The saver's pictures on the output, far more than an empty output's colour, within
# 3 s of $1; sets shown_ms.
pictures() {
  local since=$1 line=""
  for _ in $(seq 60); do
    line=$(shot pictures)
    read -r width height lit colours <<<"$line"
    (( lit * 20 > width * height && colours >= 4 )) && break
    sleep 0.05
  done
  (( lit * 20 > width * height && colours >= 4 )) ||
    fail "no pictures on the output after 3 s (probe: $line; shot in $build/wayland-trial/pictures.png)"
  shown_ms=$(($(now_ms) - since))
}
# Waits up to 3 s for process $1 to end; sets code to its exit code.
ends() {
  local pid=$1 what=$2
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs 3 s after $what"
  code=0
  wait "$pid" || code=$?
}
lines_of() { grep -c . "$1" || true; }

# --- The saver -----------------------------------------------------------------------
started=$(now_ms)
bg_wl "$work/saver.err" "$saver"
spid=$!
pids+=("$spid")
pictures "$started"
say "the saver's first pictures on the output after $shown_ms ms (grim polled every ~50 ms)"
shot motion-a >/dev/null
sleep 0.3
read -r _ _ _ _ moved <<<"$(shot motion-b >/dev/null; "$probe" "$work/shots/motion-a.png" "$work/shots/motion-b.png")"
(( moved > 200 )) || fail "the pictures did not move in 0.3 s ($moved pixels changed)"
say "the pictures move: $moved pixels changed in 0.3 s"

second_start=$(now_ms)
code=0
as_wl "$saver" 2>"$work/second.err" || code=$?
(( code == 1 )) || fail "a second start while the saver runs ended with $code, not 1"
say "a second start ended at once with 1 ($(($(now_ms) - second_start)) ms)"

# wtype's virtual keyboard gives the seat its keyboard as it starts: the pause lets
# the saver take the keyboard's focus before the key comes.
keyed=$(now_ms)
as_wl wtype -s 500 -d 200 x || fail "wtype failed"
ends "$spid" "the key"
(( code == 1 )) || fail "the key ended the saver with $code, not 1"
say "a key from wtype ended the saver with 1 ($(($(now_ms) - keyed)) ms after wtype started)"

bg_wl "$work/signal.err" "$saver"
spid=$!
pids+=("$spid")
pictures "$(now_ms)"
kill -TERM "$spid"
ends "$spid" "SIGTERM"
(( code == 1 )) || fail "SIGTERM ended the saver with $code, not 1"
say "SIGTERM ended the saver with 1"

# --- No start runs blind -----------------------------------------------------------------
for how in "--window-id 0x200001" "XSCREENSAVER_WINDOW=0x200001"; do
  code=0
  if [[ $how == --* ]]; then
    # shellcheck disable=SC2086
    as_wl "$saver" $how 2>"$work/window.err" || code=$?
  else
    as_wl "$how" "$saver" 2>"$work/window.err" || code=$?
  fi
  (( code == 2 )) || fail "$how with no X server ended with $code, not 2"
  [[ $(lines_of "$work/window.err") -eq 1 ]] || fail "$how with no X server did not say why in one line"
  say "$how, no X server: 2, \"$(cat "$work/window.err")\""
done
code=0
"${as_user[@]}" "${user_env[@]}" XDG_RUNTIME_DIR="$empty_runtime" "$saver" 2>"$work/nodisplay.err" || code=$?
(( code == 2 )) || fail "no display at all ended with $code, not 2"
[[ $(lines_of "$work/nodisplay.err") -eq 1 ]] || fail "no display at all was not said in one line"
say "no display at all: 2, \"$(cat "$work/nodisplay.err")\""

# --- The setup dialog --------------------------------------------------------------------
bg_wl "$work/dialog.err" "$saver" /c
dpid=$!
pids+=("$dpid")
tree=""
for _ in $(seq 100); do
  tree=$(as_wl swaymsg -t get_tree 2>/dev/null || true)
  grep -q '"app_id": "jangleshanks"' <<<"$tree" && break
  sleep 0.05
done
grep -q '"app_id": "jangleshanks"' <<<"$tree" || fail "no window with the app id jangleshanks"
grep -q '"name": "Jangleshanks Screen Saver Setup"' <<<"$tree" || fail "the dialog does not carry its title"
grep -q '"type": "floating_con"' <<<"$tree" || fail "the dialog is not a floating (fixed-size) window"
sleep 0.3
read -r _ _ lit _ <<<"$(shot dialog)"
(( lit > 10000 )) || fail "the dialog does not show ($lit pixels lit)"
say "the setup dialog shows as a floating window titled \"Jangleshanks Screen Saver Setup\", app id jangleshanks"
# The close box: the compositor asks the window to close.
as_wl swaymsg '[app_id="jangleshanks"] kill' >/dev/null || fail "swaymsg kill failed"
ends "$dpid" "the close box"
(( code == 1 )) || fail "the dialog's close box ended with $code, not 1"
[[ ! -e $settings ]] || fail "the close box wrote the settings"
say "the dialog's close box ended it with 1 and wrote nothing"

# --- X first, whatever SDL_VIDEODRIVER asks --------------------------------------------------
display=$("$top/scripts/free-display.sh" 190 239)
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
bg_wl "$work/x11.err" DISPLAY="$display" SDL_VIDEODRIVER=wayland "$saver"
xpid=$!
pids+=("$xpid")
xline=""
for _ in $(seq 60); do
  xline=$("$build/tests/install/screen_probe" "$display" "$work/shots/x11.png")
  read -r width height lit colours <<<"$xline"
  (( lit * 20 > width * height && colours >= 4 )) && break
  sleep 0.05
done
(( lit * 20 > width * height && colours >= 4 )) ||
  fail "SDL_VIDEODRIVER=wayland beside DISPLAY: no pictures on X after 3 s (probe: $xline)"
read -r _ _ wlit _ <<<"$(shot beside-x)"
(( wlit == 0 )) || fail "SDL_VIDEODRIVER=wayland beside DISPLAY: the saver showed on Wayland too"
kill -TERM "$xpid"
ends "$xpid" "SIGTERM"
say "SDL_VIDEODRIVER=wayland beside a working DISPLAY: the saver shows on X, nothing on Wayland"

# --- A lost compositor ends the saver ------------------------------------------------------
bg_wl "$work/lost.err" "$saver"
spid=$!
pids+=("$spid")
pictures "$(now_ms)"
kill -TERM "$sway_pid"
ends "$spid" "the compositor went away"
(( code != 0 )) || fail "a lost compositor ended the saver with 0"
grep -q "lost the connection to the display" "$work/lost.err" || fail "a lost compositor was not said"
say "a lost compositor ended the saver with $code: \"$(cat "$work/lost.err")\""
say "passed"
