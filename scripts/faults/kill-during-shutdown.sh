#!/usr/bin/env bash
# Kill trial: the saver runs in brick play with brick saving on; SIGTERM starts
# its shutdown, which writes the brick layout, and SIGKILL follows after a random
# delay that spans the whole shutdown. After every kill the layout file must be
# the old one or the new one, byte for byte, and once a later write has run no
# temporary of it may be left.
#
#   scripts/faults/kill-during-shutdown.sh [TRIALS [WORKERS]]   (default 1000 trials, 4 workers)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
trials=${1:-1000}
workers=${2:-4}

fault_prepare

# When the shutdown writes the layout here, from SIGTERM on (from the new file's
# time, which the file system keeps only to a few milliseconds): the kills are
# spread over twice the latest such moment, so they fall before, during and
# after the write.
fault_sandbox "$work/calibrate"
latest=5000
for _ in 1 2 3 4 5 6 7 8; do
  cp "$work/old.dat" "$work/calibrate/config/jangleshanks/flyshank.dat"
  fault_start "$work/calibrate"
  fault_wait_window || { echo "the saver did not start:" >&2; cat "$work/calibrate/stderr" >&2; exit 1; }
  t0=$(now_us); kill -TERM "$saver_pid"; wait "$saver_pid" || true
  cmp -s "$work/calibrate/config/jangleshanks/flyshank.dat" "$work/new.dat" \
    || { echo "a clean shutdown did not write the expected layout" >&2; exit 1; }
  written=$(stat -c %.6Y "$work/calibrate/config/jangleshanks/flyshank.dat")
  at=$((${written/./} - t0))
  ((at > latest)) && latest=$at
done
max_delay=$((latest * 2))
echo "the shutdown writes the layout within ${latest} us of SIGTERM here; kills fall at random in 0..${max_delay} us"

# worker N TRIALS: runs its trials in a sandbox of its own, one result line each.
worker() {
  local n=$1 count=$2 dir="$work/worker$1" i
  fault_sandbox "$dir"
  local file="$dir/config/jangleshanks/flyshank.dat"
  for ((i = 0; i < count; i++)); do
    cp "$work/old.dat" "$file"
    fault_start "$dir"
    if ! fault_wait_window; then
      wait "$saver_pid" 2>/dev/null || true
      echo "nostart"
      continue
    fi
    local delay=$(( (RANDOM * 32768 + RANDOM) % (max_delay + 1) ))
    kill -TERM "$saver_pid"
    sleep_us "$delay"
    kill -KILL "$saver_pid" 2>/dev/null || true
    local status=0
    wait "$saver_pid" 2>/dev/null || status=$?
    local outcome=torn
    if cmp -s "$file" "$work/old.dat"; then outcome=old; elif cmp -s "$file" "$work/new.dat"; then outcome=new; fi
    echo "$outcome $([[ $status == 137 ]] && echo killed || echo exited) $(fault_temporaries "$(dirname "$file")")"
  done >"$work/results$n"
}

per=$(( (trials + workers - 1) / workers ))
pids=()
for ((w = 0; w < workers; w++)); do
  count=$(( trials - w * per < per ? trials - w * per : per ))
  worker "$w" "$count" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

# One more clean run in every sandbox, after the moment in which a live writer's
# temporary is spared: whatever temporary a kill left must be gone after it.
sleep 1.2
left_after=0
for ((w = 0; w < workers; w++)); do
  dir="$work/worker$w"
  fault_start "$dir"
  fault_wait_window || { echo "the saver did not start for the final write" >&2; exit 1; }
  kill -TERM "$saver_pid"; wait "$saver_pid" || true
  left_after=$((left_after + $(fault_temporaries "$dir/config/jangleshanks")))
done

cat "$work"/results* >"$work/all"
count() { grep -c "$1" "$work/all" || true; }
ran=$(grep -vc '^nostart' "$work/all" || true)
torn=$(count '^torn')
left_now=$(awk '$3 > 0' "$work/all" | wc -l)
echo "trials: $ran run ($(count '^nostart') did not start)"
echo "  old layout kept: $(count '^old')   new layout whole: $(count '^new')   torn or missing: $torn"
echo "  killed mid-shutdown: $(count ' killed ') (old kept: $(count '^old killed'), new whole: $(count '^new killed'))   shut down before the kill: $(count ' exited ')"
echo "  temporaries right after the kill: $left_now trials   after the next write: $left_after"
if [[ $torn -ne 0 || $left_after -ne 0 || $ran -lt $trials ]]; then
  echo "FAILED" >&2
  exit 1
fi
echo "passed"
