#!/usr/bin/env bash
# Bare-server trial: an X server started without -noreset resets whenever its last
# client leaves. The saver is started RUNS times in a row on one such server, each
# start ended by SIGTERM once its window shows; every start must show and end with 1.
#
#   scripts/faults/bare-server-starts.sh [RUNS]   (default 40)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/display-lib.sh"
runs=${1:-40}
workers=1
display_prepare
dir=$work/box
fault_sandbox "$dir"
display_worker_range 0
display_up x11 "$dir" || { echo "Xvfb did not start" >&2; exit 1; }
cleanups+=("display_down")
shown=0
: >"$work/all"
for ((i = 0; i < runs; i++)); do
  saver_go "$dir"
  if saver_shown; then
    since=$(now_us)
    kill -TERM "$saver_pid" 2>/dev/null || true
    saver_end "$since"
    [[ $code -eq 1 ]] && shown=$((shown + 1))
    echo "shown $code $(saver_left "$dir")" >>"$work/all"
  else
    saver_end "$(now_us)"
    echo "noshow $code $(saver_left "$dir")" >>"$work/all"
  fi
done
echo "bare-server trial: $runs starts in a row on one X server without -noreset"
check "every start showed and ended with 1 ($shown of $runs)" test "$shown" -eq "$runs"
display_report "shown, code, layout, stderr"
if [[ $failures -ne 0 ]]; then echo "FAILED" >&2; exit 1; fi
echo "passed"
