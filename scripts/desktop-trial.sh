#!/usr/bin/env bash
# The standalone saver under each window manager (none, openbox, metacity, xfwm4), as a
# user meets it: an Xvfb of 1280x720 of its own per window manager (all four at once),
# xev focused underneath as a terminal would be, the saver started, another program's
# tries for the keyboard while it runs (the build's tests/support/grab_probe), and one
# key ("xdotool key a") 2.5 s after the start. Prints per run the saver's exit (or
# "running"), the probe's successes and the keys that reached xev, then the counts.
#
# Usage: scripts/desktop-trial.sh [runs] [binary]     (4 runs of build/rel/jangleshanks)
#   grab_probe is taken from the binary's build folder (cmake --build <build> --target grab_probe).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-4}
binary=$(realpath "${2:-$top/build/rel/jangleshanks}")
probe=$(dirname "$binary")/tests/support/grab_probe
[[ -x $binary ]] || { echo "$0: no saver at $binary" >&2; exit 1; }
[[ -x $probe ]] || { echo "$0: needs $probe (cmake --build <build> --target grab_probe)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# trial WM FIRST: every run of that window manager on a display from FIRST on.
trial() {
  local wm=$1 first=$2 display xvfb wm_pid="" kept=0 leaked=0
  display=$("$top/scripts/free-display.sh" "$first" $((first + 9)))
  Xvfb "$display" -screen 0 1280x720x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  export DISPLAY=$display
  case $wm in
    openbox) openbox >/dev/null 2>&1 & wm_pid=$! ;;
    metacity) metacity --replace >/dev/null 2>&1 & wm_pid=$! ;;
    xfwm4) xfwm4 --replace --compositor=off >/dev/null 2>&1 & wm_pid=$! ;;
  esac
  sleep 2
  for run in $(seq "$runs"); do
    local dir="$work/$wm-$run" ev saver code keys grabs
    mkdir -p "$dir/config" "$dir/runtime"
    chmod 700 "$dir/runtime"
    xev -event keyboard >"$dir/xev.txt" 2>/dev/null &
    ev=$!
    sleep 0.7
    xdotool search --pid "$ev" 2>/dev/null | head -1 | xargs -r xdotool windowfocus 2>/dev/null || true
    # A network namespace of its own: the single-copy lock is an abstract socket.
    XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime JANGLESHANKS_LOCK_SCOPE=$dir \
      unshare -rn "$binary" 2>"$dir/stderr" &
    saver=$!
    for _ in $(seq 100); do xdotool search --pid "$saver" >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.5
    grabs=$("$probe" 10 100)
    sleep 0.5
    xdotool key a
    sleep 1.5
    if kill -0 "$saver" 2>/dev/null; then
      kept=$((kept + 1)); code=running; kill "$saver"; wait "$saver" 2>/dev/null || true
    else
      code=0; wait "$saver" || code=$?
    fi
    keys=$(grep -c '^KeyPress' "$dir/xev.txt" || true)
    [[ $keys -gt 0 ]] && leaked=$((leaked + 1))
    echo "$wm run $run: exit=$code probe-took-keyboard=$grabs keys-underneath=$keys $(head -c 200 "$dir/stderr")"
    kill "$ev" 2>/dev/null || true
    wait "$ev" 2>/dev/null || true
  done
  echo "$wm: kept running $kept of $runs; keys reached the window underneath in $leaked of $runs"
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
}

i=0
for wm in none openbox metacity xfwm4; do
  trial "$wm" $((150 + i * 10)) >"$work/$wm.txt" 2>&1 &
  i=$((i + 1))
done
wait
cat "$work"/none.txt "$work"/openbox.txt "$work"/metacity.txt "$work"/xfwm4.txt
