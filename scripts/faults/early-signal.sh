#!/usr/bin/env bash
# Early-signal trial: SIGTERM, SIGINT and SIGHUP sent 0 to 300 ms after the saver
# started (from the moment its process runs the saver's binary), standalone and in
# hack mode, with brick play and brick saving on. A standalone run must end with
# exit code 1; a hack-mode run must die by the same signal, as a daemon expects.
# Either way the settings stay as they were and a layout file, if the run got as
# far as a brick scene, is whole.
#
# Until main runs, the dynamic loader is still mapping the libraries and nothing of
# the program can hold a signal: a run whose signal was sent before the process
# caught it (its SigCgt in /proc at the moment of sending) is counted apart, and
# may die by the signal. That must only happen before the program's own code ran:
# a signal not caught while the process already held a socket (the single-copy
# lock, then the display's connection) means the handlers came late, as they did
# when the program installed them once the display was open.
#
#   scripts/faults/early-signal.sh [RUNS [WORKERS]]
#       RUNS runs for each signal in each mode (default 200: 1200 runs), spread over
#       WORKERS workers (default 4).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs=${1:-200}
workers=${2:-4}
window_ms=300

fault_prepare
"$top/scripts/setup.sh" --tests xmessage unshare env cat >/dev/null
[[ ${#isolate[@]} -gt 0 ]] || workers=1  # without namespaces the copies would meet

declare -A number=([TERM]=15 [INT]=2 [HUP]=1)

# caught PID SIGNAL: true when the process has a handler for the signal now. The
# file is read whole: read line by line, it can change under the reader (the
# process starting threads) and lose the line.
caught() {
  local status attempt
  for attempt in 1 2 3; do
    status=$(cat "/proc/$1/status" 2>/dev/null) || return 1
    if [[ $status =~ SigCgt:[[:space:]]*([0-9a-f]+) ]]; then
      (( (16#${BASH_REMATCH[1]} >> (number[$2] - 1)) & 1 ))
      return
    fi
  done
  return 1
}

# sockets PID: true when the process holds a socket (fds are looked at through
# their links, without starting a process).
sockets() {
  local fd
  for fd in /proc/"$1"/fd/*; do [[ -S $fd ]] && return 0; done
  return 1
}

# one_run DIR MODE SIGNAL: prints "MODE SIGNAL caught|early|late status layout
# settings delay-in-us".
one_run() {
  local dir=$1 mode=$2 signal=$3 args=() pid status class layout settings
  local user="$dir/config/jangleshanks" start delay
  rm -f "$user/flyshank.dat"
  [[ $mode == hack ]] && args=(--window-id "$target")
  delay=$(( (RANDOM * 32768 + RANDOM) % (window_ms * 1000 + 1) ))
  # A shell starts a background command with SIGINT ignored; a daemon or a terminal
  # does not, and an ignored signal before main would tell nothing.
  DISPLAY=$display XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
    env --default-signal=INT,HUP,TERM "${isolate[@]}" "$saver" "${args[@]}" >/dev/null 2>>"$dir/stderr" &
  pid=$!
  # The start: the process runs the saver's binary (a busy wait, no process started).
  until [[ /proc/$pid/exe -ef $saver ]]; do kill -0 "$pid" 2>/dev/null || break; done
  start=${EPOCHREALTIME/./}
  while (( ${EPOCHREALTIME/./} - start < delay )); do :; done
  # The sockets first: a process that held one by then had run its main.
  class=early
  sockets "$pid" && class=late
  caught "$pid" "$signal" && class=caught
  kill "-$signal" "$pid" 2>/dev/null
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  status=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    status=hung
  else
    wait "$pid" || status=$?
  fi
  layout=none
  if [[ -e $user/flyshank.dat ]]; then
    layout=torn
    [[ $(stat -c %s "$user/flyshank.dat") -eq 588 ]] && layout=whole
  fi
  [[ $(fault_temporaries "$user") -eq 0 ]] || layout="$layout+temporary"
  settings=kept
  cmp -s "$user/Control.ini" "$work/settings.before" || settings=changed
  echo "$mode $signal $class $status $layout $settings $delay"
}

# worker N: its share of the runs, in a sandbox of its own, with a window of its own
# for the hack-mode runs.
worker() {
  local n=$1 dir="$work/worker$1" job
  trap - EXIT  # the clean-up is the main script's
  fault_sandbox "$dir"
  # Over the whole screen, as a daemon's window: a smaller one is a preview, which
  # writes no layout.
  DISPLAY=$display xmessage -geometry 800x600+0+0 -name "jk-target-$n" "target $n" \
    >/dev/null 2>&1 &
  local xmessage_pid=$!
  target=""
  for _ in $(seq 100); do
    target=$(DISPLAY=$display xwininfo -name "jk-target-$n" 2>/dev/null | awk '/Window id:/ {print $4}') || true
    [[ -n $target ]] && break
    sleep 0.05
  done
  while read -r job; do one_run "$dir" $job; done <"$work/jobs$n"
  kill "$xmessage_pid" 2>/dev/null || true
  wait "$xmessage_pid" 2>/dev/null || true
}

fault_sandbox "$work/reference"
cp "$work/reference/config/jangleshanks/Control.ini" "$work/settings.before"

jobs=()
for ((i = 0; i < runs; i++)); do
  for mode in standalone hack; do
    for signal in TERM INT HUP; do jobs+=("$mode $signal"); done
  done
done
started=$(date +%s)
run_jobs

echo "early-signal trial: ${#jobs[@]} runs in $(($(date +%s) - started)) s ($workers workers), signals 0..${window_ms} ms after the start"
for mode in standalone hack; do
  for signal in TERM INT HUP; do
    want=1
    [[ $mode == hack ]] && want=$((128 + number[$signal]))
    all=$(grep -c "^$mode $signal " "$work/all" || true)
    caught_runs=$(grep -c "^$mode $signal caught " "$work/all" || true)
    good=$(grep -c "^$mode $signal caught $want " "$work/all" || true)
    early=$(grep -c "^$mode $signal early " "$work/all" || true)
    early_ok=$(grep -c "^$mode $signal early \($want\|$((128 + number[$signal]))\) " "$work/all" || true)
    check "$mode, SIG$signal: every run with the handler in place ends with $want ($good of $caught_runs; $early sent before main)" \
      test "$good" -eq "$caught_runs" -a "$all" -eq "$runs" -a "$early_ok" -eq "$early"
  done
done
late=$(grep -c "^[a-z]* [A-Z]* late " "$work/all" || true)
latest=$(awk '$3 != "caught" && $7 > m { m = $7 } END { printf "%.1f", m / 1000 }' "$work/all")
check "signals not yet caught came only before the program held a socket ($late after; the latest uncaught at ${latest} ms)" \
  test "$late" -eq 0
bad_files=$(grep -vc " \(none\|whole\) kept [0-9]*$" "$work/all" || true)
check "the settings kept and every layout written whole, no temporary ($bad_files runs otherwise)" \
  test "$bad_files" -eq 0
echo "  runs that saved a layout (they reached a brick scene): $(grep -c ' whole kept ' "$work/all" || true)"
echo "  outcomes (mode, signal, handler at sending, exit code, layout, settings):"
cut -d' ' -f1-6 "$work/all" | sort | uniq -c | sed 's/^/    /'
stderr_lines=$(cat "$work"/worker*/stderr | wc -l)
echo "  stderr lines: $stderr_lines"
[[ $stderr_lines -eq 0 ]] || cat "$work"/worker*/stderr | sort | uniq -c | sed 's/^/    /'
if [[ $failures -ne 0 ]]; then echo "FAILED" >&2; exit 1; fi
echo "passed"
