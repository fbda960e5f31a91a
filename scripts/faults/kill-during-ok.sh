#!/usr/bin/env bash
# OK trial: the setup dialog's OK writes the settings, and SIGKILL comes 0 to 40 ms
# after the click, before, during or after the write. The file before holds every
# key in another spelling ("Key = value") that OK rewrites ("Key=value"), so a file
# with only some keys written would show; after every kill the settings file must
# be the old one or the new one, byte for byte, with no temporary beside it.
#
#   scripts/faults/kill-during-ok.sh [RUNS [WORKERS]]   (default 100 runs, 4 workers)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/display-lib.sh"
runs=${1:-100}
workers=${2:-4}
display_prepare
ok_x=330 ok_y=286  # the OK button in the dialog's client area

# dialog_ok DIR: starts the dialog in sandbox DIR, clicks its OK once it shows; false
# if it did not show.
dialog_ok() {
  local dir=$1 w="" i
  saver_go "$dir" /c
  for i in $(seq 200); do
    alive "$saver_pid" || return 1
    w=$(DISPLAY=$server xdotool search --onlyvisible --pid "$saver_pid" 2>/dev/null | head -n 1) || true
    [[ -n $w ]] && break
    sleep 0.05
  done
  [[ -n $w ]] || return 1
  DISPLAY=$server xdotool mousemove --window "$w" "$ok_x" "$ok_y" click 1
}

# one_run DIR: prints "verdict delay-ms".
one_run() {
  local dir=$1 user="$1/config/jangleshanks" delay verdict=torn
  cp "$work/old.ini" "$user/Control.ini"
  delay=$(( (RANDOM * 32768 + RANDOM) % 40001 ))
  if ! dialog_ok "$dir"; then saver_end "$(now_us)"; echo "noshow $code"; return; fi
  sleep_us "$delay"
  kill -KILL "$saver_pid" 2>/dev/null || true
  saver_end "$(now_us)"
  cmp -s "$user/Control.ini" "$work/old.ini" && verdict=old
  cmp -s "$user/Control.ini" "$work/new.ini" && verdict=new
  [[ -z $(find "$user" -maxdepth 1 -name '.Control.ini.*') ]] || verdict="$verdict+temporary"
  echo "$verdict $((delay / 1000))"
}

worker() {
  local n=$1 dir="$work/worker$1" job
  trap - EXIT
  display_worker_range "$n"
  fault_sandbox "$dir"
  display_up x11 "$dir" -noreset || { echo "noserver"; return; }
  while read -r job; do one_run "$dir"; done <"$work/jobs$n"
  display_down
}

# The new file: what OK writes over the old one, which is that file respelled.
fault_sandbox "$work/calibrate"
display_worker_range "$workers"
display_up x11 "$work/calibrate" -noreset || { echo "Xvfb did not start" >&2; exit 1; }
dialog_ok "$work/calibrate" || { echo "the dialog did not show" >&2; exit 1; }
saver_end "$(now_us)"
cal="$work/calibrate/config/jangleshanks/Control.ini"
sed 's/^\([A-Za-z0-9]*\)=/\1 = /' "$cal" >"$work/old.ini"
cp "$work/old.ini" "$cal"
dialog_ok "$work/calibrate" || { echo "the dialog did not show" >&2; exit 1; }
saver_end "$(now_us)"
cp "$cal" "$work/new.ini"
display_down
# Every key's line differs between the two, and nothing else.
respelled=$(awk 'NR == FNR { old[FNR] = $0; next } old[FNR] != $0 { n++ } END { print n + 0 }' "$work/old.ini" "$work/new.ini")
keys=$(grep -c '=' "$work/new.ini")
[[ $respelled -eq $keys && $keys -ge 11 ]] || { echo "OK rewrote $respelled of the $keys key lines" >&2; exit 1; }

jobs=()
for ((i = 0; i < runs; i++)); do jobs+=("ok"); done
started=$(date +%s)
run_jobs
echo "kill-during-ok trial: ${#jobs[@]} runs in $(($(date +%s) - started)) s ($workers workers), SIGKILL 0..40 ms after OK's click"
all=$(grep -c . "$work/all" || true)
whole=$(grep -c '^\(old\|new\) ' "$work/all" || true)
check "every kill left the old settings or the new, byte for byte, no temporary ($whole of $all)" \
  test "$whole" -eq "$runs" -a "$all" -eq "$runs"
echo "  outcomes: $(cut -d' ' -f1 "$work/all" | sort | uniq -c | tr '\n' ' ')"
if [[ $failures -ne 0 ]]; then echo "FAILED" >&2; exit 1; fi
echo "passed"
