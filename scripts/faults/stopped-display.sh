#!/usr/bin/env bash
# Stopped-display trial: a display server that is stopped (SIGSTOP) accepts
# connections and answers nothing. "before": the server (Xvfb, or sway on Wayland)
# is stopped before the saver starts, and the saver gets SIGTERM 0 to 1.5 s after
# its handlers are in place; "during": it is stopped once the saver's scene is up,
# and SIGTERM follows 0 to 1 s later. Standalone and (on X) in hack mode, with brick
# play and saving on. Every run must end within 1 s of its SIGTERM (or sooner: a
# server that does not answer the probe in time ends a run with 2 and its line, or
# with a signal's code if SIGTERM came while it waited), with the code of a signal's
# end (1 standalone, a death by SIGTERM in hack mode), and a layout whole or absent.
#
#   scripts/faults/stopped-display.sh [RUNS [WORKERS [KINDS]]]
#       RUNS runs for each combination (default 10), spread over WORKERS workers
#       (default 4); KINDS "x11 wayland" (default) or one.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/display-lib.sh"
runs=${1:-10}
workers=${2:-4}
kinds=${3:-x11 wayland}
display_prepare

# one_run DIR KIND MODE WHEN: prints "KIND MODE WHEN verdict code took layout stderr".
one_run() {
  local dir=$1 kind=$2 mode=$3 when=$4 args=() target_pid="" target="" since verdict left
  if ! display_up "$kind" "$dir" -noreset; then echo "$kind $mode $when noserver"; display_down; return; fi
  if [[ $mode == hack ]]; then
    DISPLAY=$server xmessage -geometry 320x200+0+0 -name jk-target target >/dev/null 2>&1 &
    target_pid=$!
    for _ in $(seq 100); do
      target=$(DISPLAY=$server xwininfo -name jk-target 2>/dev/null | awk '/Window id:/ {print $4}') || true
      [[ -n $target ]] && break
      sleep 0.05
    done
    args=(--window-id "$target")
  fi
  if [[ $when == before ]]; then
    kill -STOP "$server_pid"
    saver_go "$dir" "${args[@]}"
    saver_caught
    sleep_us $(( (RANDOM * 32768 + RANDOM) % 1500001 ))
  else
    saver_go "$dir" "${args[@]}"
    if ! saver_shown "$mode"; then
      saver_end "$(now_us)"
      echo "$kind $mode $when noshow $code"
      display_down
      return
    fi
    kill -STOP "$server_pid"
    sleep_us $(( (RANDOM * 32768 + RANDOM) % 1000001 ))
  fi
  since=$(now_us)
  kill -TERM "$saver_pid" 2>/dev/null || true
  saver_end "$since"
  display_down
  [[ -n $target_pid ]] && { kill -KILL "$target_pid" 2>/dev/null || true; wait "$target_pid" 2>/dev/null || true; }
  left=$(saver_left "$dir")
  verdict=bad
  local want=1
  [[ $mode == hack ]] && want=143
  if [[ $took_ms != hung ]] && (( took_ms <= 1000 )) && [[ $left == "whole "* || $left == "none "* ]]; then
    case "$code ${left#* }" in
    "$want quiet") verdict=good ;;
    "2 noopen" | "$want noopen") [[ $when == before ]] && verdict=good ;;
    esac
  fi
  echo "$kind $mode $when $verdict $code $took_ms $left"
}

jobs=()
for ((i = 0; i < runs; i++)); do
  for kind in $kinds; do
    for when in before during; do
      jobs+=("$kind standalone $when")
      [[ $kind == x11 ]] && jobs+=("$kind hack $when")
    done
  done
done
started=$(date +%s)
run_jobs
echo "stopped-display trial: ${#jobs[@]} runs in $(($(date +%s) - started)) s ($workers workers)"
for kind in $kinds; do
  for mode in standalone hack; do
    [[ $kind == wayland && $mode == hack ]] && continue
    for when in before during; do
      check_all_good "$kind $mode $when" "$kind $mode $when good" \
        "$kind $mode, stopped $when: every run ended within 1 s of SIGTERM with its code"
    done
  done
done
echo "  hung: $(grep -c ' hung ' "$work/all" || true)"
display_report "kind, mode, stopped, verdict, code, ms, layout, stderr"
if [[ $failures -ne 0 ]]; then echo "FAILED" >&2; exit 1; fi
echo "passed"
