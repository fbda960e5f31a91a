#!/usr/bin/env bash
# Early-loss trial: the display server (Xvfb, or sway on Wayland) is killed (SIGTERM
# or SIGKILL) 0 to 300 ms after the saver's start, while it probes the display, opens
# it or maps its window: standalone and as the setup dialog (/c). Every run must end
# within 1 s of the loss (the kill, or the server's death where it came later),
# without a crash: with 1 and at most the lost-display line
# (after the lines, in our voice, of a library whose start the loss cut short),
# or with 2 and the line that says no display answers (a server gone before the
# saver met it); a layout, if any, whole.
#
#   scripts/faults/early-loss.sh [RUNS [WORKERS [KINDS]]]
#       RUNS runs for each combination (default 25), spread over WORKERS workers
#       (default 4); KINDS "x11 wayland" (default) or one.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/display-lib.sh"
runs=${1:-25}
workers=${2:-4}
kinds=${3:-x11 wayland}
display_prepare

# one_run DIR KIND MODE SIGNAL: prints "KIND MODE SIGNAL verdict code took layout
# stderr delay-ms".
one_run() {
  local dir=$1 kind=$2 mode=$3 sig=$4 args=() since delay verdict left
  if ! display_up "$kind" "$dir" -noreset; then echo "$kind $mode $sig noserver"; display_down; return; fi
  [[ $mode == setup ]] && args=(/c)
  delay=$(( (RANDOM * 32768 + RANDOM) % 300001 ))
  saver_go "$dir" "${args[@]}"
  while (( $(now_us) - started_us < delay )); do :; done
  since=$(now_us)
  kill "-$sig" "$server_pid" 2>/dev/null || true
  saver_end "$since" "$server_pid"
  display_down
  left=$(saver_left "$dir")
  verdict=bad
  if [[ $took_ms != hung ]] && (( took_ms <= 1000 )) && [[ $left == "whole "* || $left == "none "* ]]; then
    case "$code ${left#* }" in
    "1 quiet" | "1 lost" | "1 lost+notes" | "2 noopen") verdict=good ;;
    esac
  fi
  echo "$kind $mode $sig $verdict $code $took_ms $left $((delay / 1000))"
}

jobs=()
for ((i = 0; i < runs; i++)); do
  for kind in $kinds; do
    for mode in standalone setup; do
      for sig in TERM KILL; do jobs+=("$kind $mode $sig"); done
    done
  done
done
started=$(date +%s)
run_jobs
echo "early-loss trial: ${#jobs[@]} runs in $(($(date +%s) - started)) s ($workers workers), the server killed 0..300 ms after the start"
for kind in $kinds; do
  for mode in standalone setup; do
    check_all_good "$kind $mode" "$kind $mode [A-Z]* good" \
      "$kind $mode: every run ended within 1 s of the loss, no crash, its code and line"
  done
done
echo "  hung: $(grep -c ' hung ' "$work/all" || true)"
cut -d' ' -f1-8 "$work/all" >"$work/all.cut" && mv "$work/all.cut" "$work/all"
display_report "kind, mode, signal, verdict, code, ms, layout, stderr"
if [[ $failures -ne 0 ]]; then echo "FAILED" >&2; exit 1; fi
echo "passed"
